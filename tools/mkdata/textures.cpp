// Sample textures, drawn here and written with the engine's own picture writers into the main
// graphics library: a checker board (BMP), a colour gradient with an alpha ramp (TGA), a HUD-like
// frame with bars (palette PCX) and the light flare the editor draws (BMP).
#include <cmath>
#include <cstdint>
#include <vector>

#include "mkdata.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"

namespace {

constexpr const char* kLibrary = "RESLIB4.RES";

std::vector<uint32_t> checker(int size, int cell) {
    std::vector<uint32_t> p;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p.push_back(((x / cell + y / cell) & 1) ? 0xFFE0E0E0 : 0xFF303848);
    return p;
}

std::vector<uint32_t> gradient(int size) {
    std::vector<uint32_t> p;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / (size - 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / (size - 1));
            const uint32_t b = 255 - r;
            const uint32_t a = 255 - static_cast<uint32_t>(y * 255 / (size - 1)) / 2;
            p.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return p;
}

// Palette: 0 clear, 1 dark panel, 2 frame green, 3 bright green, 4 amber, 5 red.
std::vector<uint8_t> hud_palette() {
    std::vector<uint8_t> pal(768, 0);
    const uint8_t colours[6][3] = {{0, 0, 0}, {16, 32, 24}, {40, 160, 80}, {120, 255, 160}, {255, 176, 32}, {224, 48, 32}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c) pal[3 * i + c] = colours[i][c];
    return pal;
}

std::vector<uint8_t> hud_frame(int w, int h) {
    std::vector<uint8_t> idx(static_cast<size_t>(w) * h, 1);
    auto at = [&](int x, int y) -> uint8_t& { return idx[static_cast<size_t>(y) * w + x]; };
    for (int x = 0; x < w; ++x) at(x, 0) = at(x, h - 1) = 2;
    for (int y = 0; y < h; ++y) at(0, y) = at(w - 1, y) = 2;
    // Corner ticks and three level bars.
    for (int i = 0; i < 6; ++i) at(2 + i, 2) = at(w - 3 - i, h - 3) = 3;
    const int bars[3] = {w * 3 / 4, w / 2, w / 5};
    const uint8_t colours[3] = {3, 4, 5};
    for (int b = 0; b < 3; ++b)
        for (int y = 10 + b * 16; y < 20 + b * 16 && y < h - 2; ++y)
            for (int x = 8; x < 8 + bars[b] && x < w - 8; ++x) at(x, y) = colours[b];
    return idx;
}

std::vector<uint32_t> flare(int size) {
    std::vector<uint32_t> p;
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / c;
            const double v = d >= 1.0 ? 0.0 : (1.0 - d) * (1.0 - d);
            const uint32_t k = static_cast<uint32_t>(v * 255.0);
            p.push_back(0xFF000000u | k << 16 | k << 8 | k);
        }
    return p;
}

void make_textures(Mkdata& m) {
    m.add(kLibrary, "checker.bmp", plat::bmp_write(64, 64, checker(64, 8).data()));
    plat::TgaWriteOptions alpha;
    alpha.bits = 32;
    alpha.attribute_bits = 8;
    alpha.rle = true;
    m.add(kLibrary, "gradient.tga", plat::tga_write(64, 64, gradient(64).data(), alpha));
    const std::vector<uint8_t> pal = hud_palette();
    m.add(kLibrary, "hudframe.pcx", plat::pcx_write(128, 64, hud_frame(128, 64).data(), pal.data()));
    m.add(kLibrary, "flare.bmp", plat::bmp_write(32, 32, flare(32).data()));
}

}  // namespace

MKDATA_STEP(450, "sample textures", make_textures);
