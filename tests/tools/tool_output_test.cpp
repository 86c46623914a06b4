// Every tool's listing to standard output, written into a full disk (/dev/full): the tool says it
// cannot write standard output and why, and exits with a failure, never 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/support.h"

namespace {

const std::string kToolGame = testsupport::binary_dir() + "/game";

TEST(ToolOutput, AListingIntoAFullDiskFails) {
    if (!std::filesystem::exists(kToolGame + "/kvlsetup.ini")) ASSERT_EQ(testsupport::run_mkdata(kToolGame), 0);
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    testsupport::TempDir dir;
    const std::string tools = testsupport::binary_dir() + "/tools/";
    const std::string in = " -C '" + kToolGame + "' ";
    const std::string table = dir / "assets.ini", font = dir / "f.fgf";
    // A signed table to check: the sample library's own.
    ASSERT_EQ(std::system(("'" + tools + "mfs'" + in + "RESLIB1A.RES extract ASSETS.INI '" + table + "'").c_str()), 0);
    const struct {
        const char* tool;
        std::string args;
    } cases[] = {
        {"mfs", in + "RESLIB1A.RES list"},
        {"mfs", in + "RESLIB1A.RES list '*.INI'"},
        {"mfs", in + "libraries"},
        {"mfs", in + "RESLIB1A.RES find ASSETS.INI"},
        {"ptetool", in + "dump"},
        {"ptetool", in + "map vesk1"},
        {"ptetool", in + "height vesk 1000 1000"},
        {"ptetool", in + "enter vesk 100 100"},
        {"kvlsign", " --setup '" + kToolGame + "/kvlsetup.ini' --check '" + table + "'"},
        {"mkfgf", " '" + kToolGame + "/ARIALBD.TTF' 11 '" + font + "'"},
    };
    for (const auto& c : cases) {
        const std::string command = std::string(c.tool) + c.args;
        SCOPED_TRACE(command);
        const std::string said = dir / "err.txt";
        const int status = std::system(("'" + tools + c.tool + "'" + c.args + " >/dev/full 2>'" + said + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(testsupport::read_file(said), std::string(c.tool) + ": cannot write standard output: No space left on device\n");
        // The same listing into a file that takes it: exit 0, nothing said.
        const int good = std::system(("'" + tools + c.tool + "'" + c.args + " >/dev/null 2>'" + said + "'").c_str());
        EXPECT_EQ(WIFEXITED(good) ? WEXITSTATUS(good) : -1, 0);
        EXPECT_EQ(testsupport::read_file(said), "");
    }
}

}  // namespace
