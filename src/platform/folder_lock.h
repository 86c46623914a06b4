// One running copy of a program per folder: a lock file in the folder, held open with an advisory
// lock for as long as the copy runs. The system frees the lock when the process ends, however it
// ends (a crash or a kill included), so a folder is never left locked; the file itself stays.
#pragma once

#include <string>

namespace plat {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();  // frees the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes "<folder>/<file>" for this process and writes "<program> <process id>" into it. False
    // when another copy holds it (holder then names it, "kvl 1234", or is empty when it has not
    // said) or when the lock file cannot be made (the reason in error).
    bool take(const std::string& folder, const std::string& file, const std::string& program, std::string* holder,
              std::string* error);
    bool held() const { return fd_ >= 0; }
    // Frees the lock now.
    void release();

private:
    int fd_ = -1;
};

}  // namespace plat
