// Fixtures of the management screens shared by several test programs: a test font of known
// widths and the files of the front end's shared assets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/image/bmp.h"
#include "platform/kit2d/fgf.h"

namespace testsupport {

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
    // Icon bar strips: 112 wide, a 10-row head, 19-row items from row 11 (8, 8, 6, 7, 5, 1 items),
    // the lit form of each state brighter.
    const int kItems[6] = {8, 8, 6, 7, 5, 1};
    for (int i = 0; i < 12; ++i)
        files.emplace_back("imenu" + std::to_string(i) + ".bmp",
                           solid_bmp(112, 11 + 19 * kItems[i / 2] + 5, (i & 1) ? 0x4080C0 : 0x203040));
    for (const char* n : {"menu-tl.bmp", "menu-tr.bmp", "menu-bl.bmp", "menu-br.bmp"})
        files.emplace_back(n, solid_bmp(8, 8, 0x7090B0));
    files.emplace_back("thebox.bmp", solid_bmp(20, 10, 0x101820));
    files.emplace_back("exit.bmp", solid_bmp(420, 160, 0x141C28));
    files.emplace_back("srb01.bmp", solid_bmp(100, 30, 0x00C000));
    files.emplace_back("srb11.bmp", solid_bmp(100, 30, 0xC00000));
    files.emplace_back("febase.bmp", solid_bmp(640, 480, 0x102030));
    files.emplace_back("locbak.bmp", solid_bmp(640, 480, 0x182838));
    // A screen overlay: a panel in the middle, black (keyed away) elsewhere.
    files.emplace_back("panel.bmp", bmp_of(640, 480, [](int x, int y) {
        return x >= 150 && x < 490 && y >= 170 && y < 341 ? 0x0C1620u : 0u;
    }));
    files.emplace_back("small11.fgf", test_font_bytes());
    // The saved-game and profiles screens: row buttons 280 x 24, the bar's buttons (the exit
    // question's two above), the save box and the screens' overlays (black: keyed away).
    files.emplace_back("blnkbut.bmp", bmp_of(280, 24, [](int x, int y) {
        return x == 0 || y == 0 || x == 279 || y == 23 ? 0x6090C0u : 0x1C3048u;
    }));
    for (const char* n : {"srb00.bmp", "srb10.bmp", "srb20.bmp", "srb21.bmp", "srb30.bmp", "srb31.bmp"})
        files.emplace_back(n, solid_bmp(64, 24, n[4] == '1' ? 0x284868 : 0x202428));
    files.emplace_back("ros-sa.bmp", solid_bmp(320, 112, 0x141C28));
    for (const char* n : {"srs0.bmp", "srs1.bmp", "srs3.bmp"}) files.emplace_back(n, solid_bmp(640, 480, 0));
    files.emplace_back("cognac10.fgf", test_font_bytes());
    return files;
}

}  // namespace testsupport
