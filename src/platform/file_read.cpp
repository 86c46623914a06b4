#include "platform/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/file_open.h"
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

// The kind of a refused open as a read's result.
FileRead read_result(FileOpen opened) {
    switch (opened) {
    case FileOpen::ok: return FileRead::ok;
    case FileOpen::missing: return FileRead::missing;
    case FileOpen::folder: return FileRead::folder;
    case FileOpen::not_plain: return FileRead::not_plain;
    default: return FileRead::unreadable;
    }
}

template <typename Bytes>
FileRead read_whole(const std::string& path, uint64_t limit, Bytes& out, std::string* why) {
    out.clear();
    int fd = -1;
    uint64_t size = 0;
    if (const FileOpen opened = file_open(path, open_read | open_plain, &fd, why, &size); opened != FileOpen::ok) {
        // A symbolic link that leads to no file is there: named as a file that cannot be read,
        // never taken for a missing one (which its reader would replace or do without unnamed).
        struct stat st {};
        if (opened == FileOpen::missing && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(FileRead::unreadable, why, kLinkToNothing);
        return read_result(opened);
    }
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
    file_refusal_forget(path);
    return FileRead::ok;
}

template <typename Bytes>
FileRead fs_read_whole(std::string_view name, uint64_t limit, Bytes& out, std::string* why) {
    const std::optional<std::string> path = fs_resolve(name);
    if (!path) {
        out.clear();
        return refuse(FileRead::missing, why, "there is no such file");
    }
    const FileRead read = read_whole(*path, limit, out, why);
    if (read == FileRead::ok && *path != name) file_refusal_forget(name);
    return read;
}

// The open flags of a C stdio mode.
unsigned mode_flags(const char* mode) {
    const unsigned plus = std::strchr(mode, '+') != nullptr ? open_read | open_write : 0;
    switch (mode[0]) {
        case 'w': return plus | open_write | open_create | open_truncate;
        case 'a': return plus | open_append | open_create;
        default: return plus | open_read;
    }
}

}  // namespace

std::FILE* fs_fopen_plain(std::string_view name, const char* mode, std::string* why) {
    return fs_file_fopen(name, mode_flags(mode) | open_plain, why);
}

std::string too_large_reason(uint64_t size, uint64_t limit) { return too_large(size, limit, false); }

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
