// Fixtures of the management-screen tests: a test font of known widths, a library holding the
// shared pictures and fonts, the kit's page, and scripted mouse and command input.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/clock.h"
#include "platform/image/bmp.h"
#include "platform/kit2d.h"
#include "platform/kit2d/fgf.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "support/frontend_fix.h"
#include "support/gamefix.h"

namespace fetest {

using testsupport::bmp_of;
using testsupport::shared_asset_files;
using testsupport::solid_bmp;
using testsupport::test_font_bytes;

// A text's width when every character advances 6 pixels.
inline int six_per_char(std::string_view t) { return 6 * static_cast<int>(t.size()); }

// One scripted mouse state, held for `passes` passes of the event loop (it reads twice a pass).
struct MouseStep {
    int row = 0, column = 0, buttons = 0;
    int passes = 1;
};

// The kit's page open and black, the test font current, scripted input, a test clock, and the
// hot-spot state fresh. The library holds the shared assets.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = std::make_unique<testsupport::FolderLibrary>(shared_asset_files());
        frontend_library_set(library_->handle());
        auto& kit = plat::kit2d();
        kit.set_display_bits(24);
        if (kit.page() < 0) kit.open_page();
        kit.vb_open(kit.page());
        kit.erase();
        kit.clear_keys();
        font_ = kit.font_load(test_font_bytes());
        kit.font_select(font_);
        hotspots_reset();
        frontend_ticks_reset();
        frontend_input().read_mouse = [this](int& r, int& c, int& b) {
            while (!script_.empty() && script_.front().passes <= 0) script_.pop_front();
            if (!script_.empty()) {
                last_ = script_.front();
                if (++half_ == 2) half_ = 0, --script_.front().passes;
            }
            r = last_.row;
            c = last_.column;
            b = last_.buttons;
            if (++reads_ > 2000000) throw std::runtime_error("the event loop never ended");
        };
        frontend_input().next_command = [this] {
            if (commands_.empty()) return 0;
            const int c = commands_.front();
            commands_.pop_front();
            return c;
        };
    }
    void TearDown() override {
        hotspots_reset();
        frontend_input_reset();
        plat::kit2d().font_free(font_);
        frontend_library_set(0);
    }
    void mouse(int row, int column, int buttons, int passes) { script_.push_back({row, column, buttons, passes}); }
    static uint32_t rgb_at(int x, int y) {
        auto& kit = plat::kit2d();
        return kit.rgb_of(static_cast<uint32_t>(kit.read_pixel(x, y)));
    }

    plat::TestClock clock_{1000};
    std::unique_ptr<testsupport::FolderLibrary> library_;
    int font_ = 0;
    std::deque<MouseStep> script_;
    MouseStep last_;
    std::deque<int> commands_;
    int reads_ = 0;
    int half_ = 0;
};

// The same with a player record of its own as `gamer` (asset class "KORVANE"); the earlier
// player and active screen come back afterwards.
class PlayerFrontEndTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        keep_gamer_ = gamer;
        keep_screen_ = ActiveScreen;
        gamer = &player_;
        player_.AssetClass = "KORVANE";
    }
    void TearDown() override {
        gamer = keep_gamer_;
        ActiveScreen = keep_screen_;
        FrontEndTest::TearDown();
    }
    PlayerRecord player_;
    PlayerRecord* keep_gamer_ = nullptr;
    uint16_t keep_screen_ = 20;
};

// The logistics computer's pictures in the test library: overlays black (keyed away), buttons,
// gauges and craft pictures solid.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> logistix_files() {
    using testsupport::solid_bmp;
    auto files = testsupport::shared_asset_files();
    for (const char* n : {"lx-on.bmp", "lx-pow.bmp", "lx-car.bmp"}) files.emplace_back(n, solid_bmp(640, 480, 0));
    files.emplace_back("lxcrb0.bmp", solid_bmp(56, 26, 0x202428));
    files.emplace_back("lxcrb1.bmp", solid_bmp(56, 26, 0x2C5078));
    for (int c = 1; c <= 8; ++c)
        for (int f = 0; f < 2; ++f)
            files.emplace_back("lxbut" + std::to_string(c) + std::to_string(f) + ".bmp", solid_bmp(120, 18, 0x1C3048));
    for (int b = 0; b < 4; ++b) files.emplace_back("lxrb" + std::to_string(b) + ".bmp", solid_bmp(40, 18, 0x284868));
    files.emplace_back("slider01.bmp", solid_bmp(60, 14, 0x0C1620));
    files.emplace_back("slider02.bmp", solid_bmp(42, 8, 0x30A0F0));
    files.emplace_back("slider05.bmp", solid_bmp(96, 14, 0x0C1620));
    files.emplace_back("slider06.bmp", solid_bmp(78, 8, 0x30A0F0));
    for (int n = 1; n <= 16; ++n)
        for (int s = 0; s < 2; ++s) {
            char name[40];
            std::snprintf(name, sizeof name, "crabut%02d%d.bmp", n, s);
            files.emplace_back(name, solid_bmp(64, 40, 0x182430));
        }
    return files;
}

// A run of a whole screen over a fixture: the shared assets loaded, screen 18 current, the
// scripted clicks, and once the script is done a bound key back to flight. Every mouse read moves
// the test clock on by tick_ms_ (screens that slide panels by real time need it).
template <class Base>
class ScreenRun : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        frontend_assets_load();
        plat::kit2d().font_select(this->font_);
        ActiveScreen = 18;
        // Text buttons drain the key queue, so the key is put back while the script is done.
        const auto read = frontend_input().read_mouse;
        frontend_input().read_mouse = [this, read](int& r, int& c, int& b) {
            this->clock_.advance(tick_ms_);
            read(r, c, b);
            if (this->script_.empty() && !key_waiting()) plat::kit2d().push_key(1);
        };
        frontend_input().next_command = [this] { return this->script_.empty() ? 15 : 0; };
    }
    void TearDown() override {
        frontend_assets_free();
        screen_loop_set_idle({});
        plat::kit2d().clear_keys();
        Base::TearDown();
    }
    void click(int row, int column) {
        this->mouse(row, column, 0, 3);
        this->mouse(row, column, 1, 1);
        this->mouse(row, column, 0, 60);
    }
    int tick_ms_ = 0;
};

}  // namespace fetest
