// Files a reader of the game's or the editor's own files refuses without reading them: a pipe
// would hold the read for ever, a device or a huge file would fill the memory.
#pragma once

#include <string>

namespace testsupport {

enum class OddFile {
    pipe,         // a FIFO nobody writes to (mkfifo)
    device_link,  // a symbolic link to /dev/zero
    sparse,       // a sparse file of 2.5 GiB (truncate), above every limit
};
struct OddFileCase {
    const char* what;
    OddFile kind;
    const char* reason;  // the start of the reason given
};
inline constexpr OddFileCase kOddFiles[] = {
    {"a pipe", OddFile::pipe, "it is not a plain file (a device, a pipe or a socket)"},
    {"a link to /dev/zero", OddFile::device_link, "it is not a plain file (a device, a pipe or a socket)"},
    {"a sparse file of 2.5 GiB", OddFile::sparse, "it is too large (2684354560 bytes; at most "},
};
// Puts such a file at a native path (whatever was there is removed first; missing folders are
// made). Throws when it cannot.
void make_odd_file(const std::string& path, OddFile kind);

}  // namespace testsupport
