#include "platform/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FolderLock::take(const std::string& folder, const std::string& file, const std::string& program,
                      std::string* holder, std::string* error) {
    release();
    if (holder) holder->clear();
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + file;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    // An open-file-description lock: it belongs to this descriptor (a second take in the same
    // process is refused too), and it goes when the descriptor closes or the process ends.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int e = errno;
        if (e == EAGAIN || e == EACCES) {
            if (holder) {
                char text[128];
                const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
                std::string said(text, n > 0 ? static_cast<size_t>(n) : 0);
                while (!said.empty() && (said.back() == '\n' || said.back() == '\0')) said.pop_back();
                *holder = said;
            }
            if (error) error->clear();
        } else if (error) {
            *error = path + ": " + std::strerror(e);
        }
        ::close(fd);
        return false;
    }
    const std::string said = program + " " + std::to_string(::getpid()) + "\n";
    // A note that cannot be written leaves the lock as it is: a second copy is refused unnamed.
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, said.data(), said.size(), 0) == static_cast<ssize_t>(said.size());
    static_cast<void>(noted);
    fd_ = fd;
    return true;
}

}  // namespace plat
