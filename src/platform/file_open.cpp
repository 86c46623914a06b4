#include "platform/file_open.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <map>
#include <set>

#include "platform/fs.h"

namespace plat {
namespace {

FileOpen refuse(FileOpen result, std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return result;
}

bool writing(unsigned flags) { return (flags & (open_write | open_append)) != 0; }
bool creating(unsigned flags) { return (flags & (open_create | open_new)) != 0; }

int system_flags(unsigned flags) {
    int f = O_NOCTTY | O_CLOEXEC;
    if (!writing(flags)) f |= O_RDONLY;
    else f |= (flags & open_read) ? O_RDWR : O_WRONLY;
    if (flags & open_append) f |= O_APPEND;
    if (creating(flags)) f |= O_CREAT;
    if (flags & open_new) f |= O_EXCL | O_NOFOLLOW;
    if (flags & open_no_follow) f |= O_NOFOLLOW;
    // Only a writer that asked to may wait for a pipe's reader; nothing else ever waits.
    if (!((flags & open_wait) && writing(flags) && !(flags & open_plain))) f |= O_NONBLOCK;
    return f;
}

// What stands at a path that could not be opened, as a refusal.
FileOpen why_not(const std::string& path, unsigned flags, int e, std::string* why) {
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode) && (flags & (open_no_follow | open_new)) && e != EEXIST)
        return refuse(FileOpen::link, why, kSymbolicLink);
    if (e == EEXIST) return refuse(FileOpen::exists, why, "a file of that name is already there");
    if (e == ENOENT || e == ENOTDIR)
        return refuse(FileOpen::missing, why, there && S_ISLNK(st.st_mode) ? kLinkToNothing : kNoSuchFile);
    struct stat to {};
    if (e == EISDIR || (::stat(path.c_str(), &to) == 0 && S_ISDIR(to.st_mode)))
        return refuse(FileOpen::folder, why, kFolderHasName);
    // A pipe opened to write without waiting, while nobody reads it.
    if (e == ENXIO && ::stat(path.c_str(), &to) == 0 && S_ISFIFO(to.st_mode)) {
        if (flags & open_plain) return refuse(FileOpen::not_plain, why, kNotPlainFile);
        return refuse(FileOpen::refused, why, "it is a pipe that nobody reads");
    }
    return refuse(FileOpen::refused, why, std::strerror(e));
}

// Every file opened to read, by the absolute path it was opened by (the same path once).
struct ReadFiles {
    std::mutex lock;
    std::set<std::string> paths;
};
ReadFiles& read_files() {
    static ReadFiles files;
    return files;
}

void remember_read(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        if (!here) return;
        std::string_view relative = path;
        while (relative.size() > 2 && relative.substr(0, 2) == "./") relative.remove_prefix(2);
        absolute = std::string(here) + "/" + std::string(relative);
        std::free(here);
    }
    ReadFiles& files = read_files();
    const std::lock_guard<std::mutex> hold(files.lock);
    files.paths.insert(std::move(absolute));
}

const char* fdopen_mode(unsigned flags) {
    if (!writing(flags)) return "rb";
    if (flags & open_read) return (flags & open_append) ? "a+b" : "r+b";
    return (flags & open_append) ? "ab" : "wb";
}

}  // namespace

FileOpen file_open(const std::string& path, unsigned flags, int* fd, std::string* why, uint64_t* size) {
    *fd = -1;
    if (size) *size = 0;
    const int opened = ::open(path.c_str(), system_flags(flags), 0666);
    if (opened < 0) return why_not(path, flags, errno, why);
    struct stat st {};
    if (::fstat(opened, &st) != 0) {
        const int e = errno;
        ::close(opened);
        return refuse(FileOpen::refused, why, std::strerror(e));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(opened);
        return refuse(FileOpen::folder, why, kFolderHasName);
    }
    const bool plain = S_ISREG(st.st_mode);
    if (!plain && (flags & open_plain)) {
        ::close(opened);
        return refuse(FileOpen::not_plain, why, kNotPlainFile);
    }
    if (plain && writing(flags) && (flags & open_truncate) && !(flags & open_append) && ::ftruncate(opened, 0) != 0) {
        const int e = errno;
        ::close(opened);
        return refuse(FileOpen::refused, why, std::strerror(e));
    }
    // The descriptor blocks from here on as any other does: the open was the only wait avoided.
    const int status = ::fcntl(opened, F_GETFL);
    if (status >= 0 && (status & O_NONBLOCK)) ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK);
    if (size && plain && st.st_size > 0) *size = static_cast<uint64_t>(st.st_size);
    if ((flags & open_read) || !writing(flags)) remember_read(path);
    *fd = opened;
    return FileOpen::ok;
}

std::FILE* file_fopen(const std::string& path, unsigned flags, std::string* why, FileOpen* result) {
    int fd = -1;
    FileOpen got = file_open(path, flags, &fd, why);
    std::FILE* f = nullptr;
    if (got == FileOpen::ok) {
        f = ::fdopen(fd, fdopen_mode(flags));
        if (!f) {
            got = refuse(FileOpen::refused, why, std::strerror(errno));
            ::close(fd);
        }
    }
    if (result) *result = got;
    return f;
}

std::string file_read_before(const std::string& path) {
    struct stat out {};
    if (::stat(path.c_str(), &out) != 0) return {};
    ReadFiles& files = read_files();
    const std::lock_guard<std::mutex> hold(files.lock);
    // Compared by what each name leads to now: an inode freed since and given to another file is
    // no match.
    for (const std::string& read : files.paths) {
        struct stat st {};
        if (::stat(read.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) return read;
    }
    return {};
}

namespace {
void (*g_refusal_hook)(std::string_view) = nullptr;
}  // namespace

void file_refusal_hook_install(void (*hook)(std::string_view line)) { g_refusal_hook = hook; }

namespace {

// The refusals told, each line with the state of its file when told: file_refusal_report's by
// "<file>\n<line>" (file_refusal_forget finds them by the file's name), file_refusal_first's by
// "\n<file>\n<line>" (told again only once the file has changed).
struct Told {
    std::mutex lock;
    std::map<std::string, std::string> lines;
};
Told& told() {
    static Told t;
    return t;
}

// What stands at a name now, as far as a refusal goes: the entry (and, for a link, what it leads
// to) by device, inode, type and mode bits and the time of its last change. Mending a file
// (making it plain, readable, small again) and breaking it anew changes it; asking for it again
// does not. "-" for a name that resolves to nothing (a library member, a file gone).
std::string file_state(std::string_view file) {
    const std::optional<std::string> path = fs_resolve(file);
    struct stat st {};
    if (!path || ::lstat(path->c_str(), &st) != 0) return "-";
    auto stamp = [](const struct stat& s) {
        return std::to_string(s.st_dev) + ':' + std::to_string(s.st_ino) + ':' + std::to_string(s.st_mode) + ':' +
               std::to_string(s.st_ctim.tv_sec) + '.' + std::to_string(s.st_ctim.tv_nsec);
    };
    std::string state = stamp(st);
    if (S_ISLNK(st.st_mode)) state += ::stat(path->c_str(), &st) == 0 ? " " + stamp(st) : std::string(" -");
    return state;
}

}  // namespace

void file_refusal_forget(std::string_view file) {
    Told& t = told();
    const std::lock_guard<std::mutex> hold(t.lock);
    if (t.lines.empty()) return;
    const std::string head = std::string(file) + "\n";
    for (auto at = t.lines.lower_bound(head); at != t.lines.end() && at->first.compare(0, head.size(), head) == 0;)
        at = t.lines.erase(at);
}

namespace {

// Whether the line under key is to be told now, the file's state taken as told.
bool told_first(std::string key, std::string_view file) {
    // A file asked for again and again (a picture each time its region loads) is told once for as
    // long as it stays as it is; once changed (mended, then refused again) it is told again.
    Told& t = told();
    const std::lock_guard<std::mutex> hold(t.lock);
    std::string state = file_state(file);
    const auto [at, added] = t.lines.try_emplace(std::move(key), state);
    if (added) return true;
    if (at->second == state) return false;
    at->second = std::move(state);
    return true;
}

}  // namespace

bool file_refusal_first(std::string_view file, std::string_view line) {
    return told_first("\n" + std::string(file) + "\n" + std::string(line), file);
}

bool file_refusal_report(std::string_view file, std::string_view why) {
    const std::string line = std::string(file) + ": " + std::string(why);
    if (!told_first(std::string(file) + "\n" + line, file)) return false;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (g_refusal_hook) g_refusal_hook(line);
    return true;
}

std::string log_file_numbered(const std::string& name, int number) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    const size_t cut = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
    return name.substr(0, cut) + std::to_string(number) + name.substr(cut);
}

std::FILE* log_file_fopen(const std::string& name, std::string* why, std::string* taken) {
    constexpr int kNames = 9;
    for (int n = 1; n <= kNames; ++n) {
        const std::string candidate = n == 1 ? name : log_file_numbered(name, n);
        // Opened without emptying: only the holder of the lock may empty it.
        int fd = -1;
        if (file_open(candidate, kLogFileFlags, &fd, why) != FileOpen::ok) return nullptr;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK) continue;  // another program writes it: the next name
            refuse(FileOpen::refused, why, std::strerror(e));
            return nullptr;
        }
        if (::ftruncate(fd, 0) != 0) {
            const int e = errno;
            ::close(fd);
            refuse(FileOpen::refused, why, std::strerror(e));
            return nullptr;
        }
        std::FILE* f = ::fdopen(fd, "wb");
        if (!f) {
            refuse(FileOpen::refused, why, std::strerror(errno));
            ::close(fd);
            return nullptr;
        }
        if (taken) *taken = candidate;
        return f;
    }
    refuse(FileOpen::refused, why,
           "it and the numbered names after it up to " + log_file_numbered(name, kNames) +
               " are written by other programs running in this folder");
    return nullptr;
}

std::FILE* fs_file_fopen(std::string_view name, unsigned flags, std::string* why, FileOpen* result) {
    const std::optional<std::string> path = creating(flags) ? fs_resolve_for_create(name) : fs_resolve(name);
    if (!path) {
        if (result) *result = FileOpen::missing;
        refuse(FileOpen::missing, why, creating(flags) ? "its folder does not exist" : kNoSuchFile);
        return nullptr;
    }
    return file_fopen(*path, flags, why, result);
}

}  // namespace plat
