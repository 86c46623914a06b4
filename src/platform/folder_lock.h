// One running copy of a program per folder: a lock file in the folder, held open with an advisory
// lock for as long as the copy runs. The system frees the lock when the process ends, however it
// ends (a crash or a kill included), so a folder is never left locked; the file itself stays.
#pragma once

#include <string>

namespace plat {

class FolderLock {
public:
    enum class Take {
        Taken,       // this process holds the folder
        Held,        // another copy holds it (holder names it, "kvl 1234", or is empty when it has not said)
        NoLock,      // no lock can be had here: the folder cannot be written to, or its file system keeps
                     // no locks (the reason in error)
        Unusable,    // the folder is writable but its lock file cannot be used: a folder, a link, not a
                     // plain file, read-only (the reason in error, after the file's path)
    };

    FolderLock() = default;
    ~FolderLock();  // frees the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes "<folder>/<file>" for this process and writes "<program> <process id>" into it.
    Take take(const std::string& folder, const std::string& file, const std::string& program, std::string* holder,
              std::string* error);
    bool held() const { return fd_ >= 0; }
    // Frees the lock now.
    void release();

private:
    int fd_ = -1;
};

}  // namespace plat
