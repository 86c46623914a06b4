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
// Links a log must not be written through: what they lead to is outside the folder.
enum class LogLink {
    to_file,   // a symbolic link to a file (which must stay as it was)
    dangling,  // a symbolic link to a name where nothing is (which must not be made)
};

// Ends the test program with a line naming `what` when the scope is not left within `seconds`: a
// case that would hang (an open waiting on a pipe, a read of a device) fails instead of stopping
// the suite. One at a time; the bound is far above the case's real time.
class Watchdog {
public:
    explicit Watchdog(const std::string& what, unsigned seconds = 60);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// Puts such a file at a native path (whatever was there is removed first; missing folders are
// made). Throws when it cannot.
void make_odd_file(const std::string& path, OddFile kind);

}  // namespace testsupport
