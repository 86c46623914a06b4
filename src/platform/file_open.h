// Opening a file: the one way the programs open a file they read or write (a file read whole, a
// streamed one, a log, a lock file, a temporary, a tool's output). The caller names what it wants
// with flags; a refusal comes back with its kind and its reason (without the file's name).
//
// The open itself never waits: a pipe is opened non-blocking, so a FIFO with nobody at its other
// end refuses at once (or, where pipes are allowed, opens without waiting), and a device is
// checked before a byte moves. Emptying (truncate) happens only after the checks, so a refused
// file is never touched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// What the file is opened for, or'ed together.
enum FileOpenFlags : unsigned {
    open_read = 1u << 0,      // to read
    open_write = 1u << 1,     // to write (read and write with open_read)
    open_append = 1u << 2,    // to write at the end (implies open_write)
    open_create = 1u << 3,    // a missing file is made (mode 0666 less the umask)
    open_truncate = 1u << 4,  // a plain file opened to write is emptied
    open_new = 1u << 5,       // only a new file: anything of that name refuses (implies open_create)
    open_no_follow = 1u << 6, // a symbolic link refuses (a log: whatever it leads to would be written)
    open_plain = 1u << 7,     // only a plain file: a folder, a device, a pipe or a socket refuses
    open_wait = 1u << 8,      // a pipe opened to write waits for its reader (a tool's output);
                              // without it nothing waits
};

// How an open came out.
enum class FileOpen {
    ok,
    missing,    // nothing of that name (or its folder is missing)
    folder,     // a folder has its name
    link,       // a symbolic link, refused by open_no_follow
    not_plain,  // a device, a pipe or a socket, refused by open_plain
    exists,     // something has the name, refused by open_new
    refused,    // anything else: no permission, a read-only file system, an I/O error
};

// The reasons given (the kinds above), for callers that compare them.
inline constexpr const char* kNoSuchFile = "there is no such file";
inline constexpr const char* kFolderHasName = "a folder has its name";
inline constexpr const char* kSymbolicLink = "it is a symbolic link";
inline constexpr const char* kNotPlainFile = "it is not a plain file (a device, a pipe or a socket)";
// A symbolic link whose file is not there (the open says there is no such file; the name is).
inline constexpr const char* kLinkToNothing = "it is a symbolic link that leads to no file";

// Opens a native path. On ok, fd holds the descriptor (blocking, close-on-exec); otherwise fd is
// -1 and why (when given) the reason. size gets a plain file's size (0 for anything else).
FileOpen file_open(const std::string& path, unsigned flags, int* fd, std::string* why, uint64_t* size = nullptr);
// The same as a C stream, its mode taken from the flags.
std::FILE* file_fopen(const std::string& path, unsigned flags, std::string* why, FileOpen* result = nullptr);
// The same for a Windows-style name (fs_resolve, or fs_resolve_for_create with open_create:
// any case, '\\' separators).
std::FILE* fs_file_fopen(std::string_view name, unsigned flags, std::string* why, FileOpen* result = nullptr);

// Names a file the program refused or could not open, as one line "<file>: <reason>": on standard
// error and through the installed hook (the game writes it to its game log). The same line is told
// once for as long as the file stays as it is: a file changed since it was told (mended and
// refused again: made anew, its mode or contents changed) is told again.
// True when it was told now.
bool file_refusal_report(std::string_view file, std::string_view why);
// The same rule for a line a caller tells in its own way (a notice naming the file among others):
// true when the line about the file is to be told now (never told, or the file has changed since),
// false while the file stays as it was when the line was told. Taken as told from now on. Only a
// change of the file tells it again: a file read well is not mended of a refusal to write it.
bool file_refusal_first(std::string_view file, std::string_view line);
// A file read or written well (mended): its refusals told before (file_refusal_report) are told
// again when they come back. The readers and writers of whole files (file_read.h,
// file_replace.h) call it.
void file_refusal_forget(std::string_view file);
// The hook that gets each such line (without a line end); null for none.
void file_refusal_hook_install(void (*hook)(std::string_view line));

// The file this program has opened to read (since it started) that a native path leads to now, by
// device and inode: the same name, another spelling of it, a symbolic or a hard link. Empty for
// none. A tool checks its output against these before writing it: writing over its settings file,
// a library or an input would lose what it read.
std::string file_read_before(const std::string& path);

// The flags of a log the programs write: emptied or appended to, made when missing, never through
// a link, only a plain file, never waiting.
inline constexpr unsigned kLogFileFlags = open_write | open_create | open_no_follow | open_plain;

// Opens a log that this program writes alone while it runs (kLogFileFlags and open_truncate: a
// debug log started afresh each run). The file is held (an advisory lock) until it is closed;
// one that another program running in the same folder holds is neither emptied nor written: the
// log is then the first free numbered name after it ("zqgfxdebug.log", "zqgfxdebug2.log",
// "zqgfxdebug3.log", ... up to 9). taken gets the name opened (name itself when it was free).
// A refusal of the file (a link, a folder, no permission) comes back as file_fopen's does; when
// every name is held, why says so.
std::FILE* log_file_fopen(const std::string& name, std::string* why, std::string* taken = nullptr);
// The name a log opened by log_file_fopen takes when name is held: number 2..9 before the
// extension ("kvldebug.log", 3 -> "kvldebug3.log").
std::string log_file_numbered(const std::string& name, int number);
// The flags of a file streamed in a piece at a time (a film, music, an archive, a font).
inline constexpr unsigned kStreamFileFlags = open_read | open_plain;

}  // namespace plat
