// Windows-style file names on the Linux file system.
//
// The game and its data name files the Windows way: '\\' or '/' separators, any letter case,
// optional drive letters. Names are resolved component by component against what exists on
// disk, choosing an exact match first and otherwise a case-insensitive one. Wildcards follow
// Windows rules ("*.*" matches every name, "*" and "?" never care about case).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Maps a drive letter ('a'..'z', any case) to a folder; "C:\\x" then resolves under it.
// Without a mapping a drive letter resolves to the file system root.
void fs_set_drive_root(char letter, const std::string& folder);

// Turns '\\' into '/' and a leading drive letter into its folder; does not touch the disk.
std::string fs_native_separators(std::string_view name);

// Resolves a Windows-style name to an existing file or folder. Empty when nothing matches.
std::optional<std::string> fs_resolve(std::string_view name);

// Resolves the folder part of a name and keeps its last component as given (for creating
// files); reuses an existing entry whose name differs only in case. Empty when the folder
// does not exist.
std::optional<std::string> fs_resolve_for_create(std::string_view name);

// True when name matches pattern by Windows rules (case-insensitive; "*.*" matches all,
// "*." matches names without an extension, "name.*" also matches "name").
bool fs_wildcard_match(std::string_view pattern, std::string_view name);

// Letters compare without regard to case (ASCII only: the same in every locale). A table, so
// the hot name comparisons branch on nothing but their loops.
inline constexpr std::array<char, 256> kFsLower = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}();
constexpr char fs_lower(char c) { return kFsLower[static_cast<unsigned char>(c)]; }
// Case-insensitive equality of two names (ASCII letters only).
bool fs_name_equal(std::string_view a, std::string_view b);

// Opens a Windows-style name with a C stdio mode; creating modes ("w", "a") use
// fs_resolve_for_create. Null on failure.
FILE* fs_fopen(std::string_view name, const char* mode);

bool fs_exists(std::string_view name);
bool fs_is_directory(std::string_view name);
// File size in bytes; empty when missing.
std::optional<uint64_t> fs_file_size(std::string_view name);
// Last write time in seconds since 1970; empty when missing.
std::optional<int64_t> fs_file_time(std::string_view name);
// Sets the last write time (seconds since 1970). False on failure.
bool fs_set_file_time(std::string_view name, int64_t seconds);
bool fs_remove(std::string_view name);
// Creates one folder (its parent must exist). True when it exists afterwards.
bool fs_make_directory(std::string_view name);
// Current working folder, as a native path.
std::string fs_current_directory();

// One entry found by a search.
struct FindData {
    std::string name;       // the entry's own name, as on disk
    std::string path;       // native path of the entry
    bool is_directory = false;
    uint64_t size = 0;      // bytes
    int64_t write_time = 0; // seconds since 1970
};

class FindHandle;
struct FindHandleDeleter { void operator()(FindHandle* h) const; };
using FindPtr = std::unique_ptr<FindHandle, FindHandleDeleter>;

// Starts a search for a Windows-style pattern ("data\\*.des"); only the last component may
// hold wildcards. "." and ".." are never returned. Null when nothing matches; otherwise the
// first entry is in out. Entries come in name order (case-insensitive).
FindPtr fs_find_first(std::string_view pattern, FindData& out);
// Next entry of the search; false when there is none.
bool fs_find_next(FindHandle* handle, FindData& out);

}  // namespace plat
