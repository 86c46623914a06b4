/*
 * Makes filesystem entries that are awkward to read, and bounds a scope's running time with
 * SIGALRM. The guard copies its label into a static buffer before arming the alarm, because the
 * handler can reach only static data; it prints that label and exits with status 3.
 */
#include "support/odd_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/support.h"

namespace testsupport {

namespace {
char g_watched[512];

// Runs inside a signal handler, hence raw write and _exit instead of streams and exit.
void watchdog_fired(int) {
    static const char head[] = "\nWATCHDOG: did not return in time: ";
    [[maybe_unused]] ssize_t n = ::write(2, head, sizeof head - 1);
    n = ::write(2, g_watched, std::strlen(g_watched));
    n = ::write(2, "\n", 1);
    ::_exit(3);
}
}  // namespace

Watchdog::Watchdog(const std::string& what, unsigned seconds) {
    const size_t n = std::min(what.size(), sizeof g_watched - 1);
    std::memcpy(g_watched, what.data(), n);
    g_watched[n] = 0;
    struct sigaction action {};
    action.sa_handler = watchdog_fired;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(seconds);
}

Watchdog::~Watchdog() { ::alarm(0); }

void make_odd_file(const std::string& path, OddFile kind) {
    namespace fs = std::filesystem;
    // Takes a whole directory tree if one is there, but removes a symbolic link without touching
    // its target.
    fs::remove_all(path);
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
    bool made = false;
    switch (kind) {
        case OddFile::pipe: made = ::mkfifo(path.c_str(), 0644) == 0; break;
        case OddFile::device_link: made = ::symlink("/dev/zero", path.c_str()) == 0; break;
        case OddFile::sparse:
            write_file(path, "");
            // 5 << 29 is 2684354560, too big for a 32-bit int, hence the ll.
            made = ::truncate(path.c_str(), 5ll << 29) == 0;
            break;
    }
    if (!made) throw std::runtime_error("cannot make the odd file " + path);
}

}  // namespace testsupport
