// Where mkdata writes: never into the data folder itself (a folder inside it will do), and never a
// file it could not write whole: a disk that fills stops it with the file's name and exit status 1,
// and the file of that name stays as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

struct MkdataRun {
    int status = -1;
    std::string said;  // standard output and error
};

// Runs mkdata with its output in the file said. With a limit, no file it (or a program it runs)
// writes may grow past that many bytes, as on a disk that fills: a write past it fails with "File
// too large" (the signal that would end the program is ignored).
MkdataRun run_mkdata_tool(const std::string& data, const std::string& game, const std::string& said,
                          rlim_t limit = RLIM_INFINITY) {
    const std::string tool = testsupport::binary_dir() + "/tools/mkdata";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
        const rlimit lim{limit, limit};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(126);
        ::execl(tool.c_str(), "mkdata", data.c_str(), game.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    MkdataRun r;
    int st = 0;
    if (pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    r.said = read_file(said);
    return r;
}

// Every file under a folder (relative name -> bytes).
std::map<std::string, std::string> files_under(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
    return files;
}

// The last line mkdata said.
std::string last_line(const std::string& said) {
    const size_t from = said.size() < 2 ? std::string::npos : said.rfind('\n', said.size() - 2);
    return from == std::string::npos ? said : said.substr(from + 1);
}

// A "disk" that takes files of at most 4 KB: the sample data's first file is larger.
constexpr rlim_t kSmallDisk = 4096;

TEST(MkdataWrites, TheDataFolderItselfIsRefusedAsTheGameFolder) {
    TempDir dir;
    testsupport::write_file(dir / "data/lang/english.txt", "a source");
    fs::create_directory_symlink(dir / "data", dir / "link");
    const auto before = files_under(dir / "data");
    for (const std::string& game : {dir / "data", dir / "data/", dir / "data/lang/..", dir / "link"}) {
        SCOPED_TRACE(game);
        const MkdataRun r = run_mkdata_tool(dir / "data", game, dir / "said.txt");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.said, "mkdata: " + game + " is the data folder itself; name another game folder\n");
        EXPECT_EQ(files_under(dir / "data"), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 1);
    }
    // A folder inside the data folder is another folder: mkdata builds there (the project's data
    // copied; the small disk ends it at its first file).
    const std::string data = dir / "copy";
    fs::copy(testsupport::source_dir() + "/data", data, fs::copy_options::recursive);
    const MkdataRun inside = run_mkdata_tool(data, data + "/game", dir / "said.txt", kSmallDisk);
    EXPECT_EQ(inside.status, 1) << inside.said;
    EXPECT_EQ(last_line(inside.said).rfind("mkdata: cannot write " + data + "/game/", 0), 0u) << inside.said;
    EXPECT_TRUE(fs::is_directory(data + "/game/SHOTS"));
}

// A game folder that is a symbolic link to nothing is named as one, exit status 2, and nothing is
// made where it leads.
TEST(MkdataWrites, AGameFolderThatIsALinkToNothingIsNamed) {
    TempDir dir;
    testsupport::write_file(dir / "data/lang/english.txt", "a source");
    fs::create_directory_symlink(dir / "gone/game", dir / "game");
    const MkdataRun r = run_mkdata_tool(dir / "data", dir / "game", dir / "said.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.said, "mkdata: " + (dir / "game") +
                          " is a symbolic link that leads to no folder; make its folder or name another game folder\n");
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

// A file that cannot be written whole (here past the size a process may write, as on a disk that
// fills) stops mkdata with the file's name, the reason and exit status 1. The earlier file of that
// name stays as it was, and nothing is left half-written beside it.
TEST(MkdataWrites, AFileThatCannotBeWrittenWholeStopsItNamed) {
    TempDir dir;
    const std::string data = testsupport::source_dir() + "/data", game = dir / "game";
    const MkdataRun first = run_mkdata_tool(data, game, dir / "said.txt", kSmallDisk);
    EXPECT_EQ(first.status, 1) << first.said;
    const std::string said = last_line(first.said), named = "mkdata: cannot write " + game + "/",
                      why = ": it could not be written whole (File too large)\n";
    ASSERT_EQ(said.rfind(named, 0), 0u) << first.said;
    ASSERT_GT(said.size(), named.size() + why.size());
    EXPECT_EQ(said.substr(said.size() - why.size()), why);
    const std::string file = said.substr(named.size(), said.size() - named.size() - why.size());
    EXPECT_EQ(files_under(game).count(file), 0u);

    testsupport::write_file(game + "/" + file, "an earlier file");
    const MkdataRun again = run_mkdata_tool(data, game, dir / "said.txt", kSmallDisk);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(last_line(again.said), said);
    EXPECT_EQ(read_file(game + "/" + file), "an earlier file");
    for (const auto& [name, bytes] : files_under(game)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find(".new"), std::string::npos);
        EXPECT_EQ(name.find(".tmp"), std::string::npos);
        EXPECT_LE(bytes.size(), kSmallDisk);
    }
}

}  // namespace
