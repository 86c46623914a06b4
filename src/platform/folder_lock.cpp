#include "platform/folder_lock.h"

#include "platform/file_open.h"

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

FolderLock::Take FolderLock::take(const std::string& folder, const std::string& file, const std::string& program,
                                  std::string* holder, std::string* error) {
    release();
    if (holder) holder->clear();
    if (error) error->clear();
    const std::string where = folder.empty() ? std::string(".") : folder;
    const std::string path = where + "/" + file;
    // Never through a link, and never blocking on a FIFO.
    int fd = -1;
    std::string why;
    const FileOpen opened =
        file_open(path, open_read | open_write | open_create | open_no_follow | open_plain, &fd, &why);
    if (opened != FileOpen::ok) {
        if (error) *error = path + ": " + why;
        // Only a folder that cannot be written to goes without a lock file (no second copy can
        // spoil it either); whatever else is in the way would let a second copy run beside the
        // first.
        return ::access(where.c_str(), W_OK | X_OK) != 0 ? Take::NoLock : Take::Unusable;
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
