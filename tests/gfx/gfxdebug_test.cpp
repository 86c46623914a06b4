#include "gfx/gfxdebug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/debugout.h"
#include "support/support.h"

namespace {

using testsupport::read_file;

// Runs a test in a fresh folder; graphics logging is off again afterwards.
class GfxDebugLogTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
    void TearDown() override { GraphicsLoggingFlag = 0; }
};

TEST_F(GfxDebugLogTest, LoggingOffReachesOnlyTheDebuggerOutput) {
    GraphicsLoggingFlag = 0;
    plat::DebugOutputCapture out;
    GfxDebugLog log;
    log.Write("plain line");
    log.WriteInt("count: ", 5);
    log.WriteFloat("ratio: ", 0.5);
    log.Fatal("boom");
    log.Close();
    EXPECT_EQ(out.text(), "--- Debug log opened ---\nplain line\n--- Debug log closed ---\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "zqgfxdebug.log"));
}

TEST_F(GfxDebugLogTest, LoggingOnWritesEveryKindOfLineToTheFile) {
    GraphicsLoggingFlag = 1;
    testsupport::write_file(dir / "zqgfxdebug.log", "old content\n");
    plat::DebugOutputCapture out;
    GfxDebugLog log;
    log.Write("first");
    log.Write2("Can't load image file: ", "ship.bmp");
    // Lines are complete on disk as soon as they are written.
    EXPECT_EQ(read_file(dir / "zqgfxdebug.log"),
              "--- Debug log opened ---\nfirst\nCan't load image file: ship.bmp\n");
    log.WriteInt("PM Stack is not empty! entries left: ", 3);
    log.WriteFloat("time: ", 1.25);
    log.Fatal("Couldn't create d3d device");
    log.Close();
    EXPECT_FALSE(log.file_open());
    EXPECT_EQ(read_file(dir / "zqgfxdebug.log"),
              "--- Debug log opened ---\n"
              "first\n"
              "Can't load image file: ship.bmp\n"
              "PM Stack is not empty! entries left: 3\n"
              "time: 1.250000\n"
              "Fatal Error!\n"
              "Couldn't create d3d device\n"
              "--- Debug log closed ---\n");
    // Integer and float lines never reach the debugger output.
    EXPECT_EQ(out.text().find("entries left"), std::string::npos);
    EXPECT_NE(out.text().find("Fatal Error!\nCouldn't create d3d device\n"), std::string::npos);
}

TEST_F(GfxDebugLogTest, LongNamesAndPercentSignsAreWrittenAsTheyAre) {
    GraphicsLoggingFlag = 1;
    GfxDebugLog log;
    const std::string name = std::string(600, 'n') + "%s%n%d.bmp";
    log.Write2("Image loaded: ", name);
    log.Write(name);
    log.WriteInt(name, -7);
    log.Close();
    const std::string text = read_file(dir / "zqgfxdebug.log");
    EXPECT_NE(text.find("Image loaded: " + name + "\n" + name + "\n" + name + "-7\n"), std::string::npos);
}

TEST_F(GfxDebugLogTest, ReopenAppliesTheLoggingFlag) {
    GraphicsLoggingFlag = 0;
    GfxDebugLog log;
    EXPECT_FALSE(log.file_open());
    GraphicsLoggingFlag = 1;
    log.Reopen();
    EXPECT_TRUE(log.file_open());
    log.Write("after start-up");
    log.Close();
    EXPECT_EQ(read_file(dir / "zqgfxdebug.log"),
              "--- Debug log opened ---\nafter start-up\n--- Debug log closed ---\n");
}

// A log that cannot be made leaves the program running without it: one line on standard error
// says so (once, however often the start-up reopens it), and lines meant for it go nowhere.
TEST_F(GfxDebugLogTest, AnUncreatableFileIsGoneWithoutWithOneLine) {
    std::filesystem::create_directory(dir / "zqgfxdebug.log");  // a folder in the file's place
    GraphicsLoggingFlag = 1;
    testing::internal::CaptureStderr();
    {
        GfxDebugLog log;
        EXPECT_FALSE(log.file_open());
        log.Write("for nobody");
        log.Reopen();
        EXPECT_FALSE(log.file_open());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "zqgfxdebug.log: a folder has its name; the program runs without it\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "zqgfxdebug.log"));
}

// Two programs started in the same folder: the second never empties the first's log (whose
// lines would then follow a run of NUL bytes), it writes the next numbered name and says so; once
// the first has closed its log, the next start takes the plain name again.
TEST_F(GfxDebugLogTest, ASecondWriterKeepsTheFirstsLogWhole) {
    GraphicsLoggingFlag = 1;
    testing::internal::CaptureStderr();
    auto first = std::make_unique<GfxDebugLog>();
    first->Write("first editor, line 1");
    GfxDebugLog second;
    EXPECT_EQ(first->open_name(), "zqgfxdebug.log");
    EXPECT_EQ(second.open_name(), "zqgfxdebug2.log");
    first->Write("first editor, line 2");
    second.Write("second editor");
    {
        GfxDebugLog third;
        EXPECT_EQ(third.open_name(), "zqgfxdebug3.log");
    }
    first->Close();
    EXPECT_EQ(read_file(dir / "zqgfxdebug.log"),
              "--- Debug log opened ---\nfirst editor, line 1\nfirst editor, line 2\n--- Debug log closed ---\n");
    EXPECT_EQ(read_file(dir / "zqgfxdebug2.log"), "--- Debug log opened ---\nsecond editor\n");
    first.reset();
    GfxDebugLog again;
    EXPECT_EQ(again.open_name(), "zqgfxdebug.log");
    again.Close();
    EXPECT_EQ(read_file(dir / "zqgfxdebug.log"), "--- Debug log opened ---\n--- Debug log closed ---\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zqgfxdebug.log: another program running in this folder writes it; this one writes "
                       "zqgfxdebug2.log\n"),
              std::string::npos)
        << err;
}

}  // namespace
