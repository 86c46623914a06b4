#include "platform/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
// Why an entry that is there cannot serve as a lock file; null when it is a plain file.
const char* not_a_lock_file(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder has its name";
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (!S_ISREG(st.st_mode)) return "it is not a plain file";
    return nullptr;
}
}  // namespace

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FolderLock::Take FolderLock::take(const std::string& folder, const std::string& file, const std::string& program,
                                  std::string* holder, std::string* error) {
    release();
    if (holder) holder->clear();
    if (error) error->clear();
    const std::string where = folder.empty() ? std::string(".") : folder;
    const std::string path = where + "/" + file;
    // Never through a link, and never blocking on a FIFO.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0) {
        const int e = errno;
        const char* why = ::lstat(path.c_str(), &st) == 0 ? not_a_lock_file(st) : nullptr;
        if (error) *error = path + ": " + (why ? why : std::strerror(e));
        // Only a folder that cannot be written to goes without a lock file (no second copy can
        // spoil it either); whatever else is in the way would let a second copy run beside the
        // first.
        return ::access(where.c_str(), W_OK | X_OK) != 0 ? Take::NoLock : Take::Unusable;
    }
    if (::fstat(fd, &st) != 0 || not_a_lock_file(st)) {
        if (error) *error = path + ": " + (not_a_lock_file(st) ? not_a_lock_file(st) : std::strerror(errno));
        ::close(fd);
        return Take::Unusable;
    }
    // An open-file-description lock: it belongs to this descriptor (a second take in the same
    // process is refused too), and it goes when the descriptor closes or the process ends.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int e = errno;
        Take result = Take::NoLock;
        if (e == EAGAIN || e == EACCES) {
            if (holder) {
                char text[128];
                const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
                std::string said(text, n > 0 ? static_cast<size_t>(n) : 0);
                while (!said.empty() && (said.back() == '\n' || said.back() == '\0')) said.pop_back();
                *holder = said;
            }
            result = Take::Held;
        } else if (error) {
            *error = path + ": " + std::strerror(e);
        }
        ::close(fd);
        return result;
    }
    const std::string said = program + " " + std::to_string(::getpid()) + "\n";
    // A note that cannot be written leaves the lock as it is: a second copy is refused unnamed.
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, said.data(), said.size(), 0) == static_cast<ssize_t>(said.size());
    static_cast<void>(noted);
    fd_ = fd;
    return Take::Taken;
}

}  // namespace plat
