// The navigation computer's rules: the pick box, what a pick does, the view's clamp, the held
// arrows' speed and the display names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "frontend/fe_fixture.h"
#include "frontend/navitron.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"

namespace {

// Builds a table row for the tests. When no region is given, the file name is the place's own
// name; the region test passes another one to put a place into a region that isn't named after it.
PlanetRecord place(const std::string& name, const std::string& star, int x, int y, const std::string& region = "") {
    PlanetRecord p;
    p.name = name;
    p.star = star;
    p.xloc = static_cast<int16_t>(x);
    p.yloc = static_cast<int16_t>(y);
    p.filename = region.empty() ? name : region;
    return p;
}

// Replaces the global planet and star tables for one test. NOWHERE names a star that has no record
// in the star table, so lookups that need a system can be seen to fail. The player starts at
// ASHBY, which the pick tests rely on as the current location.
class NavitronRules : public ::testing::Test {
protected:
    void SetUp() override {
        saved_planets_ = data_tables().planets;
        saved_stars_ = data_tables().stars;
        data_tables().planets = {place("VANTA", "KESTREL", 157, 359), place("SOLACE", "KESTREL", 489, 374),
                                 place("ASHBY", "HELIOS MINOR", 350, 303), place("NOWHERE", "LOST STAR", 10, 10)};
        StarRecord kestrel, helios;
        kestrel.name = "KESTREL";
        helios.name = "HELIOS MINOR";
        data_tables().stars = {kestrel, helios};
        player_.CurrentLocation = "ASHBY";
    }
    void TearDown() override {
        // The tables are global, so without this restore the later tests would run on these four
        // planets.
        data_tables().planets = saved_planets_;
        data_tables().stars = saved_stars_;
    }
    PlayerRecord player_;
    std::vector<PlanetRecord> saved_planets_;
    std::vector<StarRecord> saved_stars_;
};

TEST(NavitronPick, TheBoxIsStrictlyWithinTenAndTheFirstInTableOrderWins) {
    const std::vector<PlanetRecord> locations = {place("A", "S", 100, 100), place("B", "S", 105, 100),
                                                 place("C", "S", 300, 200)};
    struct Case {
        int x, y, expected;
    };
    // A place is hit when both distances are under 10. At (109, 109) the boxes of A and B overlap
    // and A wins as index 0; at (110, 100) the distance to A is exactly 10 and to B 5, so the
    // answer is 1. No hit, like an empty table, gives -1.
    const Case cases[] = {
        {100, 100, 0}, {109, 109, 0}, {91, 91, 0},     // inside A's box
        {110, 100, 1}, {114, 109, 1},                  // A's edge is out, B's box still holds it
        {115, 100, -1}, {90, 100, -1}, {100, 110, -1}, // on the edges: outside
        {300, 200, 2}, {309, 191, 2}, {310, 200, -1}, {0, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(nav_pick_index(locations, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(nav_pick_index({}, 100, 100), -1);
}

// The steps share one player record and depend on their order, since what a pick does depends on
// the destination left by the pick before it.
TEST_F(NavitronRules, APickTogglesTheNavPointAndTheCurrentLocationDoesNothing) {
    EXPECT_TRUE(nav_pick_apply(player_, "VANTA"));
    EXPECT_EQ(player_.NavPoint, "VANTA");
    EXPECT_TRUE(nav_pick_apply(player_, "SOLACE"));
    EXPECT_EQ(player_.NavPoint, "SOLACE") << "another place replaces the destination";
    EXPECT_TRUE(nav_pick_apply(player_, "SOLACE"));
    EXPECT_EQ(player_.NavPoint, "") << "the same place again clears it";
    EXPECT_FALSE(nav_pick_apply(player_, "ASHBY"));
    EXPECT_EQ(player_.NavPoint, "") << "the current location is never a destination";
    EXPECT_EQ(player_.HsdNavPoint, "") << "no drive item: the hyperspace nav point stays";
}

TEST_F(NavitronRules, TheHyperspaceNavPointFollowsOnlyWithTheDriveItemAboardTheCarrier) {
    struct Case {
        int stock, craft;
        bool hsd;
    };
    for (const Case c : {Case{1, 1, true}, Case{3, 1, true}, Case{0, 1, false}, Case{1, 0, false}, Case{1, 2, false}}) {
        // A fresh record for each case matters: a second pick of VANTA on the same record would
        // clear the destination instead of setting it.
        PlayerRecord p;
        p.CurrentLocation = "ASHBY";
        // Stock slot 376 holds the drive item and craft 1 is the carrier. Any count above zero
        // will do, but craft 0 or 2 leaves the hyperspace point empty even with the item in stock.
        p.Stock[376] = static_cast<uint16_t>(c.stock);
        p.Craft = static_cast<uint16_t>(c.craft);
        EXPECT_TRUE(nav_pick_apply(p, "VANTA"));
        EXPECT_EQ(p.NavPoint, "VANTA");
        EXPECT_EQ(p.HsdNavPoint, c.hsd ? "VANTA" : "") << "stock " << c.stock << " craft " << c.craft;
    }
}

TEST_F(NavitronRules, MarineCareersCannotPick) {
    // Careers 3 and 4 are the refused ones. A refusal returns false and leaves the destination
    // untouched, while the careers on either side of them still pick.
    for (int career = 0; career <= 7; ++career) {
        PlayerRecord p;
        p.Career = static_cast<uint16_t>(career);
        const bool marine = career == 3 || career == 4;
        EXPECT_EQ(nav_pick_apply(p, "VANTA"), !marine) << career;
        EXPECT_EQ(p.NavPoint, marine ? "" : "VANTA") << career;
    }
}

TEST(NavitronClamp, TheViewStaysOnTheMapAndNeverGoesBelowZero) {
    struct Case {
        float x, y;
        int width, height;
        float ex, ey;
    };
    // The view is 590 by 350, so the furthest scroll on a 1000 by 700 map is 1000 - 590 = 410 and
    // 700 - 350 = 350. On a 300 by 200 map the same sum is negative (-290 and -150), and the
    // result must then be 0, not the negative limit.
    const Case cases[] = {
        {-5, -30, 1000, 700, 0, 0},        {500, 400, 1000, 700, 410, 350},  {410, 350, 1000, 700, 410, 350},
        {200.5f, 10, 1000, 700, 200.5f, 10}, {50, 50, 590, 350, 0, 0},       // the map exactly the view
        {50, 80, 300, 200, 0, 0},          {-10, -10, 300, 200, 0, 0},      // smaller than the view
    };
    for (const Case& c : cases) {
        NavScroll s;
        s.x = c.x;
        s.y = c.y;
        nav_clamp(s, c.width, c.height);
        EXPECT_FLOAT_EQ(s.x, c.ex) << c.x << " on " << c.width;
        EXPECT_FLOAT_EQ(s.y, c.ey) << c.y << " on " << c.height;
    }
}

TEST(NavitronArrows, AHeldArrowSpeedsUpWithTheTimeItIsHeld) {
    std::set<int> held;
    // The set is captured by reference, so assigning to it between steps changes which keys the
    // next step sees as down. The time is passed in as milliseconds, which keeps the test
    // independent of a real clock.
    auto down = [&held](int scan) { return held.count(scan) > 0; };
    NavScroll s;
    EXPECT_FALSE(nav_arrows_step(s, down, 1000));
    held = {kNavKeyRight};
    ASSERT_TRUE(nav_arrows_step(s, down, 1000));
    EXPECT_FLOAT_EQ(s.x, 1) << "1 pixel on the first pass";
    ASSERT_TRUE(nav_arrows_step(s, down, 2000));
    EXPECT_FLOAT_EQ(s.x, 4) << "3 pixels after one second";
    held = {kNavKeyLeft};  // the other arrow of the pair restarts the time
    ASSERT_TRUE(nav_arrows_step(s, down, 2500));
    EXPECT_FLOAT_EQ(s.x, 3);
    held = {kNavKeyLeft, kNavKeyDown};  // the vertical pair has its own start
    // Left has now been held for 500 ms and moves 2 pixels (3 to 1), while Down is new and moves
    // 1. The distances in this test fit 1 pixel plus 2 for each second held.
    ASSERT_TRUE(nav_arrows_step(s, down, 3000));
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.y, 1);
    held = {kNavKeyUp};
    ASSERT_TRUE(nav_arrows_step(s, down, 3500));
    EXPECT_FLOAT_EQ(s.x, 1) << "released: no move";
    EXPECT_FLOAT_EQ(s.y, 0);
    held.clear();
    // A step with no arrow down reports that nothing moved. Left was last held at 3000, so if its
    // old start time still counted at 9000, the next move would be far more than 1 pixel.
    EXPECT_FALSE(nav_arrows_step(s, down, 4000));
    held = {kNavKeyLeft};
    ASSERT_TRUE(nav_arrows_step(s, down, 9000));
    EXPECT_FLOAT_EQ(s.x, 0) << "pressed again: the time starts anew";
}

// The second argument is the text returned when no name can be built. That covers both a place
// whose star has no record (NOWHERE) and a name missing from the planet table (ATLANTIS).
TEST_F(NavitronRules, DisplayNamesJoinTheLocationAndItsStarSystem) {
    EXPECT_EQ(nav_display_name("VANTA", "x"), "VANTA/KESTREL");
    EXPECT_EQ(nav_display_name("ashby", "x"), "ASHBY/HELIOS MINOR") << "upper-cased first";
    EXPECT_EQ(nav_display_name("NOWHERE", "VANTA/KESTREL"), "VANTA/KESTREL") << "a star no system names";
    EXPECT_EQ(nav_display_name("ATLANTIS", "ASHBY/HELIOS MINOR"), "ASHBY/HELIOS MINOR");
}

// Out of a planet's own region the view still opens on where the ship is: the planet whose space
// region it is (under another name, or the space above a surface), else the star system, its
// places in the middle of the view.
TEST_F(NavitronRules, TheViewOpensOnThePlaceOfTheRegionOrItsStarSystem) {
    data_tables().planets = {place("ASHBY", "HELIOS MINOR", 350, 303), place("MIRE", "HELIOS MINOR", 450, 403),
                             place("WICK", "TALLOW", 700, 500, "KESTREL"), place("VANTA", "KESTREL", 157, 359),
                             place("BRISK", "ORRIN'S LAMP", 318, 464), place("GALE", "ORRIN'S LAMP", 918, 564)};
    data_tables().stars.clear();
    for (const char* name : {"HELIOS MINOR", "KESTREL", "TALLOW", "ORRIN'S LAMP"}) {
        StarRecord s;
        s.name = name;
        data_tables().stars.push_back(s);
    }
    // The fixture restores the planet and star tables but not the regions, so this test swaps them
    // out and back itself.
    std::vector<RegionRecord> saved;
    saved.swap(region_array());
    // The array gets its full size before a pointer to one of its elements is stored below;
    // growing it afterwards could move the records and leave that pointer dangling.
    region_array().resize(5);
    const char* const names[5][2] = {{"HELIOS MINORZ", "HELIOS MINOR"}, {"KESTRELZ", "KESTREL"},
                                     {"ORRIN'S LAMPZ", "ORRIN'S LAMP"}, {"BRISKZ", "ORRIN'S LAMP"},
                                     {"BRISK SURFACEZ", "ORRIN'S LAMP"}};
    for (size_t i = 0; i < 5; ++i) {
        region_record_clear(region_array()[i]);
        region_array()[i].name = names[i][0];
        region_array()[i].system_name = names[i][1];
    }
    region_array()[4].surface = 6;
    // Links the surface region to the space region BRISKZ, so that a player on the surface is
    // shown at the planet BRISK.
    region_array()[4].parent = &region_array()[3];
    // A location of -1 with a text means that a star system was found, and -1 with an empty text
    // that nothing was. KESTREL is both a star and the region of WICK, and the place wins. A
    // system's point is the average of its places: for HELIOS MINOR (350 + 450) / 2 = 400 and (303
    // + 403) / 2 = 353.
    struct Case {
        const char* current;
        int location;
        const char* text;
        int x, y;
    } const cases[] = {
        {"BRISK", 4, "BRISK/ORRIN'S LAMP", 318, 464},
        {"KESTREL", 2, "WICK/TALLOW", 700, 500},          // Wick's berths lie in the Kestrel region
        {"BRISK SURFACEZ", 4, "BRISK/ORRIN'S LAMP", 318, 464},
        {"HELIOS MINOR", -1, "HELIOS MINOR", 400, 353},   // the hub between Ashby and Mire
        {"orrin's lamp", -1, "ORRIN'S LAMP", 618, 514},
        {"ORRIN'S LA", -1, "", 0, 0},                     // ten letters name nothing
        {"NOWHERE", -1, "", 0, 0},
    };
    for (const Case& c : cases) {
        const NavPlace p = nav_place_find(c.current);
        EXPECT_EQ(p.location, c.location) << c.current;
        EXPECT_EQ(p.text, c.text) << c.current;
        EXPECT_EQ(p.x, c.x) << c.current;
        EXPECT_EQ(p.y, c.y) << c.current;
    }
    // The checks above are EXPECTs, which carry on after a failure, so the regions are still put
    // back. An ASSERT would return from the test before this line.
    region_array().swap(saved);
}

TEST(NavitronComputer, StateFromTheNavigationAndMainComputers) {
    struct Case {
        int navigation, main, expected;
    };
    // Navigation works from 90 up, is damaged from 15 to 89 and destroyed below 15. A main
    // computer below 15 destroys the whole even when navigation stands at 100.
    const Case cases[] = {{100, 100, kNavWorking}, {90, 100, kNavWorking}, {89, 100, kNavDamaged},
                          {15, 100, kNavDamaged},  {14, 100, kNavDestroyed}, {100, 14, kNavDestroyed},
                          {50, 0, kNavDestroyed}};
    for (const Case& c : cases) {
        PlayerRecord p;
        p.ShipSystems[2].SetCondition(c.navigation);
        p.ShipSystems[3].SetCondition(c.main);
        EXPECT_EQ(nav_computer_state(p), c.expected) << c.navigation << " / " << c.main;
    }
}

}  // namespace

// ---- Runs of the screen ----

namespace {

// Runs the whole screen on scripted input, with three places in one star system and a library that
// holds the screen's two pictures besides the shared ones.
class NavitronRun : public fetest::ScreenRun<fetest::PlayerFrontEndTest> {
protected:
    void SetUp() override {
        saved_planets_ = data_tables().planets;
        saved_stars_ = data_tables().stars;
        data_tables().planets = {place("VANTA", "KESTREL", 157, 359), place("SOLACE", "KESTREL", 489, 374),
                                 place("WICK", "KESTREL", 900, 650)};
        StarRecord kestrel;
        kestrel.name = "KESTREL";
        data_tables().stars = {kestrel};
        ScreenRun::SetUp();
        library_.reset();
        auto files = testsupport::shared_asset_files();
        files.emplace_back("navitron.bmp", testsupport::solid_bmp(640, 480, 0));
        // The size of this picture sets the scroll limits, 410 across and 350 down, and the click
        // positions in the tests are worked out from the views that result.
        files.emplace_back("galaxy.bmp", testsupport::solid_bmp(1000, 700, 0x203040));
        library_ = std::make_unique<testsupport::FolderLibrary>(files);
        frontend_library_set(library_->handle());
        ActiveScreen = kFeNavitron;
        ReturnScreen = 18;
        NavLocationText = "VANTA";
        // With every system at 100 the computer works and accepts picks; the test of a destroyed
        // computer then lowers just the main one.
        for (int i = 0; i < kShipSystemCount; ++i) player_.ShipSystems[static_cast<size_t>(i)].SetCondition(100);
    }
    void TearDown() override {
        ScreenRun::TearDown();
        data_tables().planets = saved_planets_;
        data_tables().stars = saved_stars_;
    }
    // A press held over a few passes: a pass reads the pointer more than once.
    void press(int row, int column) {
        // The row comes before the column, the reverse of the x, y order of the map. The released
        // passes before and after make the press a distinct click, and the long tail gives the
        // screen time to act on it.
        mouse(row, column, 0, 3);
        mouse(row, column, 1, 3);
        mouse(row, column, 0, 60);
    }
    std::vector<PlanetRecord> saved_planets_;
    std::vector<StarRecord> saved_stars_;
};

TEST_F(NavitronRun, AClickOnAMarkSetsTheDestinationAndTheViewIsCentredOnTheLocation) {
    // VANTA at (157, 359): the view from x 0 (held at the edge), y 184; SOLACE's mark is then at
    // row 374 - 184 + 60, column 489 + 20.
    press(374 - 184 + 60, 489 + 20);
    // Centring takes off half the view: 157 - 295 = -138 is held at 0, and 359 - 175 = 184 stands.
    // The map's corner is drawn at column 20, row 60, so the click falls at row 250, column 509.
    EXPECT_EQ(NavitronScreen(), 20) << "the script's end: the bound key back to flight";
    EXPECT_EQ(player_.NavPoint, "SOLACE");
    EXPECT_EQ(player_.Currentloc(), "VANTA") << "the location found is stored as the current one";
}

TEST_F(NavitronRun, BetweenThePlanetsOfASystemTheViewOpensOnTheSystem) {
    // In the Kestrel system's own region the current location is the system's name: the view is
    // centred on the middle of its three places, (515, 461), from x 220, y 286, where SOLACE's
    // mark stands at row 374 - 286 + 60, column 489 - 220 + 20.
    player_.CurrentLocation = "KESTREL";
    // The middle is the average of the places, not of their outer bounds: (157 + 489 + 900) / 3
    // gives 515 and (359 + 374 + 650) / 3 gives 461. Taking off 295 and 175 leaves the view's
    // corner at (220, 286).
    NavLocationText = "KESTREL";
    press(374 - 286 + 60, 489 - 220 + 20);
    EXPECT_EQ(NavitronScreen(), 20);
    EXPECT_EQ(player_.NavPoint, "SOLACE");
    EXPECT_EQ(player_.Currentloc(), "KESTREL") << "a star system is no location to store";
}

TEST_F(NavitronRun, APickOutsideEveryBoxAndAnotherScreenWordDoNothing) {
    // With the view at (0, 184) this click is map point (280, 324), well over 10 pixels from each
    // of the three places.
    press(200, 300);
    EXPECT_EQ(NavitronScreen(), 20);
    EXPECT_EQ(player_.NavPoint, "");
    ActiveScreen = 9;
    EXPECT_EQ(NavitronScreen(), 0) << "started only as screen 8";
}

TEST_F(NavitronRun, ADestroyedComputerLeavesOnAnyClick) {
    player_.ShipSystems[3].SetCondition(10);
    // The click is on SOLACE's mark, where a working computer would set the destination, so an
    // empty one shows that the click was used for leaving.
    press(374 - 184 + 60, 489 + 20);
    EXPECT_EQ(NavitronScreen(), 18) << "on to the return screen";
    EXPECT_EQ(ActiveScreen, 18);
    EXPECT_EQ(player_.NavPoint, "") << "nothing picked";
}

TEST_F(NavitronRun, AltQGoesOnToTheReturnScreen) {
    // Alt+Q is also the bound exit command, which the event loop reads first: on this screen
    // Alt+Q still goes back, and only another key bound to exit asks the question (98).
    const auto scripted = frontend_input().next_command;
    // The replaced reader reports command 11, the exit, for as long as a key is waiting, and
    // otherwise passes on to the script. The scripted reader is copied first because the new one
    // still calls it.
    bool exit_bound = true;
    frontend_input().next_command = [&] { return exit_bound && key_waiting() ? 11 : scripted(); };
    // The letter under Alt, and the window's form of a key pressed under Alt (Alt already up).
    struct Case {
        int key, alt;
        bool bound;
        int expected;
    };
    // Q must lead back whether it comes as a letter with the Alt flag or as 256 plus its scan code
    // with the flag clear, and whether or not exit is bound. X under the same binding gives 98 and
    // leaves the active screen as it was.
    for (const Case c : {Case{'q', 8, true, 18}, Case{256 + 0x10, 0, true, 18}, Case{256 + 0x10, 8, true, 18},
                         Case{256 + 0x10, 0, false, 18}, Case{'x', 8, true, 98}}) {
        mouse(100, 100, 0, 20);
        plat::kit2d().push_key(c.key);
        AltFlag = c.alt;
        exit_bound = c.bound;
        ActiveScreen = kFeNavitron;
        EXPECT_EQ(NavitronScreen(), c.expected) << c.key;
        EXPECT_EQ(ActiveScreen, c.expected == 98 ? kFeNavitron : 18) << c.key;
        AltFlag = 0;
        // Unread pointer passes or keys would otherwise carry over into the next case and could
        // end its run early.
        script_.clear();
        plat::kit2d().clear_keys();
    }
}

}  // namespace
