// Reading a file whole: the one way the game and the editor read a file of their own (a player
// file, a saved game, the flight save, the career log, settings, models, groups, preset files).
//
// Only a plain file (or a link to one) is read, and only up to a limit its caller names, well
// above any real file of its kind; a pipe, a device or a socket is refused before a byte is read,
// and opening one never waits for a writer. A file that grows past the limit while it is read is
// refused too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The limits (bytes), one a kind of file; docs/formats.md names them.
inline constexpr uint64_t kPlayerFileLimit = 64ull << 20;   // player files, saved games, save\player.sav, save\player.log
inline constexpr uint64_t kSettingsFileLimit = 16ull << 20;  // kvlsetup.ini, kvlconfig.ini, kvlsfx.ini, kvlxpl.ini
inline constexpr uint64_t kModelFileLimit = 256ull << 20;    // the editor's models, groups and presets
inline constexpr uint64_t kLanguageFileLimit = 16ull << 20;  // the language texts (ENGLISH.LNG, ...)
inline constexpr uint64_t kLooseFileLimit = 256ull << 20;    // a resource library's loose file (mods\...)
inline constexpr uint64_t kFontFileLimit = 64ull << 20;      // a TrueType font
inline constexpr uint64_t kMissionTextLimit = 4ull << 20;    // a mission's description (.des)
inline constexpr uint64_t kPaletteFileLimit = 1ull << 20;    // the editor's palette (default.pal)
inline constexpr uint64_t kMapFileLimit = 256ull << 20;      // a terrain map (pte\*.pte)

// What a read came to.
enum class FileRead {
    ok,
    missing,     // nothing of that name
    folder,      // a folder has its name
    not_plain,   // a device, a pipe or a socket
    too_large,   // more bytes than the limit
    unreadable,  // no permission, an I/O error, a symbolic link that leads to no file
};

// Reads the file at a native path whole into out (emptied first). Anything but ok leaves out empty
// and, when why is given, the reason (without the file's name) in it: "there is no such file",
// "it is a symbolic link that leads to no file" (unreadable: a name that is there is no missing file),
// "a folder has its name", "it is not a plain file (a device, a pipe or a socket)", "it is too
// large (N bytes; at most M are read)", or the system's reason.
FileRead read_plain_file(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string* why);
FileRead read_plain_file(const std::string& path, uint64_t limit, std::string& out, std::string* why);
// The same for a Windows-style name (fs_resolve: any case, '\\' separators).
FileRead fs_read_plain_file(std::string_view name, uint64_t limit, std::vector<uint8_t>& out, std::string* why);
FileRead fs_read_plain_file(std::string_view name, uint64_t limit, std::string& out, std::string* why);

// The reason of a file above its limit: "it is too large (N bytes; at most M are read)".
std::string too_large_reason(uint64_t size, uint64_t limit);

// Opens a plain file (or a link to one) with a C stdio mode as fs_fopen does ("rb", "r+b", "ab",
// ...), for a file written a little at a time (a log). Null, with the reason in why, when it is
// missing or anything but a plain file; opening a pipe never waits for its other end.
std::FILE* fs_fopen_plain(std::string_view name, const char* mode, std::string* why);

}  // namespace plat
