// The HUD data mkdata builds: the two fonts in the game folder under the names the game loads,
// and the icon sheets read through the resource libraries by the texture cache.
#include <gtest/gtest.h>

#include <cstdio>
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

// The resource reads open the libraries again after they were all closed, and after a read that
// found no definitions, once the definitions are read.
TEST_F(HudData, ResourceReadsFollowTheLibrariesBeingClosedAndReopened) {
    size_t size = 0;
    ASSERT_NE(resource_file_read("zqicons1.tga", &size), nullptr);
    MFScloseall();
    EXPECT_NE(resource_file_read("zqicons1.tga", &size), nullptr) << "stale handles after closing";
    MFScloseall();
    EXPECT_FALSE(MFSinit("nosuchsetup.ini"));
    EXPECT_EQ(resource_file_read("zqicons1.tga", &size), nullptr) << "no definitions, no library";
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    EXPECT_NE(resource_file_read("zqicons1.tga", &size), nullptr) << "the failed opens were kept";
    EXPECT_GT(size, 0u);
}

TEST_F(HudData, IconSheetsAreCachedBitmapsWithTheCockpitCells) {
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
    EXPECT_EQ(at(64 + 32, 32), 0xFFFFFFFFu);
    EXPECT_EQ(at(64 + 2, 2), 0u);
    // Every cell the cockpit draws holds a white glyph on clear ground: sheet, rows r0..r1 and
    // columns c0..c1 of cells the cockpit draws (buttons, lamps, gauges,
    // the sight and the right column's craft icons).
    const int cells[][5] = {{3, 136, 148, 98, 125},  {3, 136, 148, 162, 189}, {3, 104, 116, 226, 253}, {3, 168, 180, 162, 189},
                            {3, 117, 128, 98, 125},  {3, 116, 128, 130, 157}, {3, 72, 84, 128, 160},   {3, 104, 116, 96, 128},
                            {3, 0, 32, 0, 64},       {3, 32, 64, 192, 256},   {3, 64, 96, 64, 128},    {2, 64, 128, 0, 64},
                            {2, 64, 128, 64, 128},   {4, 64, 128, 192, 256},  {4, 128, 192, 0, 64}};
    for (const auto& c : cells) {
        char name[16];
        std::snprintf(name, sizeof name, "zqicons%d.tga", c[0]);
        Bitmap* sheet = texture_load(name, kImageTga, kFormat8888);
        ASSERT_NE(sheet, nullptr) << name;
        int white = 0, other = 0;
        for (int y = c[1]; y < c[2]; ++y)
            for (int x = c[3]; x < c[4]; ++x) {
                uint32_t v;
                std::memcpy(&v, sheet->rows[static_cast<size_t>(y)] + 4 * x, 4);
                if (v == 0xFFFFFFFFu) ++white;
                else if (v != 0) ++other;
            }
        EXPECT_GT(white, 0) << name << " rows " << c[1] << " columns " << c[3];
        EXPECT_EQ(other, 0) << name << " rows " << c[1] << " columns " << c[3];
    }
    // Between the cells the sheet stays clear.
    Bitmap* s3 = texture_load("zqicons3.tga", kImageTga, kFormat8888);
    uint32_t v;
    std::memcpy(&v, s3->rows[250] + 4 * 250, 4);
    EXPECT_EQ(v, 0u);
}

}  // namespace
