/*
 * Maps Windows-style names onto entries of a case-sensitive file system and runs file operations
 * and wildcard searches on the result. A name first has its separators and drive letter rewritten,
 * is then split into components, and each component is matched against the disk in turn. The
 * operations go through fs_resolve, or fs_resolve_for_create where the last component may be new,
 * and pass the native path to the system. Searches take a sorted snapshot of one folder and step
 * through it. The drive roots are shared state, read at each conversion, so a changed mapping
 * affects later calls.
 */
#include "platform/fs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

// Indexed by letter minus 'a'. An empty entry means no mapping, and fs_native_separators then uses
// "/".
std::array<std::string, 26> g_drive_roots;


// Empty pieces are dropped, so "a//b/" gives "a" and "b". A leading '/' is lost too, which is why
// Split keeps it in base.
std::vector<std::string> split_components(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::string join(const std::string& base, const std::string& comp) {
    if (base.empty()) return comp;
    if (base.back() == '/') return base + comp;
    return base + "/" + comp;
}

// lstat comes first so that a symbolic link counts as existing even when its target is gone. An
// empty path stands for the current folder.
bool path_exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.empty() ? "." : p.c_str(), &st) == 0 || ::stat(p.empty() ? "." : p.c_str(), &st) == 0;
}

// Names in a folder, sorted so that a case-insensitive choice between several is stable.
std::vector<std::string> list_directory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        names.push_back(std::move(n));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Finds comp inside dir: exact name first, else the first case-insensitive match.
std::optional<std::string> match_component(const std::string& dir, const std::string& comp) {
    // An exact name is settled without listing the folder; the listing is read when the case
    // differs or the entry is missing.
    if (path_exists(join(dir, comp))) return comp;
    for (const auto& n : list_directory(dir))
        if (fs_name_equal(n, comp)) return n;
    return std::nullopt;
}

struct Split {
    std::string base;                 // "/" for absolute paths, "" for relative ones
    std::vector<std::string> parts;
};

Split split_native(std::string_view name) {
    std::string native = fs_native_separators(name);
    Split s;
    if (!native.empty() && native[0] == '/') s.base = "/";
    s.parts = split_components(native);
    return s;
}

// Walks the first count components, replacing each with its spelling on disk.
// fs_resolve_for_create passes one less than the total to stop at the folder.
std::optional<std::string> resolve_parts(std::string base, const std::vector<std::string>& parts, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const std::string& comp = parts[i];
        if (comp == ".") continue;
        if (comp == "..") {
            // ".." is appended rather than cancelling the previous component, so the system
            // resolves it, and behind a symbolic link it leads to the parent of the link's target.
            base = join(base, "..");
            continue;
        }
        auto m = match_component(base, comp);
        if (!m) return std::nullopt;
        base = join(base, *m);
    }
    // Reached for relative names made of "." alone, or with count 0, where nothing was joined.
    if (base.empty()) base = ".";
    return base;
}

// Windows '?' may also match nothing right before a '.' or at the end of the pattern.
bool glob(std::string_view p, std::string_view n) {
    // Matches greedily with one point of return: star_p is the last '*' and star_n the place in
    // the name where its match ends. For "*ab" on "aab", 'b' fails against the second 'a', so the
    // star takes one more character and "ab" then fits.
    size_t pi = 0, ni = 0, star_p = std::string_view::npos, star_n = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star_p = pi++;
            star_n = ni;
        } else if (pi < p.size() && p[pi] == '?') {
            if (n[ni] == '.' && (pi + 1 == p.size() || p[pi + 1] == '.' || p[pi + 1] == '?')) {
                ++pi;  // '?' stands for nothing before the dot
            } else {
                ++pi;
                ++ni;
            }
        } else if (pi < p.size() && fs_lower(p[pi]) == fs_lower(n[ni])) {
            ++pi;
            ++ni;
        } else if (star_p != std::string_view::npos) {
            pi = star_p + 1;
            ni = ++star_n;
        } else {
            return false;
        }
    }
    while (pi < p.size() && (p[pi] == '*' || p[pi] == '?')) ++pi;
    return pi == p.size();
}

}  // namespace

// Anything but an ASCII letter is ignored. An empty folder removes the mapping.
void fs_set_drive_root(char letter, const std::string& folder) {
    char l = fs_lower(letter);
    if (l >= 'a' && l <= 'z') g_drive_roots[l - 'a'] = folder;
}

std::string fs_native_separators(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0]))) {
        // With 'c' mapped to "/data", "C:\\a\\b" becomes "/data/a/b". "C:a" gives the same kind of
        // path as "C:\\a", as there is no current folder per drive, and "C:" alone gives the root
        // itself.
        std::string root = g_drive_roots[fs_lower(out[0]) - 'a'];
        if (root.empty()) root = "/";
        std::string rest = out.substr(2);
        out = rest.empty() ? root : join(root, rest[0] == '/' ? rest.substr(1) : rest);
    }
    return out;
}

std::optional<std::string> fs_resolve(std::string_view name) {
    if (name.empty()) return std::nullopt;
    Split s = split_native(name);
    return resolve_parts(s.base, s.parts, s.parts.size());
}

std::optional<std::string> fs_resolve_for_create(std::string_view name) {
    if (name.empty()) return std::nullopt;
    Split s = split_native(name);
    // A name of separators alone, such as "/", has no last component to create.
    if (s.parts.empty()) return std::nullopt;
    auto dir = resolve_parts(s.base, s.parts, s.parts.size() - 1);
    if (!dir) return std::nullopt;
    const std::string& last = s.parts.back();
    if (last == "." || last == "..") return join(*dir, last);
    auto m = match_component(*dir, last);
    // If "Save.dat" exists, asking for "save.dat" returns the existing spelling, so no second file
    // appears beside it.
    return join(*dir, m ? *m : last);
}

bool fs_name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fs_lower(a[i]) != fs_lower(b[i])) return false;
    return true;
}

bool fs_wildcard_match(std::string_view pattern, std::string_view name) {
    // "*.*" needs its own case because glob would insist on a dot in the name.
    if (pattern == "*" || pattern == "*.*") return true;
    const bool name_has_dot = name.find('.') != std::string_view::npos;
    // "*." and "abc." ask for names without an extension.
    if (pattern.size() > 1 && pattern.back() == '.' && pattern != "..") {
        if (name_has_dot) return false;
        return glob(pattern.substr(0, pattern.size() - 1), name);
    }
    // The plain match comes first; "readme.*" fails on "readme" there for want of a dot and is
    // retried below as "readme".
    if (glob(pattern, name)) return true;
    // "name.*" also matches "name".
    if (!name_has_dot && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

FILE* fs_fopen(std::string_view name, const char* mode) {
    // Other modes, "r+" among them, need an existing file and so use fs_resolve.
    const bool creating = mode && (mode[0] == 'w' || mode[0] == 'a');
    auto path = creating ? fs_resolve_for_create(name) : fs_resolve(name);
    if (!path) return nullptr;
    return std::fopen(path->c_str(), mode);
}

// A symbolic link with a missing target counts as existing here, while size and time, which follow
// the link, come back empty.
bool fs_exists(std::string_view name) { return fs_resolve(name).has_value(); }

bool fs_is_directory(std::string_view name) {
    auto p = fs_resolve(name);
    struct stat st;
    return p && ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> fs_file_size(std::string_view name) {
    auto p = fs_resolve(name);
    struct stat st;
    if (!p || ::stat(p->c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<int64_t> fs_file_time(std::string_view name) {
    auto p = fs_resolve(name);
    struct stat st;
    if (!p || ::stat(p->c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

bool fs_set_file_time(std::string_view name, int64_t seconds) {
    auto p = fs_resolve(name);
    if (!p) return false;
    struct timespec times[2];
    // utimensat takes the access time first and the write time second; both are set to the same
    // value.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, p->c_str(), times, 0) == 0;
}

// std::remove also deletes a folder, provided it is empty.
bool fs_remove(std::string_view name) {
    auto p = fs_resolve(name);
    return p && std::remove(p->c_str()) == 0;
}

bool fs_make_directory(std::string_view name) {
    if (fs_is_directory(name)) return true;
    auto p = fs_resolve_for_create(name);
    if (!p) return false;
    ::mkdir(p->c_str(), 0755);
    // The outcome is judged by what is on disk, not by mkdir's return value, so a folder that
    // someone else made in the meantime is a success too.
    struct stat st;
    return ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string fs_current_directory() {
    std::vector<char> buf(4096);
    if (::getcwd(buf.data(), buf.size())) return buf.data();
    return ".";
}

// A snapshot taken by fs_find_first plus a cursor; files created or deleted later don't change a
// running search.
class FindHandle {
public:
    std::vector<FindData> entries;
    size_t next = 0;
};

void FindHandleDeleter::operator()(FindHandle* h) const { delete h; }

FindPtr fs_find_first(std::string_view pattern, FindData& out) {
    std::string native = fs_native_separators(pattern);
    size_t slash = native.rfind('/');
    // The slash stays with the folder part, so "/x*" searches "/" and not the current folder,
    // which is what an empty part means.
    std::string dir_part = slash == std::string::npos ? "" : native.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
    if (mask.empty()) return nullptr;
    std::string dir;
    if (dir_part.empty()) {
        dir = "";
    } else {
        auto d = fs_resolve(dir_part);
        if (!d) return nullptr;
        dir = *d;
    }
    FindPtr h(new FindHandle);
    for (const auto& n : list_directory(dir)) {
        if (!fs_wildcard_match(mask, n)) continue;
        FindData fd;
        fd.name = n;
        fd.path = join(dir, n);
        struct stat st;
        // An entry that can't be examined, such as a broken link, is still listed, with the zero
        // defaults of FindData.
        if (::stat(fd.path.c_str(), &st) == 0) {
            fd.is_directory = S_ISDIR(st.st_mode);
            fd.size = static_cast<uint64_t>(st.st_size);
            fd.write_time = static_cast<int64_t>(st.st_mtime);
        }
        h->entries.push_back(std::move(fd));
    }
    // list_directory has sorted by byte value; the stable sort keeps that order between names that
    // differ only in case, so "A.txt" comes before "a.txt".
    std::stable_sort(h->entries.begin(), h->entries.end(), [](const FindData& a, const FindData& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                            [](char x, char y) { return fs_lower(x) < fs_lower(y); });
    });
    if (h->entries.empty()) return nullptr;
    // Taking the first entry through fs_find_next moves the cursor, so the caller's next call
    // returns the second one.
    if (!fs_find_next(h.get(), out)) return nullptr;
    return h;
}

bool fs_find_next(FindHandle* handle, FindData& out) {
    if (!handle || handle->next >= handle->entries.size()) return false;
    out = handle->entries[handle->next++];
    return true;
}

}  // namespace plat
