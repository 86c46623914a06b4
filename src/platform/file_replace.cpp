#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_open.h"
#include "platform/fs.h"

namespace plat {
namespace {

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

std::string errno_text(int e) { return std::strerror(e); }

// The folder part of a native path ("." for a bare name).
std::string folder_of(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// Makes the folder's entries (the rename) durable. Some file systems refuse to sync a folder;
// the file itself is on the disk by then, so that is not a failure of the write.
void folder_sync(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileReplace::~FileReplace() { abandon(); }

void FileReplace::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        ::unlink(temporary_.c_str());
    }
}

bool FileReplace::open_name(std::string_view name, std::string* error) {
    const std::optional<std::string> path = fs_resolve_for_create(name);
    if (!path) return fail(error, "its folder does not exist");
    return open(*path, error);
}

bool FileReplace::open(const std::string& path, std::string* error) {
    abandon();
    target_ = path;
    mode_ = -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Written through: the file the link leads to is the one replaced.
            char real[PATH_MAX];
            if (!::realpath(path.c_str(), real)) {
                char to[PATH_MAX] = {};
                const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
                return fail(error, "it is a link to " + std::string(to, n > 0 ? static_cast<size_t>(n) : 0) +
                                       ", which leads to no file");
            }
            target_ = real;
        }
        if (const char* refused = fs_replace_refused(target_)) return fail(error, refused);
        if (::stat(target_.c_str(), &st) != 0) return fail(error, errno_text(errno));
        if (!S_ISREG(st.st_mode)) return fail(error, "it is not a plain file");
        mode_ = static_cast<int>(st.st_mode & 07777);
    }
    temporary_ = target_ + ".new";
    // A file left there by an earlier run that ended early is removed, not written into: it may
    // be a hard link to another file, which would get the bytes. The temporary is then made new,
    // never through a link planted under its name.
    struct stat old {};
    if (::lstat(temporary_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::unlink(temporary_.c_str());
    int fd = -1;
    std::string why;
    if (file_open(temporary_, open_write | open_new, &fd, &why) != FileOpen::ok) {
        if (::lstat(temporary_.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) why = errno_text(EISDIR);
        else if (::lstat(temporary_.c_str(), &old) == 0) why = errno_text(EEXIST);
        return fail(error, "its temporary file " + temporary_ + " cannot be made (" + why + ")");
    }
    if (mode_ >= 0) ::fchmod(fd, static_cast<mode_t>(mode_));
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int e = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        return fail(error, errno_text(e));
    }
    return true;
}

bool FileReplace::commit(std::string* error) {
    if (!file_) return fail(error, "it was not opened for writing");
    std::FILE* f = file_;
    file_ = nullptr;
    errno = 0;
    bool good = std::ferror(f) == 0;
    int e = good ? 0 : (errno ? errno : EIO);
    if (good && std::fflush(f) != 0) good = false, e = errno;
    if (good && ::fsync(::fileno(f)) != 0) good = false, e = errno;
    if (std::fclose(f) != 0 && good) good = false, e = errno;
    if (!good) {
        ::unlink(temporary_.c_str());
        return fail(error, "it could not be written whole (" + errno_text(e) + ")");
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        e = errno;
        ::unlink(temporary_.c_str());
        return fail(error, "it could not replace the earlier file (" + errno_text(e) + ")");
    }
    folder_sync(folder_of(target_));
    return true;
}

bool fs_replace_file(std::string_view name, std::span<const uint8_t> bytes, std::string* error) {
    return fs_replace_file(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool fs_replace_file(std::string_view name, std::string_view bytes, std::string* error) {
    FileReplace out;
    if (!out.open_name(name, error)) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
        const int e = errno;
        out.abandon();
        return fail(error, "it could not be written whole (" + errno_text(e) + ")");
    }
    return out.commit(error);
}

}  // namespace plat
