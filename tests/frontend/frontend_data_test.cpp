// The front end's data in the game folder mkdata builds: the shared pictures and fonts load,
// the fonts have the sizes asked for, and the placeholder background fills the page.
#include <gtest/gtest.h>

#include <memory>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/kit2d.h"
#include "platform/kit2d/fgf.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"

namespace {

class FrontEndData : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        mount_game_folder();
        if (HasFatalFailure()) return;
        frontend_library_set(lib_);
        auto& kit = plat::kit2d();
        if (kit.page() < 0) kit.open_page();
        kit.vb_open(kit.page());
    }
    void TearDown() override {
        frontend_library_set(0);
        unmount_game_folder();
    }
};

TEST_F(FrontEndData, SharedAssetsAndExitPicturesLoad) {
    frontend_assets_load();
    for (auto& a : frontend_pictures().arrows)
        for (auto& p : a) EXPECT_EQ(p.rows, 16);
    for (auto& p : frontend_pictures().icons) EXPECT_EQ(p.columns, 173);
    EXPECT_FALSE(frontend_pictures().box.empty());
    EXPECT_GT(default_font().handle, 0);
    for (const char* name : {"exit.bmp", "srb01.bmp", "srb11.bmp", "febase.bmp"}) {
        ScreenImage im;
        res_bitmap_load(lib_, name, im);
        EXPECT_FALSE(im.empty()) << name;
    }
    screen_background_draw("febase.bmp");
    EXPECT_EQ(screen_background_image().columns, 640);
    EXPECT_EQ(screen_background_image().rows, 480);
    EXPECT_NE(plat::kit2d().read_pixel(320, 240), 0) << "the background is not black";
    frontend_assets_free();
}

TEST_F(FrontEndData, FontsHaveTheirSizes) {
    struct Case {
        const char* name;
        int min_height, max_height;
    };
    for (const Case& c : {Case{"small11.fgf", 11, 16}, Case{"cognac10.fgf", 10, 15}, Case{"crystl14.fgf", 14, 20}}) {
        ResourceEntry* e = MFSstat(lib_, c.name);
        ASSERT_NE(e, nullptr) << c.name;
        const uint8_t* data = MFSread(lib_, e);
        ASSERT_NE(data, nullptr);
        plat::FgfFont f;
        std::string error;
        ASSERT_TRUE(plat::fgf_parse(data, e->size, f, &error)) << c.name << ": " << error;
        EXPECT_GE(f.height, c.min_height) << c.name;
        EXPECT_LE(f.height, c.max_height) << c.name;
        ASSERT_NE(f.glyph('W'), nullptr);
        EXPECT_GT(f.glyph('W')->advance, 0) << c.name;
    }
}

}  // namespace
