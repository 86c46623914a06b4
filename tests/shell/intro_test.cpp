// The intro and the main menu: hot spots scaled to the screen, choices by key and mouse, the
// options screen and size changes, drawing over the Null device; the film drawn in the middle.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "platform/avi.h"
#include "platform/clock.h"
#include "platform/d3d/null/d3d_null.h"
#include "shell/film.h"
#include "shell/intro.h"
#include "shell/zqmain.h"
#include "core/flight_state.h"
#include "core/palette.h"
#include "support/gfxfix.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

struct HitCase {
    int x, y, width, height, id;
};

class HotspotHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(HotspotHit, ScalesTheReferenceRectangleToTheScreen) {
    const HitCase& c = GetParam();
    int id = 0;
    for (const MenuHotspot& spot : kMainMenuHotspotTable)
        if (spot.id != 0 && menu_hotspot_hit(spot, c.x, c.y, c.width, c.height)) id = spot.id;
    EXPECT_EQ(id, c.id) << c.x << "," << c.y << " at " << c.width << "x" << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HotspotHit,
    ::testing::Values(
        // 640x480: the reference rectangles, edges inclusive.
        HitCase{600, 276, 640, 480, 16}, HitCase{629, 309, 640, 480, 16}, HitCase{630, 309, 640, 480, 0},
        HitCase{599, 290, 640, 480, 0}, HitCase{467, 316, 640, 480, 23}, HitCase{557, 346, 640, 480, 23},
        HitCase{512, 347, 640, 480, 0}, HitCase{467, 436, 640, 480, 46}, HitCase{551, 469, 640, 480, 46},
        HitCase{467, 376, 640, 480, 38}, HitCase{557, 406, 640, 480, 38}, HitCase{512, 375, 640, 480, 0},
        HitCase{512, 407, 640, 480, 0}, HitCase{558, 390, 640, 480, 0},
        HitCase{10, 10, 640, 480, 0}, HitCase{0, 0, 640, 480, 0},
        // 800x600: x * 800 / 640, y * 600 / 480 (quit 750..786 x 345..386, quick start
        // 583..696 x 395..432, options 583..688 x 545..586).
        HitCase{750, 345, 800, 600, 16}, HitCase{786, 386, 800, 600, 16}, HitCase{749, 345, 800, 600, 0},
        HitCase{787, 386, 800, 600, 0}, HitCase{583, 395, 800, 600, 23}, HitCase{696, 432, 800, 600, 23},
        HitCase{697, 432, 800, 600, 0}, HitCase{583, 394, 800, 600, 0}, HitCase{688, 586, 800, 600, 46},
        HitCase{688, 587, 800, 600, 0},
        // Saved games 583..696 x 470..507.
        HitCase{583, 470, 800, 600, 38}, HitCase{696, 507, 800, 600, 38}, HitCase{640, 469, 800, 600, 0},
        HitCase{640, 508, 800, 600, 0},
        // An unscaled point at 800x600 misses what it hits at 640x480.
        HitCase{470, 320, 800, 600, 0},
        // 1024x768.
        HitCase{960, 442, 1024, 768, 16}, HitCase{1006, 494, 1024, 768, 16}));

TEST(Hotspots, TheTableHoldsFourChoicesAndThreeEmptyEntries) {
    int filled = 0;
    for (const MenuHotspot& s : kMainMenuHotspotTable) {
        if (s.id == 0) {
            EXPECT_EQ(s.left | s.top | s.right | s.bottom, 0);
            EXPECT_EQ(menu_hotspot_hit(s, 0, 0, 640, 480), 0);  // an empty entry never answers
        } else {
            ++filled;
        }
    }
    EXPECT_EQ(filled, 4);
}

// A menu host driven by a script of keys and mouse states.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        palette_load(0);
        MenuHost& h = menu_host();
        h = MenuHost{};
        h.pump = [this] {
            ++pumps;
            if (!mouse_script.empty()) {
                mouse = mouse_script.front();
                mouse_script.pop_front();
            }
        };
        h.key_next = [this] {
            if (keys.empty()) {
                if (++idle > 1000) ADD_FAILURE() << "the menu never chose";
                return idle > 1000 ? kMenuQuickStart : 0;
            }
            const int k = keys.front();
            keys.pop_front();
            return k;
        };
        h.screen_size = [this](int& w, int& hh) { w = width, hh = height; };
        h.window_resize = [this](int w, int hh) { resizes.push_back({w, hh}); };
        h.mouse = [this](int& x, int& y, int& b) { x = mouse.x, y = mouse.y, b = mouse.buttons; };
        h.clear_mouse_buttons = [this] { mouse.buttons = 0; };
        h.set_return_screen = [this](int s) { return_screen = s; };
        h.options_screen_run = [this] {
            ++options_runs;
            if (options_resize) width = 800, height = 600;
        };
        h.music_update = [this] { ++music; };
        h.hide_player_craft = [this] { events.push_back("hide"); };
        h.restore_player_craft = [this] { events.push_back("restore"); };
        h.after_menu = [this] { events.push_back("after"); };
        h.forget_engine_sound = [this] { events.push_back("engine"); };
    }
    void TearDown() override { menu_host() = MenuHost{}; }

    struct Mouse {
        int x = 0, y = 0, buttons = 0;
    };
    std::deque<int> keys;
    std::deque<Mouse> mouse_script;
    Mouse mouse;
    int width = 640, height = 480;
    int pumps = 0, music = 0, idle = 0, options_runs = 0, return_screen = 0;
    bool options_resize = false;
    std::vector<std::pair<int, int>> resizes;
    std::vector<std::string> events;
};

TEST_F(Menu, KeysChooseQuitQuickStartSavedGamesAndTheOptions) {
    // Only the saved-games choice (L) leaves another screen than flight to return to: the
    // profiles screen that loads a slot.
    struct Case {
        int key, result, options, return_screen;
    } cases[] = {{16, 1, 0, 20}, {116, 1, 0, 20}, {23, 5, 0, 20}, {123, 5, 0, 20},
                 {38, 4, 0, 26}, {138, 4, 0, 26}, {46, 3, 1, 20}};
    for (const Case& c : cases) {
        keys = {30, c.key};  // an unrelated key first does nothing
        options_runs = 0;
        return_screen = 0;
        EXPECT_EQ(main_menu_loop(-1), c.result) << c.key;
        EXPECT_EQ(options_runs, c.options) << c.key;
        EXPECT_EQ(return_screen, c.return_screen) << c.key;
    }
    EXPECT_GT(music, 0);
}

TEST_F(Menu, AClickOnSavedGamesAndRunReturnFourWithTheProfilesScreen) {
    width = 800, height = 600;
    mouse_script = {{640, 490, 0}, {640, 490, 1}};  // hover, then press on saved games
    EXPECT_EQ(main_menu_loop(-1), 4);
    EXPECT_EQ(return_screen, 26);
    mouse_script.clear();
    mouse = {};
    keys = {38};
    return_screen = 0;
    EXPECT_EQ(main_menu_run(), 4) << "saved games ends the menu as quick start does";
    EXPECT_EQ(return_screen, 26);
    EXPECT_EQ(options_runs, 0);
}

// The first screen of a pass after the menu: the saved-games choice opens the profiles screen in
// its resume mode whether a player was resumed or not; the other choices keep their screens.
TEST(MenuFirstScreen, SavedGamesOpensScreen26WithAndWithoutAPlayer) {
    const uint16_t keep = ReturnScreen;
    struct Case {
        int result;
        bool no_player;  // the pass starts for the profiles (no player, or none resumed)
        uint16_t return_screen, first;
    } cases[] = {
        {4, false, 26, 26}, {4, true, 26, 26},   // L with and without a player
        {4, true, 20, 27},                       // a result 4 that did not come from L
        {5, false, 20, 20},                      // I: the quick-start player flies
        {0, false, 5, 5}, {0, true, 5, 27},      // no menu: the player's screen, else a new career
        {2, false, 20, 27},                      // back to the profiles
    };
    for (const Case& c : cases) {
        ReturnScreen = c.return_screen;
        EXPECT_EQ(menu_first_screen(c.result, c.no_player), c.first)
            << c.result << " " << c.no_player << " " << c.return_screen;
    }
    ReturnScreen = keep;
}

TEST_F(Menu, ClosingTheWindowQuits) {
    keys = {0, 0, 0};
    int polls = 0;
    menu_host().close_requested = [&] { return ++polls == 3; };
    EXPECT_EQ(main_menu_loop(-1), 1);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(options_runs, 0);
}

TEST_F(Menu, AClickOnAHotSpotChoosesIt800x600) {
    width = 800, height = 600;
    mouse_script = {{640, 410, 0}, {640, 410, 1}};  // hover, then press on quick start
    EXPECT_EQ(main_menu_loop(-1), 5);
}

TEST_F(Menu, AClickOutsideTheHotSpotsDoesNothing) {
    mouse_script = {{100, 100, 1}, {300, 200, 1}, {470, 320, 0}};  // pressed outside; hover only
    keys = {0, 0, 0, 0, 16};
    EXPECT_EQ(main_menu_loop(-1), 1);
    EXPECT_EQ(options_runs, 0);
}

TEST_F(Menu, ASizeChangeShowsTheMenuAgain) {
    keys = {0, 0};
    int calls = 0;
    menu_host().music_update = [&] {
        if (++calls == 2) width = 1024, height = 768;
    };
    EXPECT_EQ(main_menu_loop(-1), 3);
    EXPECT_EQ(options_runs, 0);
}

TEST_F(Menu, RunRepeatsAfterTheOptionsUntilAChoice) {
    keys = {46, 23};
    EXPECT_EQ(main_menu_run(), 5);
    EXPECT_EQ(options_runs, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"hide", "after", "after", "restore", "engine"}));
    keys = {46, 16};
    options_resize = true;
    EXPECT_EQ(main_menu_run(), 1);
}

TEST_F(Menu, TheIntroIsSkippedWithoutChangingTheDisplay) {
    menu_host().intro_enabled = [] { return false; };
    width = 1024, height = 768;
    intro_play();
    EXPECT_TRUE(resizes.empty());
    EXPECT_EQ(pumps, 0);
}

TEST_F(Menu, TheIntroPlaysAt640x480AndPutsTheSizeBack) {
    testsupport::TempDir dir;
    film_host().game_dir = dir.path();  // no film there: nothing to show
    menu_host().intro_enabled = [] { return true; };
    std::vector<bool> priority;
    menu_host().raise_priority = [&](bool up) { priority.push_back(up); };
    width = 1024, height = 768;
    intro_play();
    EXPECT_EQ(resizes, (std::vector<std::pair<int, int>>{{640, 480}, {1024, 768}}));
    EXPECT_EQ(priority, (std::vector<bool>{true, false}));
    film_host() = FilmHost{};
}

// --- Drawing over the Null device ---

class MenuDraw : public Menu {
protected:
    void SetUp() override {
        Menu::SetUp();
        driver = std::make_unique<testsupport::NullDriverScope>();
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        menu_host().renderer = gfx.get();
        dev().clear_record();
    }
    void TearDown() override {
        menu_host() = MenuHost{};
        gfx.reset();
        driver.reset();
        Menu::TearDown();
    }
    d3d::NullDevice& dev() { return *dynamic_cast<d3d::NullDevice*>(gfx->pd3dDevice); }
    std::vector<d3d::TLVertex> drawn(size_t i) {
        const d3d::NullDraw& d = dev().draws().at(i);
        std::vector<d3d::TLVertex> v(d.vertex_count);
        std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(d3d::TLVertex));
        return v;
    }
    plat::TestClock clock{1000};
    testsupport::GfxFiles files;
    std::unique_ptr<testsupport::NullDriverScope> driver;
    std::unique_ptr<GfxD3D> gfx;
};

TEST_F(MenuDraw, HighlightsTheHotSpotUnderTheMouseInAScene) {
    mouse = {640, 410, 0};
    width = 800, height = 600;
    EXPECT_EQ(main_menu_draw(-1, 0, nullptr), 23);
    EXPECT_FALSE(dev().in_scene());
    ASSERT_EQ(dev().draws().size(), 1u);
    const std::vector<d3d::TLVertex> v = drawn(0);
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    bool fill = false;
    for (const d3d::TLVertex& p : v) {
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
        fill = fill || p.diffuse == 0xc000007fu;
    }
    EXPECT_TRUE(fill);
    // The box covers the scaled rectangle 583..696 x 395..432 (pixel edges at -0.5).
    EXPECT_FLOAT_EQ(l, 582.5f);
    EXPECT_FLOAT_EQ(t, 394.5f);
    EXPECT_FLOAT_EQ(r, 696.5f);
    EXPECT_FLOAT_EQ(b, 432.5f);

    mouse = {5, 5, 0};
    dev().clear_record();
    EXPECT_EQ(main_menu_draw(-1, 0, nullptr), -1);
    EXPECT_TRUE(dev().draws().empty());
}

// The menu's picture changes only with the mouse: it is drawn when it shows, again when the mouse
// moved, each frame held to the display's pace; a pass that draws nothing and chooses nothing waits
// for input instead of going round again at once.
TEST_F(MenuDraw, TheMenuIsDrawnAgainOnlyWhenTheMouseMovesAndWaitsForInputBetween) {
    std::vector<int> waits;
    int paced = 0;
    menu_host().wait_input = [&](int ms) { waits.push_back(ms); };
    menu_host().pace = [&] { ++paced; };
    auto lit_boxes = [&] {
        int n = 0;
        for (size_t i = 0; i < dev().draws().size(); ++i)
            for (const d3d::TLVertex& p : drawn(i))
                if (p.diffuse == 0xc000007fu) {
                    ++n;
                    break;
                }
        return n;
    };
    mouse = {512, 331, 0};  // resting over quick start, no button
    keys = {0, 0, 0, 0, 16};
    EXPECT_EQ(main_menu_loop(-1), 1);
    EXPECT_EQ(lit_boxes(), 1) << "one frame for five passes with the mouse still";
    EXPECT_EQ(paced, 2) << "that frame and the quit fade";
    EXPECT_EQ(waits, std::vector<int>(4, kMenuInputWaitMs));

    // Moves draw; a pass where the mouse stayed does not.
    mouse_script = {{100, 100, 0}, {101, 100, 0}, {101, 100, 0}, {512, 331, 0}};
    keys = {0, 0, 0, 0, 16};
    paced = 0;
    dev().clear_record();
    EXPECT_EQ(main_menu_loop(-1), 1);
    EXPECT_EQ(paced, 4) << "three places, then the fade";
    EXPECT_EQ(lit_boxes(), 1) << "only the last place lights a hot spot";

    // A press on the lit hot spot chooses it without a frame of its own.
    mouse_script = {{512, 331, 0}, {512, 331, 1}};
    keys.clear();
    paced = 0;
    EXPECT_EQ(main_menu_loop(-1), 5);
    EXPECT_EQ(paced, 1);
}

TEST_F(MenuDraw, AFadeCoversTheScreenAndTestsNoHotSpot) {
    mouse = {480, 320, 0};
    EXPECT_EQ(main_menu_draw(-1, 0xc0000018u, "PLEASE WAIT..."), -1);
    ASSERT_EQ(dev().draws().size(), 1u);
    const std::vector<d3d::TLVertex> v = drawn(0);
    for (const d3d::TLVertex& p : v) EXPECT_EQ(p.diffuse, 0xc0000018u);
    EXPECT_FLOAT_EQ(v[2].x, 639.0f - 0.5f);  // windowed: one pixel less in each direction
    EXPECT_FLOAT_EQ(v[2].y, 479.0f - 0.5f);
}

TEST_F(MenuDraw, TheFilmIsDrawnAtItsOwnSizeInTheMiddle) {
    testsupport::TempDir dir;
    const std::string path = dir / "gfx/avi/qvlogo.avi";
    std::filesystem::create_directories(dir / "gfx/avi");
    plat::AviVideoFormat video;
    video.width = 64, video.height = 48, video.rate = 10;
    plat::AviAudioFormat sound;
    plat::AviResult r;
    {
        plat::AviWriterPtr w = plat::avi_create(path, video, &sound, &r);
        ASSERT_TRUE(w) << r.message;
        std::vector<uint8_t> red(64 * 48 * 4);
        for (size_t i = 0; i < red.size(); i += 4) red[i + 2] = 255, red[i + 3] = 255;
        ASSERT_TRUE(plat::avi_write_frame_bgra(*w, red.data()).ok());
        std::vector<uint8_t> pcm(2205 * 2, 0);
        ASSERT_TRUE(plat::avi_write_audio(*w, pcm.data(), pcm.size()).ok());
        ASSERT_TRUE(plat::avi_finish(*w).ok());
    }
    film_host().renderer = gfx.get();
    film_host().game_dir = dir.path();
    int64_t now = 0;
    film_host().now_ms = [&] { return now += 20; };
    ASSERT_EQ(avi_play("qvlogo"), 0);
    film_host() = FilmHost{};

    d3d::SurfaceDesc desc;
    gfx->pddsTarget->GetDesc(desc);
    d3d::LockedRect lr;
    ASSERT_FALSE(d3d::failed(gfx->pddsTarget->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockReadOnly)));
    const int bpp = static_cast<int>(desc.pixel_format.bit_count / 8);
    auto red_at = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(lr.bits) + y * lr.pitch + x * bpp;
        uint32_t v = 0;
        std::memcpy(&v, p, bpp);
        return (v & desc.pixel_format.r_mask) != 0 && (v & desc.pixel_format.g_mask) == 0;
    };
    const int cx = static_cast<int>(desc.width) / 2, cy = static_cast<int>(desc.height) / 2;
    EXPECT_TRUE(red_at(cx, cy));
    EXPECT_TRUE(red_at(cx - 32, cy - 24));
    EXPECT_TRUE(red_at(cx + 31, cy + 23));
    EXPECT_FALSE(red_at(cx - 33, cy));
    EXPECT_FALSE(red_at(cx + 32, cy));
    EXPECT_FALSE(red_at(0, 0));
    gfx->pddsTarget->Unlock();
}

}  // namespace
