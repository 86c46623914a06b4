#include "platform/output_file.h"

#include "platform/file_open.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

bool fs_same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon() {
    if (replacing_) replace_.abandon();
    else if (file_ && !standard_) std::fclose(file_);
    file_ = nullptr;
    replacing_ = standard_ = false;
}

bool OutputFile::open(const std::string& path, std::string* error) {
    abandon();
    if (path == "-") {
        file_ = stdout;
        standard_ = true;
        return true;
    }
    // Writing over a file this program read (its settings file, a library, an input) would lose it.
    if (const std::string read = file_read_before(path); !read.empty())
        return fail(error, "it is " + read + ", a file this program reads; name another output");
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // A device or a pipe takes the bytes where it stands; there is nothing to rename over.
        int fd = -1;
        std::string why;
        if (file_open(path, open_write | open_wait, &fd, &why) != FileOpen::ok) return fail(error, why);
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode)) {
            file_ = ::fdopen(fd, "wb");
            if (file_) return true;
            const int e = errno;
            ::close(fd);
            return fail(error, std::strerror(e));
        }
        // A plain file took the name meanwhile: it is replaced whole like any other.
        ::close(fd);
    }
    if (!replace_.open(path, error)) return false;
    file_ = replace_.file();
    replacing_ = true;
    return true;
}

bool OutputFile::commit(std::string* error) {
    if (!file_) return fail(error, "it was not opened for writing");
    if (replacing_) {
        file_ = nullptr;
        replacing_ = false;
        return replace_.commit(error);
    }
    // Standard output, a device or a pipe has its bytes once they are flushed: nothing to sync or
    // rename.
    std::FILE* f = std::exchange(file_, nullptr);
    const bool standard = std::exchange(standard_, false);
    errno = 0;
    const int flushed = std::fflush(f) == 0 && std::ferror(f) == 0 ? 0 : (errno ? errno : EIO);
    const int closed = standard || std::fclose(f) == 0 ? 0 : errno;
    if (const int e = flushed ? flushed : closed)
        return fail(error, std::string("it could not be written whole (") + std::strerror(e) + ")");
    return true;
}

}  // namespace plat
