// The shared screen background, its wipe and restore, the condition line, the hover highlight
// and the player's vehicle and location queries.
#include "fe_fixture.h"

#include <set>

#include "frontend/fe_background.h"
#include "frontend/frontend.h"
#include "player/datatables.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "core/game_exit.h"
#include "core/random.h"
#include "support/gamefix.h"

namespace {

// Each test draws on the kit's page, then reads single pixels back with rgb_at to see what the
// background code did. The wipe tests hook WipePassObserver and record which rows or columns are
// lit after each pass, for comparison with the sets from expected_passes. Other tests set fields
// of player_ or the gamer pointer and check what the queries and the condition line make of them.
// The observer, the remembered hover rectangle and ScreenBackground are globals that outlive a
// test, so TearDown resets them before the base fixture's own teardown.
class BackgroundTest : public fetest::PlayerFrontEndTest {
protected:
    void TearDown() override {
        // The observers capture locals of the test body by reference, so none may stay installed
        // once that body has returned.
        WipePassObserver = nullptr;
        hover_highlight_forget();
        FreeImage(ScreenBackground);
        PlayerFrontEndTest::TearDown();
    }
    // Any pixel of the condition line's strip in its level 1 green.
    static bool green_condition() {
        // rgb_at takes the column first, then the row. The match is exact, so background pixels
        // count only if they have this very green.
        for (int x = 320; x < 620; ++x)
            for (int y = 450; y < 465; ++y)
                if (rgb_at(x, y) == 0x00AA00) return true;
        return false;
    }
    // An image whose pixel (row r, column c) is colour(r, c); never black.
    static ScreenImage pattern(int rows, int columns) {
        auto& kit = plat::kit2d();
        ScreenImage im;
        image_create(im, nullptr, rows, columns);
        // The buffer in use is remembered and opened again at the end, so building a pattern
        // leaves the caller's page as it was.
        const int keep = kit.vb_active();
        const int vb = kit.vb_alloc(columns, rows);
        kit.vb_open(vb);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // The constant blue of 200 keeps every pixel apart from an erased page, which lets
                // the tests read "not 0" as "drawn". It also keeps the pattern apart from the
                // condition line's colours, which have no blue.
                kit.set_colour(kit.colour_from_rgb(10 + r, 20 + c, 200));
                kit.put_pixel(c, r);
            }
        // The grab reads the open buffer, so it has to come before the buffer is freed.
        GrabScreenRect(im, 0, 0, rows, columns, 0);
        kit.vb_free(vb);
        kit.vb_open(keep);
        return im;
    }};

// The rows or columns drawn after each pass: pass i adds i, i + step, i + 2 step, ...
std::vector<std::set<int>> expected_passes(int lines, int step) {
    std::vector<std::set<int>> out;
    std::set<int> drawn;
    for (int pass = 0; pass < step; ++pass) {
        // The set is never cleared between passes, so each entry holds all lines so far. With 10
        // lines and step 4 the passes add {0,4,8}, {1,5,9}, {2,6} and {3,7}, and the last entry is
        // complete.
        for (int l = pass; l < lines; l += step) drawn.insert(l);
        out.push_back(drawn);
    }
    return out;
}

TEST_F(BackgroundTest, WipeDrawsInterlacedPassesByRowsOrColumns) {
    struct Case {
        int rows, columns, step;
    };
    // A negative step wipes by rows, a positive one by columns, and its size is the number of
    // passes. With 9 rows and step -7, pass 0 draws rows 0 and 7, pass 1 rows 1 and 8, and the
    // other five one row each; step 1 draws everything at once.
    for (const Case& c : {Case{10, 4, -4}, Case{9, 3, -7}, Case{4, 12, 5}, Case{3, 7, 1}}) {
        plat::kit2d().erase();
        const ScreenImage im = pattern(c.rows, c.columns);
        std::vector<std::set<int>> passes;
        const bool by_rows = c.step < 0;
        // Called after each pass while the wipe is still running, so it sees the half-drawn page.
        // One lit pixel is enough to count its row or column.
        WipePassObserver = [&](int) {
            std::set<int> drawn;
            for (int r = 0; r < c.rows; ++r)
                for (int col = 0; col < c.columns; ++col)
                    if (rgb_at(100 + col, 50 + r) != 0) drawn.insert(by_rows ? r : col);
            passes.push_back(drawn);
        };
        ScreenWipe(im, 50, 100, false, c.step, false);
        EXPECT_EQ(passes, expected_passes(by_rows ? c.rows : c.columns, std::abs(c.step)))
            << c.rows << "x" << c.columns << " step " << c.step;
        // The last corner is compared through rgb_of, so any rounding by the display's colour
        // depth applies to both sides.
        EXPECT_EQ(rgb_at(100 + c.columns - 1, 50 + c.rows - 1),
                  plat::kit2d().rgb_of(plat::kit2d().colour_from_rgb(10 + c.rows - 1, 20 + c.columns - 1, 200)));
    }
}

TEST_F(BackgroundTest, RestoreWipesByRowsOnlyForWideOrTallRegions) {
    ScreenBackground = pattern(300, 500);
    struct Case {
        int rows, columns;
        bool by_rows;
    };
    // The cases sit on both sides of the limits: more than 400 columns or more than 250 rows wipes
    // by rows, while exactly 400 or 250 still wipes by columns. The step is 5 either way.
    for (const Case& c : {Case{10, 401, true}, Case{251, 20, true}, Case{10, 400, false}, Case{250, 12, false}}) {
        plat::kit2d().erase();
        std::vector<std::set<int>> passes;
        WipePassObserver = [&](int) {
            std::set<int> drawn;
            for (int r = 0; r < c.rows; ++r)
                for (int col = 0; col < c.columns; ++col)
                    if (rgb_at(col, r) != 0) drawn.insert(c.by_rows ? r : col);
            passes.push_back(drawn);
        };
        background_restore(0, 0, c.rows, c.columns);
        EXPECT_EQ(passes, expected_passes(c.by_rows ? c.rows : c.columns, 5)) << c.rows << "x" << c.columns;
    }
}

TEST_F(BackgroundTest, BackgroundSetKeysTheOverlayAndWipesWithARandomStep) {
    const auto files = fetest::shared_asset_files();
    for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
        // The same seed is set twice: once to predict the step, 4 to 7, and once so that
        // background_set draws the same number. This holds only while the step is the first random
        // number background_set takes.
        kvl::srand(seed);
        const int step = 4 + kvl::rand() % 4;
        kvl::srand(seed);
        int passes = 0;
        WipePassObserver = [&](int) { ++passes; };
        plat::kit2d().erase();
        background_set("locbak.bmp", "panel.bmp");
        EXPECT_EQ(passes, step) << "seed " << seed;
    }
    EXPECT_EQ(ScreenBackground.columns, 640);
    EXPECT_EQ(rgb_at(20, 20), 0x182838u) << "the picture where the overlay is black";
    EXPECT_EQ(rgb_at(300, 250), 0x0C1620u) << "the overlay over it";
    EXPECT_THROW(background_set("nothere.bmp", nullptr), GameExit);
}

TEST_F(BackgroundTest, ConditionLineShowsTheLevelInItsColour) {
    struct Case {
        int16_t level;
        uint32_t colour;  // 0: nothing drawn
        const char* name;
    };
    ScreenBackground = pattern(480, 640);  // restores put this back under the line
    // Clock 0 is what makes the line end in 01/01/3000 00:00, the text measured below.
    player_.GameClock = 0;
    // Levels 3 and 4 share one red, so only the logged name and the text's width tell them apart.
    // Levels 0 and 5 lie just outside the range that draws.
    for (const Case& c : {Case{0, 0, ""}, Case{1, 0x00AA00, "GREEN"}, Case{2, 0xFFFF00, "YELLOW"},
                          Case{3, 0xAA0000, "RED"}, Case{4, 0xAA0000, "EVACUATE"}, Case{5, 0, ""}}) {
        plat::kit2d().erase();
        player_.ShipCondition = c.level;
        testsupport::CapturedLog log(2);
        ShowCondition(450, 470);
        // At log level 2 the game log names the level the line is drawn with.
        EXPECT_EQ(log.text(), c.colour ? std::string("condition line: ") + c.name + "\n" : std::string()) << c.level;
        int first = -1, last = -1;
        bool other = false;
        // The scan starts 20 columns left of the strip, so text running out of it would be
        // measured too.
        for (int x = 300; x < 640; ++x)
            for (int y = 450; y < 465; ++y) {
                const uint32_t p = rgb_at(x, y);
                if (c.colour && p == c.colour) {
                    if (first < 0) first = x;
                    last = x;
                } else if (!c.colour && p != 0) {
                    other = true;
                }
            }
        // The background is nowhere black, so a strip that stays black shows that the restore was
        // skipped along with the text.
        if (!c.colour) {
            EXPECT_FALSE(other) << "level " << c.level << " leaves the screen unchanged";
            continue;
        }
        const std::string text = std::string("CONDITION: ") + c.name + "  01/01/3000 00:00";
        EXPECT_EQ(condition_level_name(c.level), std::string(c.name));
        ASSERT_GE(first, 0) << "level " << c.level;
        EXPECT_NEAR(last - first + 1, text_width(text) - 1, 1) << text;
        EXPECT_NEAR((first + last) / 2, 470, 2) << "centred";
        EXPECT_NE(rgb_at(330, 452), 0u) << "the strip from column 320 is restored from the background";
    }
}

TEST_F(BackgroundTest, ConditionLineOnlyAboardTheCapitalShipAndNotDocked) {
    struct Case {
        uint16_t screen;
        int32_t kind;
        const char* docked;
        bool shown;
    };
    // The first eight rows vary only the screen, and 9, 18 and 19 show the line. The last three
    // keep screen 18 and break one other condition each: a vehicle kind other than 0, or a dock
    // name.
    const Case cases[] = {
        {18, 0, "", true},  {9, 0, "", true},   {19, 0, "", true},  {7, 0, "", false},
        {8, 0, "", false},  {10, 0, "", false}, {11, 0, "", false}, {17, 0, "", false},
        {18, 1, "", false}, {18, 3, "", false}, {18, 0, "ASHBY DOCK", false},
    };
    player_.ShipCondition = 1;
    for (const Case& c : cases) {
        ActiveScreen = c.screen;
        player_.PlayerCraftGroup = c.kind;
        player_.DockLocation = c.docked;
        // The page is not erased first. Screen 7 follows a case that showed the line, so loading
        // the background must itself remove the old text.
        LoadScreenBackground(nullptr);
        EXPECT_EQ(green_condition(), c.shown) << "screen " << c.screen << " kind " << c.kind << " docked '" << c.docked << "'";
        // The event loop's redraw after a time step follows the same rule.
        plat::kit2d().erase();
        // The page has just been erased, so green found now can come only from this call.
        condition_line_refresh();
        EXPECT_EQ(green_condition(), c.shown) << "refresh: screen " << c.screen;
    }
}

TEST_F(BackgroundTest, BrightenPixelsAtBothDepths) {
    // 24 bits: each byte x 1.5, clipped at 255.
    std::vector<uint8_t> p24 = {0, 1, 100, 170, 171, 255};
    // Fractions are dropped: 1 becomes 1.5 and is stored as 1, 170 gives exactly 255, and 171
    // gives 256 and is clipped.
    brighten_pixels(p24.data(), p24.size(), 3);
    EXPECT_EQ(p24, (std::vector<uint8_t>{0, 1, 150, 255, 255, 255}));
    // 16 bits: 5-6-5; red and blue 5-bit, green by its upper 5 bits; the lowest green bit 0.
    struct Case {
        unsigned r, g6, b;
        unsigned r_out, g6_out, b_out;
    };
    for (const Case& c : {Case{20, 40, 10, 30, 60, 15}, Case{31, 63, 31, 31, 62, 31}, Case{0, 1, 0, 0, 0, 0},
                          Case{21, 43, 3, 31, 62, 4}}) {
        // The pixel is stored low byte first. For 20,40,10 the value is 0xA50A, bytes 0A A5, and
        // the expected 30,60,15 is 0xF78F. For green 43 the upper five bits are 21, which becomes
        // 31 and reads back as 62.
        const unsigned v = c.r << 11 | c.g6 << 5 | c.b;
        uint8_t px[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        brighten_pixels(px, 2, 2);
        const unsigned out = px[0] | px[1] << 8;
        EXPECT_EQ(out >> 11, c.r_out) << c.r << "," << c.g6 << "," << c.b;
        EXPECT_EQ(out >> 5 & 63, c.g6_out) << c.r << "," << c.g6 << "," << c.b;
        EXPECT_EQ(out & 31, c.b_out) << c.r << "," << c.g6 << "," << c.b;
    }
}

TEST_F(BackgroundTest, HoverHighlightBrightensOneRectangleAndRestoresTheLast) {
    auto& kit = plat::kit2d();
    kit.set_colour(kit.colour_from_rgb(100, 60, 20));
    kit.fill_page();
    // The copy is taken before anything is highlighted, because restoring a rectangle takes its
    // pixels from here.
    GrabScreenRect(ScreenBackground, 0, 0, 480, 640, 0);
    auto spot = [](int top, int left, int bottom, int right, int value) {
        HotSpot s;
        s.top = top, s.left = left, s.bottom = bottom, s.right = right, s.value = value, s.event = 1;
        return s;
    };
    // The fill colour 100,60,20 and the same times 1.5: 150,90,30.
    const uint32_t plain = 0x643C14, lit = 0x965A1E;
    hover_highlight(spot(10, 10, 20, 30, 1));
    EXPECT_EQ(rgb_at(10, 10), lit);
    // Right and bottom belong to the rectangle: column 30 of row 20 is lit, column 31 is not.
    EXPECT_EQ(rgb_at(30, 20), lit);
    EXPECT_EQ(rgb_at(31, 20), plain);
    hover_highlight(spot(10, 10, 20, 30, 1));
    EXPECT_EQ(rgb_at(15, 15), lit) << "the same hot spot again: not brightened twice";
    hover_highlight(spot(100, 100, 110, 120, 2));
    EXPECT_EQ(rgb_at(15, 15), plain) << "the previous one restored";
    EXPECT_EQ(rgb_at(105, 105), lit);
    // Row 480 and column 650 are past the last row 479 and column 639. The whole call is dropped
    // rather than clipped, so the earlier highlight stays lit as well.
    hover_highlight(spot(470, 600, 480, 650, 3));
    EXPECT_EQ(rgb_at(105, 105), lit) << "a rectangle outside the page is ignored";
    EXPECT_EQ(rgb_at(610, 475), plain);
    HotSpot pass = spot(0, 0, 0, 0, 0);
    pass.event = 0;
    hover_highlight(pass);
    EXPECT_EQ(rgb_at(105, 105), plain) << "an every-pass call restores and forgets";
    hover_highlight(spot(100, 100, 110, 120, 2));
    // Forgetting draws nothing; it only drops the remembered rectangle, so the next highlight has
    // nothing to put back and both stay lit.
    hover_highlight_forget();
    hover_highlight(spot(10, 10, 20, 30, 1));
    EXPECT_EQ(rgb_at(105, 105), lit) << "forgotten: not restored";
    EXPECT_EQ(rgb_at(15, 15), lit);

    // 16-bit pixels.
    kit.set_display_bits(16);
    // The rectangle remembered from the 24-bit part must not be restored onto the new page, and
    // the background is grabbed again below so that it matches the new depth.
    hover_highlight_forget();
    kit.set_colour(kit.colour_from_rgb(80, 80, 80));
    kit.fill_page();
    GrabScreenRect(ScreenBackground, 0, 0, 480, 640, 0);
    const uint32_t before = rgb_at(50, 50);
    hover_highlight(spot(40, 40, 60, 60, 9));
    const uint32_t after = rgb_at(50, 50);
    kit.set_display_bits(24);
    // Only "brighter" is asked for here, since 5-6-5 rounding keeps the channels from being
    // exactly 1.5 times as large.
    EXPECT_GT(after >> 16 & 255, before >> 16 & 255);
    EXPECT_GT(after >> 8 & 255, before >> 8 & 255);
}

TEST_F(BackgroundTest, EventLoopHighlightsThePictureButtonUnderThePointer) {
    auto& kit = plat::kit2d();
    kit.set_colour(kit.colour_from_rgb(40, 40, 40));
    kit.fill_page();
    // Grabbed before the button exists, so the background holds plain grey where the picture will
    // be. Restoring from it alone would wipe the picture out, and the loop has to draw the button
    // again after the pointer leaves.
    GrabScreenRect(ScreenBackground, 0, 0, 480, 640, 0);
    ScreenImage button;
    image_create(button, nullptr, 10, 20);
    std::fill(button.pixels.begin(), button.pixels.end(), uint8_t{100});
    image_button_add(button, 100, 100, 1, 7, {});
    mouse(105, 110, 0, 1);
    screen_loop_run(kLoopOnePass);
    EXPECT_EQ(rgb_at(110, 105), 0x969696u) << "brightened under the pointer";
    // The picture covers columns 100 to 119 and rows 100 to 109, so this pixel is one past both.
    // The hot spot includes its far edges, and the grey 40 there becomes 60.
    EXPECT_EQ(rgb_at(120, 110), 0x3C3C3Cu) << "the edge beyond the picture too";
    mouse(300, 300, 0, 1);
    screen_loop_run(kLoopOnePass);
    EXPECT_EQ(rgb_at(110, 105), 0x646464u) << "the picture drawn again";
    EXPECT_EQ(rgb_at(120, 110), 0x282828u) << "the edge restored from the background";
    hotspots_clear(1, true);
}

TEST_F(BackgroundTest, VehicleKindAndCurrentCraft) {
    for (int32_t kind : {0, 1, 2, 3, 4}) {
        player_.PlayerCraftGroup = kind;
        player_.PlayerCraftIndex = 5;
        EXPECT_EQ(PlayerVehicleKind(), kind);
        current_craft_refresh();
        EXPECT_EQ(Current_Craft, kind);
        // Kind 0 has no craft index: the 5 in the record is ignored and -1 reported.
        EXPECT_EQ(Current_Index, kind == 0 ? -1 : 5);
    }
    for (int32_t bad : {-1, 5, 99}) {
        player_.PlayerCraftGroup = bad;
        EXPECT_THROW(PlayerVehicleKind(), GameExit) << bad;
    }
    gamer = nullptr;
    // The record still holds the bad kind 99, so the 0 shows that without a player the record is
    // not consulted.
    EXPECT_EQ(PlayerVehicleKind(), 0);
    EXPECT_FALSE(player_caste_official());
    gamer = &player_;
    for (uint16_t caste : {0, 1, 2, 6}) {
        player_.Caste = caste;
        EXPECT_TRUE(player_caste_official()) << caste;
    }
    for (uint16_t caste : {3, 5, 7, 13}) {
        player_.Caste = caste;
        EXPECT_FALSE(player_caste_official()) << caste;
    }
    // Halves round towards the first argument: 10 + 11/2 is 15, and 21 - 11/2 is 16.
    EXPECT_EQ(midpoint(10, 21), 15);
    EXPECT_EQ(midpoint(21, 10), 16);
}

TEST_F(BackgroundTest, LocationKindOfTheDockedName) {
    // A copy of the shared planet table, put back at the end so that other tests find it
    // unchanged.
    auto keep = data_tables().planets;
    PlanetRecord a, b;
    a.name = "ASHBY";
    a.station = "ASHBY DOCK";
    a.starbase = "SHARED";
    b.name = "CORVIN";
    b.station = "SHARED";
    b.starbase = "CORVIN HOLD";
    data_tables().planets = {a, b};
    struct Case {
        const char* docked;
        int kind;
    };
    // The headquarters name matches in any letter case, the planets' names only exactly. SHARED is
    // the first planet's starbase and the second's station; the first planet decides, giving 3.
    for (const Case& c : {Case{"", 0}, Case{"VIDEZOHQ", 1}, Case{"videzoHQ", 1}, Case{"ASHBY DOCK", 2},
                          Case{"CORVIN HOLD", 3}, Case{"SHARED", 3}, Case{"ashby dock", 0}, Case{"NOWHERE", 0}}) {
        player_.DockLocation = c.docked;
        EXPECT_EQ(location_kind(), c.kind) << c.docked;
    }
    // An earlier planet's station name wins over a later planet's starbase name.
    data_tables().planets = {b, a};
    player_.DockLocation = "SHARED";
    EXPECT_EQ(location_kind(), 2);
    gamer = nullptr;
    EXPECT_EQ(location_kind(), 1);
    // The stored kind is separate from the computed one: with no player location_kind gives 1, yet
    // the getter returns the 3 set here.
    location_kind_set(3);
    EXPECT_EQ(location_kind_get(), 3);
    location_kind_set(0);
    data_tables().planets = keep;
}

}  // namespace
