// The HUD data mkdata builds: the two fonts in the game folder under the names the game loads,
// and the icon sheets read through the resource libraries by the texture cache.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "hud/animate.h"
#include "hud/g2d.h"
#include "platform/font.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"

namespace {

class HudData : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        ASSERT_EQ(status_, 0) << mkdata_output();
        cwd_ = std::make_unique<testsupport::ScopedCwd>(dir_->path());
        ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    }
    void TearDown() override {
        texture_cache_free();
        MFScloseall();
        cwd_.reset();
    }
    std::unique_ptr<testsupport::ScopedCwd> cwd_;
};

TEST_F(HudData, FontsLoadUnderTheNamesTheGameAsksFor) {
    for (const char* name : {"MICROGBE.TTF", "microgbe.ttf", "ARIALBD.TTF"}) {
        std::string error;
        auto font = plat::Font::load(name, 18, &error);
        ASSERT_NE(font, nullptr) << name << ": " << error;
        EXPECT_GT(font->measure("SHIELDS").width, 40) << name;
    }
}

TEST_F(HudData, IconSheetsAreCachedBitmapsOfSixtyFourPixelCells) {
    for (const char* name : {"zqicons1.tga", "zqicons2.tga", "zqicons3.tga", "zqicons4.tga", "zqicons5.tga"}) {
        Bitmap* b = texture_load(name, kImageTga, kFormat8888);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->width, 256);
        EXPECT_EQ(b->height, 256);
        EXPECT_EQ(b->flags & kBitmap8888, kBitmap8888);
    }
    // zqicons1 cell 1 is a disc: solid in its centre, clear in its corner.
    Bitmap* b = texture_load("zqicons1.tga", kImageTga, kFormat8888);
    const auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, b->rows[y] + 4 * x, 4);
        return v;
    };
    EXPECT_EQ(at(64 + 32, 32), 0xFF60E080u);
    EXPECT_EQ(at(64 + 2, 2), 0u);
}

}  // namespace
