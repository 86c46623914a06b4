#include "support/odd_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "support/support.h"

namespace testsupport {

void make_odd_file(const std::string& path, OddFile kind) {
    namespace fs = std::filesystem;
    fs::remove_all(path);
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
    bool made = false;
    switch (kind) {
        case OddFile::pipe: made = ::mkfifo(path.c_str(), 0644) == 0; break;
        case OddFile::device_link: made = ::symlink("/dev/zero", path.c_str()) == 0; break;
        case OddFile::sparse:
            write_file(path, "");
            made = ::truncate(path.c_str(), 5ll << 29) == 0;
            break;
    }
    if (!made) throw std::runtime_error("cannot make the odd file " + path);
}

}  // namespace testsupport
