#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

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

// True when the name still leads to the open file fd (not removed, not replaced meanwhile).
bool names_open_file(const std::string& path, int fd) {
    struct stat named {}, opened {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

enum class Leftover { none, removed, in_use, stuck };

// A temporary already there is either another writer's, still being written (it holds the lock),
// or one left by a run that ended early. Only the latter is removed, and only under its lock: it
// is not written into, as it may be a hard link to another file, which would get the bytes.
// Anything but a plain file stays for the exclusive create to refuse. A leftover that cannot be
// opened to take its lock (another user's, or a write-only one that a writer of ours may hold)
// or cannot be removed (another user's in a shared folder) stays, its reason in why.
Leftover leftover_remove(const std::string& temporary, std::string* why) {
    struct stat old {};
    if (::lstat(temporary.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return Leftover::none;
    int fd = -1;
    // Read to lock it; a write-only one (the mode of a write-only file it replaces) opened to
    // write, which changes nothing in it. Gone meanwhile (its writer renamed it into place):
    // nothing to remove, whatever another writer has made under the name since, which the
    // exclusive create then meets.
    FileOpen opened = file_open(temporary, open_read | open_no_follow | open_plain, &fd, why);
    if (opened != FileOpen::ok && opened != FileOpen::missing)
        opened = file_open(temporary, open_write | open_no_follow | open_plain, &fd, nullptr);
    if (opened == FileOpen::missing) return Leftover::none;
    if (opened != FileOpen::ok) {
        if (::lstat(temporary.c_str(), &old) != 0) return Leftover::none;
        *why = "its temporary file " + temporary + " is left over and cannot be opened to take its lock (" + *why + ")";
        return Leftover::stuck;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return Leftover::in_use;
    }
    // Held by us now (or on a file system without locks): nobody else may remove or rename it until
    // the lock is let go.
    if (names_open_file(temporary, fd) && ::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        const int e = errno;
        ::close(fd);
        *why = "its temporary file " + temporary + " is left over from another save and cannot be removed (" +
               errno_text(e) + ")";
        return Leftover::stuck;
    }
    ::close(fd);
    return Leftover::removed;
}

}  // namespace

std::string fs_write_refused(const std::string& path, std::string* written) {
    if (written) *written = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(path.c_str(), real)) {
            char to[PATH_MAX] = {};
            const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
            return "it is a link to " + std::string(to, n > 0 ? static_cast<size_t>(n) : 0) + ", which leads to no file";
        }
        target = real;
        if (::stat(target.c_str(), &st) != 0) return errno_text(errno);
    }
    if (written) *written = target;
    if (S_ISDIR(st.st_mode)) return kFolderHasName;
    // The mode bits first: a privileged user may write whatever its access check says, and a file
    // the player made read-only is to stay as it is all the same.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
        return "the file is read-only";
    return {};
}

std::FILE* fs_append_fopen(std::string_view name, bool create, std::string* why) {
    const std::optional<std::string> path = create ? fs_resolve_for_create(name) : fs_resolve(name);
    if (!path) {
        if (why) *why = create ? "its folder does not exist" : kNoSuchFile;
        return nullptr;
    }
    if (std::string refused = fs_write_refused(*path); !refused.empty()) {
        if (why) *why = std::move(refused);
        return nullptr;
    }
    return file_fopen(*path, open_append | open_plain | (create ? open_create : 0u), why);
}

TemporaryLeft fs_temporary_leftover_remove(const std::string& temporary, std::string* why) {
    std::string reason;
    switch (leftover_remove(temporary, &reason)) {
        case Leftover::none: return TemporaryLeft::none;
        case Leftover::removed: return TemporaryLeft::removed;
        case Leftover::in_use: return TemporaryLeft::in_use;
        case Leftover::stuck: break;
    }
    if (why) *why = reason;
    return TemporaryLeft::stuck;
}

FileReplace::~FileReplace() { abandon(); }

void FileReplace::unlock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void FileReplace::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        // Only our own temporary: the name is ours while we hold its lock.
        if (lock_ >= 0 && names_open_file(temporary_, lock_)) ::unlink(temporary_.c_str());
    }
    unlock();
}

bool FileReplace::open_name(std::string_view name, std::string* error) {
    const std::optional<std::string> path = fs_resolve_for_create(name);
    if (!path) return fail(error, "its folder does not exist");
    return open(*path, error);
}

bool FileReplace::open(const std::string& path, std::string* error) {
    abandon();
    // An empty name would make its temporary ".new" in the current folder.
    if (path.empty()) return fail(error, "no file name was given");
    target_ = path;
    mode_ = -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // A link is written through: the file it leads to is the one replaced.
        if (std::string refused = fs_write_refused(path, &target_); !refused.empty()) return fail(error, refused);
        if (::stat(target_.c_str(), &st) != 0) return fail(error, errno_text(errno));
        if (!S_ISREG(st.st_mode)) return fail(error, "it is not a plain file");
        mode_ = static_cast<int>(st.st_mode & 07777);
    }
    temporary_ = target_ + ".new";
    int fd = -1;
    // The temporary is made new, never through a link planted under its name, and locked for as
    // long as it is written: a second writer of the same file meanwhile is refused rather than
    // taking the first one's temporary away. Between the create and the lock another writer may
    // take it for a leftover and remove it; the name is then checked and the create tried again.
    for (int attempt = 0; fd < 0; ++attempt) {
        std::string why;
        const Leftover left = leftover_remove(temporary_, &why);
        if (left == Leftover::stuck) return fail(error, why);
        if (attempt == 8 || left == Leftover::in_use)
            return fail(error, "its temporary file " + temporary_ + " is in use by another program saving it");
        const FileOpen made = file_open(temporary_, open_write | open_new, &fd, &why);
        if (made != FileOpen::ok) {
            struct stat old {};
            if (made == FileOpen::exists) {
                // Another writer's, made just now (or already renamed into place or removed
                // again): looked at again.
                if (::lstat(temporary_.c_str(), &old) != 0 ? errno == ENOENT : S_ISREG(old.st_mode)) continue;
                if (S_ISDIR(old.st_mode)) why = errno_text(EISDIR);
            }
            return fail(error, "its temporary file " + temporary_ + " cannot be made (" + why + ")");
        }
        // A file system without locks (ENOLCK, EINVAL) is written as before, unlocked.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (taken || !names_open_file(temporary_, fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (mode_ >= 0) ::fchmod(fd, static_cast<mode_t>(mode_));
    // The lock stays with a second descriptor of the same open file until the temporary is renamed
    // or removed, whatever becomes of the stream's own.
    lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    file_ = lock_ >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_) {
        const int e = errno;
        ::unlink(temporary_.c_str());
        ::close(fd);
        unlock();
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
    const bool ours = lock_ >= 0 && names_open_file(temporary_, lock_);
    if (!good) {
        if (ours) ::unlink(temporary_.c_str());
        unlock();
        return fail(error, "it could not be written whole (" + errno_text(e) + ")");
    }
    if (!ours) {
        unlock();
        return fail(error, "its temporary file " + temporary_ + " was removed or replaced while it was written");
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        e = errno;
        ::unlink(temporary_.c_str());
        unlock();
        return fail(error, "it could not replace the earlier file (" + errno_text(e) + ")");
    }
    unlock();
    folder_sync(folder_of(target_));
    file_refusal_forget(target_);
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
