#include "platform/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/fs.h"

namespace plat {
namespace {

FileRead refuse(FileRead result, std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return result;
}

std::string too_large(uint64_t size, uint64_t limit, bool at_least) {
    return "it is too large (" + std::string(at_least ? "more than " : "") + std::to_string(size) + " bytes; at most " +
           std::to_string(limit) + " are read)";
}

template <typename Bytes>
FileRead read_whole(const std::string& path, uint64_t limit, Bytes& out, std::string* why) {
    out.clear();
    // Non-blocking, so that a pipe with no writer does not hold the open; nothing but a plain
    // file gets as far as a read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return refuse(FileRead::missing, why, "there is no such file");
        return refuse(FileRead::unreadable, why, std::strerror(e));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(FileRead::unreadable, why, std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) return refuse(FileRead::folder, why, "a folder has its name");
        return refuse(FileRead::not_plain, why, "it is not a plain file (a device, a pipe or a socket)");
    }
    const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    if (size > limit) {
        ::close(fd);
        return refuse(FileRead::too_large, why, too_large(size, limit, false));
    }
    // Room for the end's probe as well, so that a file read to its end is not copied again.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(limit + 1, size + 65536)));
    out.resize(static_cast<size_t>(size));
    size_t have = 0;
    for (;;) {
        // One byte more than the limit shows a file that grew while it was read.
        if (have == out.size()) {
            if (have > limit) break;
            out.resize(static_cast<size_t>(std::min<uint64_t>(limit + 1, have + 65536)));
        }
        const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            out.clear();
            return refuse(FileRead::unreadable, why, std::strerror(e));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > limit) {
        out.clear();
        return refuse(FileRead::too_large, why, too_large(limit, limit, true));
    }
    out.resize(have);
    return FileRead::ok;
}

template <typename Bytes>
FileRead fs_read_whole(std::string_view name, uint64_t limit, Bytes& out, std::string* why) {
    const std::optional<std::string> path = fs_resolve(name);
    if (!path) {
        out.clear();
        return refuse(FileRead::missing, why, "there is no such file");
    }
    return read_whole(*path, limit, out, why);
}

// The open(2) flags of a C stdio mode.
int open_flags(const char* mode) {
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return plus ? O_RDWR : O_RDONLY;
    }
}

}  // namespace

std::FILE* fs_fopen_plain(std::string_view name, const char* mode, std::string* why) {
    const bool creating = mode[0] == 'w' || mode[0] == 'a';
    const std::optional<std::string> path = creating ? fs_resolve_for_create(name) : fs_resolve(name);
    if (!path) {
        refuse(FileRead::missing, why, creating ? "its folder does not exist" : "there is no such file");
        return nullptr;
    }
    const int fd = ::open(path->c_str(), open_flags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        refuse(FileRead::unreadable, why, std::strerror(errno));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(FileRead::not_plain, why,
               S_ISDIR(st.st_mode) ? "a folder has its name" : "it is not a plain file (a device, a pipe or a socket)");
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        refuse(FileRead::unreadable, why, std::strerror(errno));
        ::close(fd);
    }
    return f;
}

FileRead read_plain_file(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string* why) {
    return read_whole(path, limit, out, why);
}
FileRead read_plain_file(const std::string& path, uint64_t limit, std::string& out, std::string* why) {
    return read_whole(path, limit, out, why);
}
FileRead fs_read_plain_file(std::string_view name, uint64_t limit, std::vector<uint8_t>& out, std::string* why) {
    return fs_read_whole(name, limit, out, why);
}
FileRead fs_read_plain_file(std::string_view name, uint64_t limit, std::string& out, std::string* why) {
    return fs_read_whole(name, limit, out, why);
}

}  // namespace plat
