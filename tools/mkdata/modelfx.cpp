// Pictures and presets of the effects on models and shots: the engine flame's eight frames
// (FLAME_01..08.tga, which the sample ships' ANIMATE-FLAME tags cycle through), the fireball
// sheet of the explosion quads (XPL01.tga, 4 x 4 cells), the explosion presets (kvlxpl.ini, from
// data/models/kvlxpl.ini), a short video clip for a tag quad (gfx/avi/dockvid.avi, on the
// station's dock), and the region scene's sprites: trail.tga, the muzzle flare flare7.bmp, the
// sixteen frames of each shield and impact flash (shield1_00.tga ... impact2_15.tga), the tractor
// beam's flare_blue_contrail.tga, and the shot sprites that the shot models' SINGLEFRAME tags name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "mkdata.h"
#include "platform/avi.h"
#include "platform/image/bmp.h"
#include "platform/image/tga.h"

namespace {

constexpr const char* kLibrary = "RESLIB4.RES";        // model pictures
constexpr const char* kSprites = "RESLIB3.RES";        // the region scene's sprites (named texture cache)

// Colours are stored multiplied by their alpha: the quads and sprites add their pictures to the
// scene (source blend one), so a clear texel must also be black.
uint32_t argb(double a, double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    a = std::clamp(a, 0.0, 1.0);
    return c(a) << 24 | c(r * a) << 16 | c(g * a) << 8 | c(b * a);
}

template <typename F>
std::vector<uint32_t> picture(int w, int h, F f) {
    std::vector<uint32_t> p;
    p.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(f((x + 0.5) / w, (y + 0.5) / h));
    return p;
}

std::vector<uint8_t> tga32(int w, int h, const std::vector<uint32_t>& px) {
    plat::TgaWriteOptions o;
    o.bits = 32;
    o.attribute_bits = 8;
    o.rle = true;
    return plat::tga_write(w, h, px.data(), o);
}

// A flame tongue pointing down the picture; frame 0..7 flickers its length and width.
uint32_t flame(double u, double v, int frame) {
    const double len = 0.75 + 0.2 * std::sin(frame * 0.8);
    const double width = 0.22 + 0.05 * std::cos(frame * 1.3);
    const double dx = (u - 0.5) / (width * (1.0 - 0.7 * std::min(1.0, v / len)));
    const double core = v > len ? 0.0 : std::exp(-dx * dx) * (1.0 - v / len);
    return argb(core, 1.0, 0.55 + 0.45 * core, 0.15 + 0.6 * core * core);
}

// One cell of the fireball sheet: a ball that grows and cools over the sixteen cells.
uint32_t fireball(double u, double v, int cell) {
    const double t = cell / 15.0;
    const double r = std::hypot(u - 0.5, v - 0.5) / (0.15 + 0.33 * t);
    const double a = r >= 1.0 ? 0.0 : (1.0 - r * r) * (1.0 - 0.8 * t);
    return argb(a, 1.0, 0.85 - 0.5 * t, 0.4 - 0.35 * t);
}

// A ring flash; frame 0..15 widens and fades; shields are blue, impacts orange.
uint32_t flash(double u, double v, int frame, bool shield, int kind) {
    const double t = frame / 15.0;
    const double d = std::hypot(u - 0.5, v - 0.5) * 2.0;
    const double ring = std::exp(-std::pow((d - (0.3 + 0.6 * t)) / (0.12 + 0.05 * kind), 2.0));
    const double a = ring * (1.0 - t);
    return shield ? argb(a, 0.3, 0.6 + 0.2 * kind, 1.0) : argb(a, 1.0, 0.6 - 0.2 * kind, 0.2);
}

uint32_t glow(double u, double v, double r, double g, double b) {
    const double d = std::hypot(u - 0.5, v - 0.5) * 2.0;
    const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 2.0);
    return argb(a, r, g, b);
}

// The dock screen clip: 16 frames of 32 x 32 pixels, a bar sweeping over a dark green screen.
void write_dock_clip(Mkdata& m) {
    const std::filesystem::path dir = std::filesystem::path(m.out_dir()) / "gfx" / "avi";
    std::filesystem::create_directories(dir);
    plat::AviVideoFormat f;
    f.width = 32;
    f.height = 32;
    f.bits = 24;
    f.rate = 8;
    plat::AviResult r;
    auto writer = plat::avi_create((dir / "dockvid.avi").string(), f, nullptr, &r);
    if (!writer) throw std::runtime_error(r.message);
    for (int frame = 0; frame < 16; ++frame) {
        std::vector<uint8_t> bgra(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool bar = (y / 2) == frame;
                uint8_t* p = &bgra[static_cast<size_t>(y * 32 + x) * 4];
                p[0] = bar ? 120 : 20;
                p[1] = bar ? 255 : 70;
                p[2] = bar ? 160 : 30;
                p[3] = 255;
            }
        r = plat::avi_write_frame_bgra(*writer, bgra.data());
        if (!r.ok()) throw std::runtime_error(r.message);
    }
    r = plat::avi_finish(*writer);
    if (!r.ok()) throw std::runtime_error(r.message);
}

void make_model_effects(Mkdata& m) {
    for (int frame = 0; frame < 8; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "FLAME_%02d.tga", frame + 1);
        m.add(kLibrary, name, tga32(32, 32, picture(32, 32, [frame](double u, double v) { return flame(u, v, frame); })));
    }
    std::vector<uint32_t> sheet(256 * 256);
    for (int cell = 0; cell < 16; ++cell) {
        const auto px = picture(64, 64, [cell](double u, double v) { return fireball(u, v, cell); });
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                sheet[static_cast<size_t>(((cell / 4) * 64 + y) * 256 + (cell % 4) * 64 + x)] = px[static_cast<size_t>(y * 64 + x)];
    }
    m.add(kLibrary, "XPL01.tga", tga32(256, 256, sheet));
    m.write_loose("kvlxpl.ini", m.read_source("models/kvlxpl.ini"));
    write_dock_clip(m);

    m.add(kSprites, "trail.tga", tga32(64, 64, picture(64, 64, [](double u, double v) { return glow(u, v, 1, 1, 1); })));
    std::vector<uint32_t> flare7 = picture(32, 32, [](double u, double v) { return glow(u, v, 1.0, 0.9, 0.7); });
    for (uint32_t& p : flare7) {  // BMP: the flare's strength goes into its colour
        const double a = (p >> 24) / 255.0;
        p = argb(1.0, a, a * 0.9, a * 0.7);
    }
    m.add(kSprites, "flare7.bmp", plat::bmp_write(32, 32, flare7.data()));
    const char* prefixes[4] = {"shield1_", "shield2_", "impact1_", "impact2_"};
    for (int kind = 0; kind < 4; ++kind)
        for (int frame = 0; frame < 16; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.tga", prefixes[kind], frame);
            m.add(kSprites, name, tga32(64, 64, picture(64, 64, [=](double u, double v) {
                      return flash(u, v, frame, kind < 2, kind % 2);
                  })));
        }
    m.add(kSprites, "flare_blue_contrail.tga",
          tga32(32, 32, picture(32, 32, [](double u, double v) { return glow(u, v, 0.3, 0.5, 1.0); })));
    const auto bolt = tga32(32, 64, picture(32, 64, [](double u, double v) {
        return argb(std::exp(-std::pow((u - 0.5) / 0.2, 2.0)) * (1.0 - std::fabs(v - 0.5)), 1.0, 0.3, 0.2);
    }));
    m.add(kSprites, "laserbolt.tga", bolt);  // the shot models' SINGLEFRAME-LASERBOLT
    m.add(kLibrary, "LASERBOLT.tga", bolt);
}

}  // namespace

MKDATA_STEP(455, "model and shot effects", make_model_effects);
