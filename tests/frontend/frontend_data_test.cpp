// The front end's data in the game folder mkdata builds: the shared pictures and fonts load,
// the fonts have the sizes asked for, and the placeholder background fills the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/fe_background.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/kit2d.h"
#include "platform/kit2d/fgf.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/launch_bases.h"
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
    // 12 x 12: the screens set pairs of arrows 12 pixels apart (the engineer list's up and down at
    // rows 378 and 390, the options' left and right, the new-career form's count buttons).
    for (auto& a : frontend_pictures().arrows)
        for (auto& p : a) {
            EXPECT_EQ(p.rows, 12);
            EXPECT_EQ(p.columns, 12);
        }
    // The icon bar strips: 112 wide, a head of 11 rows, 19 rows an item and a foot of 5.
    const int items[6] = {8, 8, 6, 7, 5, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(frontend_pictures().icons[i].columns, 112) << i;
        EXPECT_EQ(frontend_pictures().icons[i].rows, 11 + 19 * items[i / 2] + 5) << i;
    }
    EXPECT_FALSE(frontend_pictures().box.empty());
    EXPECT_GT(default_font().handle, 0);
    for (const char* name : {"exit.bmp", "srb01.bmp", "srb11.bmp", "febase.bmp", "locbak.bmp", "con-on.bmp", "con1.bmp", "con2.bmp"}) {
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

TEST_F(FrontEndData, EntityDefinitionsAreSignedAndNameTheSampleClasses) {
    ASSERT_EQ(entities_load("entity.ini"), 0);
    const SignedTable assets = signed_table_read(lib_, "assets.ini");
    ASSERT_EQ(assets.result, SignedTable::kOk);
    AssetManager classes;
    classes.ParseClasses(assets.text.c_str());
    auto is_class = [&](const std::string& name) {
        for (int i = 0; i < classes.Count(); ++i)
            if (classes.GetClass(i)->name == name) return true;
        return false;
    };
    ASSERT_GT(EntityTable.CasteCount(), 0);
    bool korvane_for_commander = false;
    for (int c = 0; c < EntityTable.CasteCount(); ++c)
        for (int k = 0; k < EntityTable.CareerCount(c); ++k) {
            const EntityCareer* career = EntityTable.Career(c, k);
            EXPECT_NO_THROW(career_index(career->name)) << career->name;
            EXPECT_EQ(career->races.back().name, "Common") << career->name;
            for (int r = 0; r < EntityTable.RaceCount(c, k); ++r)
                for (int t = 0; t < EntityTable.TypeCount(c, k, r); ++t) {
                    const std::string& type = *EntityTable.Type(c, k, r, t);
                    EXPECT_TRUE(is_class(type)) << type << " is no sample class";
                    if (career->name == "COMMANDER" && type == "KORVANE") korvane_for_commander = true;
                }
        }
    EXPECT_TRUE(korvane_for_commander);
    entities_free();
}

TEST_F(FrontEndData, CraftPicturesLeaveTheirNeighboursFree) {
    auto picture = [&](const char* name) {
        ScreenImage im;
        res_bitmap_load(lib_, name, im);
        EXPECT_FALSE(im.empty()) << name;
        return im;
    };
    const ScreenImage craft = picture("crabut011.bmp"), deck = picture("lx-deck1.bmp"), kinds = picture("lx-but.bmp"),
                      next = picture("ar51.bmp"), back = picture("ar41.bmp");
    // The launch page: the picture at row 15 ends above the flight status line at row 50.
    EXPECT_LT(15 + craft.rows, 50);
    // The decks page: the strip of four pictures from column 72 and its next arrow right of it end
    // left of the system list's rows (column 330), whose clicks would otherwise take the arrow's;
    // the previous arrow fits left of the strip.
    EXPECT_EQ(deck.columns, craft.columns);
    EXPECT_LE(72 + 4 * (craft.columns + 2) + next.columns, 330);
    EXPECT_LE(72 + kinds.columns, 330);
    EXPECT_LE(back.columns, 72);
}

TEST_F(FrontEndData, CareerAndRosterPicturesLoad) {
    // Every launch base and every asset class has its picture; the form's switches and the
    // roster's overlay and page images are there.
    std::vector<std::string> names = {"srb50.bmp", "srb51.bmp", "ros-on.bmp"};
    for (int page = 0; page < 9; ++page)
        for (int lit = 0; lit < 2; ++lit) names.push_back("ros" + std::to_string(page) + std::to_string(lit) + ".bmp");
    for (const LaunchBaseRow* b = launch_bases; b->launch_base; ++b) names.push_back(std::string(b->picture) + ".bmp");
    const SignedTable assets = signed_table_read(lib_, "assets.ini");
    ASSERT_EQ(assets.result, SignedTable::kOk);
    AssetManager classes;
    classes.ParseClasses(assets.text.c_str());
    for (int i = 0; i < classes.Count(); ++i) {
        const std::string& model = classes.GetClass(i)->model;
        names.push_back(model.substr(0, model.rfind('.')) + ".bmp");
    }
    for (const std::string& name : names) {
        ScreenImage im;
        res_bitmap_load(lib_, name.c_str(), im);
        EXPECT_FALSE(im.empty()) << name;
    }
}

// The medical bay's column headers ("LIFE", "FATIGUE" at row 52 over "FACTOR" at row 68, the
// rules at rows 84 and 86, from column 50 to 460) stand inside the title band's rows: its line
// must not run through them. Their panel leaves the icon bar's SCREENS tab (rows 24 to 50,
// columns 452 to 564) as the shared background draws it.
TEST_F(FrontEndData, TheMedicalHeadersStandClearOfTheTitleBandsLineAndTheScreensTab) {
    auto& kit = plat::kit2d();
    screen_background_draw("locbak.bmp");
    ASSERT_EQ(kit.rgb_of(static_cast<uint32_t>(kit.read_pixel(320, 57))), 0x70A0D0u) << "the line under the band";
    std::vector<uint32_t> tab;
    for (int y = 24; y <= 50; ++y)
        for (int x = 452; x <= 564; ++x) tab.push_back(kit.rgb_of(static_cast<uint32_t>(kit.read_pixel(x, y))));
    LoadScreenBackground("tac-med.bmp");
    int crossed = 0;
    for (int y = 40; y <= 90; ++y)
        for (int x = 50; x <= 460; ++x)
            if (kit.rgb_of(static_cast<uint32_t>(kit.read_pixel(x, y))) == 0x70A0D0u) ++crossed;
    EXPECT_EQ(crossed, 0);
    int covered = 0;
    size_t i = 0;
    for (int y = 24; y <= 50; ++y)
        for (int x = 452; x <= 564; ++x)
            if (kit.rgb_of(static_cast<uint32_t>(kit.read_pixel(x, y))) != tab[i++]) ++covered;
    EXPECT_EQ(covered, 0) << "pixels of the SCREENS tab covered by the medical page";
}

TEST_F(FrontEndData, NavigationAndTradePicturesLoad) {
    std::vector<std::string> names = {"navitron.bmp", "tra-trad.bmp", "tra-info.bmp", "iibox.bmp", "lxbut80.bmp",
                                      "lxbut81.bmp"};
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 2; ++s) names.push_back("tcbut" + std::to_string(k) + std::to_string(s) + ".bmp");
    for (const std::string& name : names) {
        ScreenImage im;
        res_bitmap_load(lib_, name.c_str(), im);
        EXPECT_FALSE(im.empty()) << name;
    }
    // The violation box holds its button (at row 150, column 180 of it).
    ScreenImage box;
    res_bitmap_load(lib_, "iibox.bmp", box);
    EXPECT_GE(box.rows, 150 + 24);
    EXPECT_GE(box.columns, 180 + 64);
    // The galaxy map scrolls in the 590 x 350 view and holds every planet of the chart.
    ScreenImage map;
    res_bitmap_load(lib_, "galaxy.bmp", map);
    EXPECT_GT(map.columns, 590);
    EXPECT_GT(map.rows, 350);
    const SignedTable chart = signed_table_read(lib_, "navchart.ini");
    ASSERT_EQ(chart.result, SignedTable::kOk);
    std::vector<StarRecord> stars;
    std::vector<PlanetRecord> planets;
    ASSERT_TRUE(navchart_ini_parse(chart.text, stars, planets, nullptr));
    ASSERT_FALSE(planets.empty());
    // The navigation computer opens its view centred on the current place (295 and 175 pixels to
    // either side): no place is so near an edge that the clamped view leaves it off centre.
    for (const PlanetRecord& p : planets) {
        EXPECT_GE(p.XLoc(), 295) << p.Name();
        EXPECT_GE(p.YLoc(), 175) << p.Name();
        EXPECT_LE(p.XLoc() + 295, map.columns) << p.Name();
        EXPECT_LE(p.YLoc() + 175, map.rows) << p.Name();
    }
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
