// Fixtures of the management-screen tests: a test font of known widths, a library holding the
// shared pictures and fonts, the kit's page, and scripted mouse and command input.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "platform/clock.h"
#include "platform/image/bmp.h"
#include "platform/kit2d.h"
#include "platform/kit2d/fgf.h"
#include "support/gamefix.h"

namespace fetest {

// A 1-bit font 12 rows high: every printable character is a solid block 5 columns wide with an
// advance of 6, except 'i' (advance 3, 2 columns) so that texts of odd width exist.
inline std::vector<uint8_t> test_font_bytes() {
    plat::FgfFont f;
    f.bits = 1;
    f.height = 12;
    f.baseline = 10;
    f.first = 32;
    f.last = 126;
    for (int c = f.first; c <= f.last; ++c) {
        plat::FgfGlyph g;
        g.advance = c == 'i' ? 3 : 6;
        g.width = c == ' ' ? 0 : c == 'i' ? 2 : 5;
        g.coverage.assign(static_cast<size_t>(g.width) * f.height, 255);
        f.glyphs.push_back(std::move(g));
    }
    return plat::fgf_write(f);
}

// A BMP of width x height whose pixels come from fn(x, y) (0xRRGGBB, y = 0 the top row).
template <class F>
std::vector<uint8_t> bmp_of(int width, int height, F fn) {
    std::vector<uint32_t> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) px.push_back(fn(x, y));
    return plat::bmp_write(width, height, px.data());
}

inline std::vector<uint8_t> solid_bmp(int width, int height, uint32_t rgb) {
    return bmp_of(width, height, [rgb](int, int) { return rgb; });
}

// Every file the shared assets and the exit question load.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> shared_asset_files() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (int a = 0; a < 6; ++a)
        for (int s = 0; s < 2; ++s)
            files.emplace_back("ar" + std::to_string(a) + std::to_string(s) + ".bmp", solid_bmp(16, 16, 0x405060));
    for (int i = 0; i < 12; ++i) files.emplace_back("imenu" + std::to_string(i) + ".bmp", solid_bmp(173, 27, 0x203040));
    for (const char* n : {"menu-tl.bmp", "menu-tr.bmp", "menu-bl.bmp", "menu-br.bmp"})
        files.emplace_back(n, solid_bmp(8, 8, 0x7090B0));
    files.emplace_back("thebox.bmp", solid_bmp(20, 10, 0x101820));
    files.emplace_back("exit.bmp", solid_bmp(420, 160, 0x141C28));
    files.emplace_back("srb01.bmp", solid_bmp(100, 30, 0x00C000));
    files.emplace_back("srb11.bmp", solid_bmp(100, 30, 0xC00000));
    files.emplace_back("febase.bmp", solid_bmp(640, 480, 0x102030));
    files.emplace_back("small11.fgf", test_font_bytes());
    return files;
}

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

}  // namespace fetest
