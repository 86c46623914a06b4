#include "support/support.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "kvltest.XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view rel) const { return path_ + "/" + std::string(rel); }

void write_file(const std::string& path, std::string_view content) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void write_file(const std::string& path, const std::vector<uint8_t>& content) {
    write_file(path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ScopedCwd::ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

const std::string& source_dir() {
    static const std::string dir = KVL_SOURCE_DIR;
    return dir;
}

const std::string& binary_dir() {
    static const std::string dir = KVL_BINARY_DIR;
    return dir;
}

FifoRun run_reading_fifo(const std::string& command, const std::string& fifo) {
    FifoRun r;
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + fifo);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the pipe " + fifo);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot run " + command);
    }
    // Read while the command runs; once it has ended, what it wrote is all in the pipe.
    bool ended = false;
    for (;;) {
        char block[65536];
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) {
            r.bytes.append(block, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (ended) break;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            ended = true;
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            continue;  // the last bytes
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 20);  // no writer yet, or nothing written yet
    }
    ::close(fd);
    return r;
}

namespace {

// The sample game folder made once for the whole test run (ctest's fixture e2e_game_data, named by
// E2E_GAME_TEMPLATE and marked complete with .made), copied when it was made from this project's
// data/: a copy costs a fraction of a second where mkdata under the sanitizers costs some twenty
// seconds of a processor for every suite. Returns false (mkdata then runs) without one.
bool copy_game_template(const std::string& game_dir) {
    namespace fs = std::filesystem;
    const char* made = std::getenv("E2E_GAME_TEMPLATE");
    const char* data = std::getenv("E2E_GAME_TEMPLATE_DATA");
    if (made == nullptr || data == nullptr || *made == '\0' || *data == '\0') return false;
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(data, ec);
    if (ec || from != fs::weakly_canonical(source_dir() + "/data", ec) || ec) return false;
    // Copied under the template's lock (shared): another test run does not replace the folder
    // meanwhile (tests/e2e/game_template.sh).
    const int lock = ::open((std::string(made) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) return false;
    while (::flock(lock, LOCK_SH) != 0 && errno == EINTR) {
    }
    bool copied = fs::is_regular_file(fs::path(made) / ".made", ec);
    if (copied) {
        fs::copy(made, game_dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        copied = !ec;
    }
    ::close(lock);
    if (!copied) return false;
    fs::remove(fs::path(game_dir) / ".made", ec);
    std::ofstream(game_dir + "/mkdata.out") << "copied " << made << "\n";
    return true;
}

}  // namespace

std::string as_ordinary_user(const std::function<std::string()>& work) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return "no child";
    }
    if (child == 0) {
        ::close(out[0]);
        std::string text = kCannotDropPrivileges;
        if (::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            try {
                text = work();
            } catch (const std::exception& e) {
                text = std::string("threw: ") + e.what();
            } catch (...) {
                text = "threw";
            }
        }
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(out[1], p, left);
            if (n <= 0) break;
            p += n, left -= static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return text;
}

int run_mkdata(const std::string& game_dir) {
    // The output file lies in the game folder, which mkdata makes only after the shell opens it.
    std::error_code ec;
    std::filesystem::create_directories(game_dir, ec);
    if (copy_game_template(game_dir)) return 0;
    std::string cmd = binary_dir() + "/tools/mkdata " + source_dir() + "/data " + game_dir + " > " +
                      game_dir + "/mkdata.out 2>&1";
    return std::system(cmd.c_str());
}

}  // namespace testsupport
