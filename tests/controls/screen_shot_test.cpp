// The screen-shot key's saving in a game folder: a missing SHOTS folder is created, names are
// taken in turn, and a picture that cannot be saved is named on standard error.
#include "controls/screen_shot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hud/hud_fixture.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

class ScreenShotTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        cwd_ = std::make_unique<testsupport::ScopedCwd>(dir_.path());
        ShotNumber = 0;
    }
    void TearDown() override {
        cwd_.reset();
        ShotNumber = 0;
        HudTest::TearDown();
    }
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ScopedCwd> cwd_;
};

TEST_F(ScreenShotTest, AFreshFolderGetsShotsAndTheFirstFreeName) {
    ASSERT_FALSE(fs::exists("SHOTS"));
    ASSERT_TRUE(screen_shot_take());
    EXPECT_TRUE(fs::is_directory("SHOTS"));
    ASSERT_TRUE(fs::is_regular_file("SHOTS/PHOTO000.TGA"));
    // A 640 x 480 picture of 24 or 32 bits after the 18-byte header.
    const auto size = fs::file_size("SHOTS/PHOTO000.TGA");
    EXPECT_TRUE(size == 18 + 640 * 480 * 3 || size == 18 + 640 * 480 * 4) << size;
    ASSERT_TRUE(screen_shot_take());
    EXPECT_TRUE(fs::is_regular_file("SHOTS/PHOTO001.TGA")) << "the taken name is passed over";
    EXPECT_EQ(std::distance(fs::directory_iterator("SHOTS"), fs::directory_iterator{}), 2);
}

TEST_F(ScreenShotTest, APictureThatCannotBeSavedIsNamedOnStandardError) {
    // A file in the folder's place: the folder cannot be made.
    std::ofstream("SHOTS") << "not a folder";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(screen_shot_take());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Screen shot folder .\\SHOTS could not be created"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file("SHOTS")) << "the file is left alone";
    // The folder is there but nothing draws: the picture cannot be written.
    fs::remove("SHOTS");
    hud_host_set(nullptr, 640, 480);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(screen_shot_take());
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Screen shot .\\SHOTS\\PHOTO000.TGA could not be written"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("SHOTS/PHOTO000.TGA"));
}

}  // namespace
