// Every tool's listing to standard output, written into a full disk (/dev/full): the tool says it
// cannot write standard output and why, and exits with a failure, never 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/support.h"

namespace {

// Both tests that need the sample game share this folder, which stays in the build tree between
// runs. Each of them first makes sure that it is filled, so either can run alone or first.
const std::string kToolGame = testsupport::binary_dir() + "/game";

TEST(ToolOutput, AListingIntoAFullDiskFails) {
    // mkdata runs only when kvlsetup.ini is absent. A folder that already has the file is taken as
    // it is, even if the data sources have changed since.
    if (!std::filesystem::exists(kToolGame + "/kvlsetup.ini")) ASSERT_EQ(testsupport::run_mkdata(kToolGame), 0);
    // Without the device, the shell's redirection would either fail before the tool starts or
    // create an ordinary file that takes the listing, and the cases below would then test
    // something else.
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    testsupport::TempDir dir;
    const std::string tools = testsupport::binary_dir() + "/tools/";
    // The spaces at both ends let the string stand between a tool's name and its arguments: "mfs"
    // + in + "libraries" becomes mfs -C '<game>' libraries.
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
        // This short form is for the failure trace only; the commands that run add the tool's
        // folder and the redirections.
        const std::string command = std::string(c.tool) + c.args;
        SCOPED_TRACE(command);
        const std::string said = dir / "err.txt";
        // Standard error goes to a file of its own, so the message can still be written and read
        // back while standard output refuses every byte.
        const int status = std::system(("'" + tools + c.tool + "'" + c.args + " >/dev/full 2>'" + said + "'").c_str());
        // std::system returns a wait status, not an exit code, and WEXITSTATUS means something
        // only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status));
        // Exactly 1 is asked, because a shell that cannot find the tool also exits with a failure,
        // 127.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(testsupport::read_file(said), std::string(c.tool) + ": cannot write standard output: No space left on device\n");
        // The same listing into a file that takes it: exit 0, nothing said.
        const int good = std::system(("'" + tools + c.tool + "'" + c.args + " >/dev/null 2>'" + said + "'").c_str());
        // An abnormal end is turned into -1, which can never equal 0.
        EXPECT_EQ(WIFEXITED(good) ? WEXITSTATUS(good) : -1, 0);
        // The second run's redirection empties err.txt first, so the message of the full-disk run
        // cannot be left in it.
        EXPECT_EQ(testsupport::read_file(said), "");
    }
}

// A decode into a full disk names the output and the system's reason, exit status 1.
TEST(ToolOutput, ADecodeIntoAFullDiskSaysWhy) {
    if (!std::filesystem::exists(kToolGame + "/kvlsetup.ini")) {
        ASSERT_EQ(testsupport::run_mkdata(kToolGame), 0);
    }
    testsupport::TempDir dir;
    const std::string said = dir / "err.txt";
    // The output name "-" stands for standard output here, and the expected message repeats it as
    // given: "write to - failed".
    const std::string command = "'" + testsupport::binary_dir() + "/tools/mp3dec' '" + kToolGame +
                                "/soundfx/music/kvl_theme.mp3' - >/dev/full 2>'" + said + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testsupport::read_file(said), "mp3dec: write to - failed: it could not be written whole (No space left on device)\n");
}

// Each tool given a symbolic link that leads to no file says so, with the link's name, and fails;
// nothing is written.
TEST(ToolOutput, EachToolNamesALinkToNothing) {
    testsupport::TempDir dir;
    const std::string tools = testsupport::binary_dir() + "/tools/";
    const std::string link = dir / "link";
    // This folder holds nothing but a kvlsetup.ini that leads nowhere, so mfs and ptetool must
    // stop at the setup file. The sample game is not needed.
    ASSERT_TRUE(std::filesystem::create_directory(dir / "game"));
    // A symbolic link can be made without its target; "gone" and "gone.ini" are never created.
    std::filesystem::create_symlink(dir / "gone", link);
    std::filesystem::create_symlink(dir / "gone.ini", dir / "game/kvlsetup.ini");
    const std::string reason = "it is a symbolic link that leads to no file";
    // The text is compared whole, so the number and order of lines count: mp3dec gives the reason
    // twice, first after the bare link name and then in its own message. The status differs too, 2
    // for the tools that fail on the setup file and 1 for the others.
    const struct {
        std::string command, said;
        int status;
    } cases[] = {
        {"kvlsign --check '" + link + "'", "kvlsign: cannot read " + link + ": " + reason + "\n", 1},
        {"kvlsign '" + link + "'", "kvlsign: cannot read " + link + ": " + reason + "\n", 1},
        {"mkfgf '" + link + "' 11 '" + (dir / "out.fgf") + "'", "mkfgf: cannot read font " + link + ": " + reason + "\n", 1},
        {"mp3dec '" + link + "' '" + (dir / "out.wav") + "'",
         link + ": " + reason + "\nmp3dec: cannot open " + link + ": " + reason + "\n", 1},
        {"mfs -C '" + (dir / "game") + "' libraries", "mfs: Could not open kvlsetup.ini: " + reason + "\n", 2},
        {"ptetool -C '" + (dir / "game") + "' dump", "ptetool: Could not open kvlsetup.ini: " + reason + "\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string said = dir / "err.txt";
        const int status = std::system((tools + c.command + " >/dev/null 2>'" + said + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(testsupport::read_file(said), c.said);
    }
    // Checked after all the cases, so an output file left by any of the runs would show.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fgf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}

}  // namespace
