// Sample textures, drawn here and written with the engine's own picture writers into the main
// graphics library: a checker board (BMP), a colour gradient with an alpha ramp (TGA), a HUD-like
// frame with bars (palette PCX), the light flare the editor draws (BMP), and the special effects'
// textures: spark, smoke puff, shock-wave band, beam, silver, blue and red glints and jump dust (TGA with alpha) and blood splat.
#include <algorithm>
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

// A deterministic value noise 0..1 (a hash of the lattice point, smoothed between points).
double lattice(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double noise(double x, double y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    const double b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

uint32_t argb(double a, double r, double g, double b) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Effect textures: each pixel from its position (u, v in 0..1, v growing downwards).
template <typename Pixel>
std::vector<uint32_t> effect_texture(int w, int h, Pixel pixel) {
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(pixel((x + 0.5) / w, (y + 0.5) / h));
    return p;
}

// Distance from the centre of the unit square, 1 at the middle of an edge.
double radial(double u, double v) { return std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 2.0; }

// A white-hot spark with a yellow rim.
uint32_t spark(double u, double v) {
    const double d = radial(u, v);
    const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 2.0);
    return argb(a, 1.0, 1.0 - 0.3 * d, 1.0 - 0.8 * d);
}

// A soft grey puff with ragged edges.
uint32_t smoke(double u, double v) {
    const double d = radial(u, v) + (noise(u * 6, v * 6) - 0.5) * 0.35;
    const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - std::max(d, 0.0), 1.5) * 0.8;
    const double g = 0.55 + 0.25 * noise(u * 12 + 7, v * 12);
    return argb(a, g, g, g * 1.05);
}

// The shock-wave band: u runs around the ring (tiling), v across it from the outer edge (0) to
// the inner edge (1); bright towards the outer edge, streaked along u.
uint32_t shock(double u, double v) {
    const double across = std::exp(-std::pow((v - 0.3) / 0.22, 2.0));
    const double streak = 0.6 + 0.4 * noise(u * 16, v * 3);
    const double a = across * streak;
    return argb(a, 0.75 + 0.25 * across, 0.85, 1.0);
}

// A beam: a white core across u with a blue glow, slightly flickering along v.
uint32_t beam(double u, double v) {
    const double core = std::exp(-std::pow((u - 0.5) / 0.08, 2.0));
    const double glow = std::exp(-std::pow((u - 0.5) / 0.3, 2.0));
    const double flicker = 0.8 + 0.2 * noise(u * 2, v * 8);
    return argb(std::min(1.0, core + 0.6 * glow) * flicker, 0.5 + 0.5 * core, 0.7 + 0.3 * core, 1.0);
}

// A silver glint for the hyper-jump rings.
uint32_t silver(double u, double v) {
    const double d = radial(u, v);
    const double cross = std::exp(-std::pow((u - 0.5) / 0.04, 2.0)) + std::exp(-std::pow((v - 0.5) / 0.04, 2.0));
    const double a = d >= 1.0 ? 0.0 : std::min(1.0, std::pow(1.0 - d, 3.0) + 0.5 * cross * (1.0 - d));
    return argb(a, 0.85, 0.88, 0.95);
}

// The hyper-jump particles of other craft kinds: a soft coloured glint, or a grainy puff of dust.
uint32_t glint(double u, double v, double r, double g, double b) {
    const double d = radial(u, v);
    const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 2.5);
    return argb(a, r + (1.0 - r) * (1.0 - d) * 0.5, g + (1.0 - g) * (1.0 - d) * 0.5, b);
}
uint32_t blue(double u, double v) { return glint(u, v, 0.35, 0.55, 1.0); }
uint32_t red(double u, double v) { return glint(u, v, 1.0, 0.3, 0.2); }
uint32_t dust(double u, double v) {
    const double d = radial(u, v) + (noise(u * 9, v * 9) - 0.5) * 0.4;
    const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - std::max(d, 0.0), 1.2) * 0.7;
    return argb(a, 0.62, 0.55, 0.45);
}

// A dark red splat (opaque BMP: the splats blend by their vertex alpha).
uint32_t blood(double u, double v) {
    const double d = radial(u, v) + (noise(u * 5, v * 5) - 0.5) * 0.5;
    const double k = d >= 0.9 ? 0.0 : 1.0;
    return argb(1.0, 0.45 * k, 0.02 * k, 0.03 * k);
}

// The effect dialogs' default textures: a fiery spark, a hot energy flare, a second shock-wave band
// for the 3D shells (streaked the other way), soft clouds for the waves' second texture, the
// shield's hexagon mesh and a drop of blood.
uint32_t fire(double u, double v) { return glint(u, v, 1.0, 0.55, 0.15); }
uint32_t energy(double u, double v) {
    const double d = radial(u, v);
    const double a = d >= 1.0 ? 0.0 : std::min(1.0, std::pow(1.0 - d, 1.5) + 0.4 * std::exp(-d * 8.0));
    return argb(a, 0.8 + 0.2 * (1.0 - d), 0.9, 1.0);
}
uint32_t shell(double u, double v) { return shock(v, u); }
uint32_t cloud(double u, double v) {
    const double n = 0.5 * noise(u * 4, v * 4) + 0.3 * noise(u * 9, v * 9) + 0.2 * noise(u * 17, v * 17);
    return argb(std::clamp((n - 0.25) * 1.6, 0.0, 1.0), 0.8, 0.85, 0.9);
}
uint32_t hexes(double u, double v) {
    // Distance to the nearest edge of a hexagonal grid of 6 cells across.
    const double x = u * 6.0, y = v * 6.0 / 0.866;
    const double row = std::floor(y);
    const double cx = x - (static_cast<int>(row) % 2 ? 0.5 : 0.0);
    const double fx = cx - std::floor(cx) - 0.5, fy = y - row - 0.5;
    const double edge = std::max(std::fabs(fx), std::fabs(fx) * 0.5 + std::fabs(fy) * 0.866);
    const double a = std::exp(-std::pow((edge - 0.45) / 0.05, 2.0));
    return argb(a, 0.3, 0.7, 1.0);
}
uint32_t drop(double u, double v) {
    const double d = radial(u, v) + (noise(u * 6, v * 6) - 0.5) * 0.3;
    const double a = d >= 0.9 ? 0.0 : std::min(1.0, (0.9 - d) * 4.0);
    return argb(a, 0.55, 0.03, 0.03);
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
    m.add(kLibrary, "spark.tga", plat::tga_write(32, 32, effect_texture(32, 32, spark).data(), alpha));
    m.add(kLibrary, "smoke.tga", plat::tga_write(64, 64, effect_texture(64, 64, smoke).data(), alpha));
    m.add(kLibrary, "shock7.tga", plat::tga_write(128, 32, effect_texture(128, 32, shock).data(), alpha));
    m.add(kLibrary, "beam19.tga", plat::tga_write(32, 64, effect_texture(32, 64, beam).data(), alpha));
    m.add(kLibrary, "particle_silver.tga", plat::tga_write(32, 32, effect_texture(32, 32, silver).data(), alpha));
    m.add(kLibrary, "particle_blue.tga", plat::tga_write(32, 32, effect_texture(32, 32, blue).data(), alpha));
    m.add(kLibrary, "particle_red.tga", plat::tga_write(32, 32, effect_texture(32, 32, red).data(), alpha));
    m.add(kLibrary, "particle_dust.tga", plat::tga_write(32, 32, effect_texture(32, 32, dust).data(), alpha));
    m.add(kLibrary, "blood1.bmp", plat::bmp_write(32, 32, effect_texture(32, 32, blood).data()));
    m.add(kLibrary, "particle_fire.tga", plat::tga_write(32, 32, effect_texture(32, 32, fire).data(), alpha));
    m.add(kLibrary, "beam7.tga", plat::tga_write(32, 64, effect_texture(32, 64, beam).data(), alpha));
    m.add(kLibrary, "energy1.tga", plat::tga_write(64, 64, effect_texture(64, 64, energy).data(), alpha));
    m.add(kLibrary, "shock3.tga", plat::tga_write(128, 32, effect_texture(128, 32, shock).data(), alpha));
    m.add(kLibrary, "shock11.tga", plat::tga_write(64, 64, effect_texture(64, 64, shell).data(), alpha));
    m.add(kLibrary, "cloud128.tga", plat::tga_write(128, 128, effect_texture(128, 128, cloud).data(), alpha));
    m.add(kLibrary, "shield1.tga", plat::tga_write(64, 64, effect_texture(64, 64, hexes).data(), alpha));
    m.add(kLibrary, "smoke3.tga", plat::tga_write(64, 64, effect_texture(64, 64, smoke).data(), alpha));
    m.add(kLibrary, "blood2.tga", plat::tga_write(32, 32, effect_texture(32, 32, drop).data(), alpha));
    m.add(kLibrary, "blood1.tga", plat::tga_write(32, 32, effect_texture(32, 32, blood).data(), alpha));
}

}  // namespace

MKDATA_STEP(450, "sample textures", make_textures);
