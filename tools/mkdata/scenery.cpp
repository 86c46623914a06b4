// The scenery pictures: six sky-box faces for every backdrop named in data/world/galaxy.txt
// ("<backdrop>_BK.tga" ... "_UP.tga", RESLIB4.RES beside the models), the sun glow and lens
// flare sprites ("flare6.bmp", "flare3.bmp", "flare4.bmp": radial, black edges) and a
// 1024 x 512 surface image for every planet surface ("<body picture>.bmp") and for every planet or
// moon without a surface region ("<body name>.bmp"), both in RESLIB3.RES.
//
// The faces are dark (every channel below 40, so that screen checks still tell lit objects from
// the sky) with a faint nebula tinted per backdrop and a sprinkle of stars.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gfx/SkyBox.h"
#include "mkdata.h"
#include "mkdata_tools.h"
#include "platform/image/bmp.h"
#include "platform/image/tga.h"
#include "regions/connect.h"
#include "world.h"

namespace {

constexpr int kFace = 256;

using mkdata_tools::mix;
using mkdata_tools::name_salt;

// Smooth value noise 0..1 over a lattice of the given cell size.
double noise(uint32_t seed, double x, double y) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    auto at = [&](int a, int b) { return (mix(static_cast<uint32_t>(a), static_cast<uint32_t>(b), seed) & 0xFFFF) / 65535.0; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    const double bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

std::vector<uint32_t> sky_face(const std::string& backdrop, int face) {
    const uint32_t seed = mix(static_cast<uint32_t>(face), 0, name_salt(backdrop));
    const uint32_t tint = name_salt(backdrop);
    const double tr = 0.5 + (tint & 0xFF) / 510.0, tg = 0.5 + ((tint >> 8) & 0xFF) / 510.0, tb = 0.7 + ((tint >> 16) & 0xFF) / 850.0;
    std::vector<uint32_t> p(static_cast<size_t>(kFace) * kFace);
    for (int y = 0; y < kFace; ++y)
        for (int x = 0; x < kFace; ++x) {
            const double n = 0.6 * noise(seed, x / 48.0, y / 48.0) + 0.4 * noise(seed + 1, x / 16.0, y / 16.0);
            const double v = 6.0 + 30.0 * n * n;  // 6..36
            uint32_t r = static_cast<uint32_t>(v * tr), g = static_cast<uint32_t>(v * tg), b = static_cast<uint32_t>(v * tb);
            const uint32_t h = mix(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
            if (h % 700 == 0) r = g = b = 150 + h % 100;  // a star
            p[static_cast<size_t>(y) * kFace + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return p;
}

// A radial sprite: colour scaled by (1 - d)^power, black from the edge of the inscribed circle.
std::vector<uint32_t> radial(int size, double power, double ring) {
    std::vector<uint32_t> p;
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / c;
            double v = d >= 1.0 ? 0.0 : std::pow(1.0 - d, power);
            if (ring > 0 && d < 1.0) v = std::max(v, 0.6 * std::exp(-std::pow((d - ring) * 12.0, 2)));
            const uint32_t k = static_cast<uint32_t>(std::min(1.0, v) * 255.0);
            p.push_back(0xFF000000u | k << 16 | k << 8 | k);
        }
    return p;
}

// A planet surface: bands of two colours of the picture's own hue, broken by noise; the colours
// of each picture come from its name.
std::vector<uint32_t> planet_image(const std::string& picture) {
    const uint32_t seed = name_salt(picture);
    const double hue[2][3] = {{120.0 + (seed & 0x3F), 70.0 + ((seed >> 6) & 0x3F), 30.0 + ((seed >> 12) & 0x1F)},
                              {200.0 + ((seed >> 17) & 0x1F), 150.0 + ((seed >> 22) & 0x3F), 80.0 + ((seed >> 26) & 0x3F)}};
    std::vector<uint32_t> p(1024u * 512u);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) {
            // The noise wraps around the seam: sampled on a circle of longitude.
            const double a = x * 6.283185307 / 1024.0;
            const double n = noise(seed, 8 + 6 * std::cos(a), 8 + 6 * std::sin(a) + y / 24.0);
            const double band = 0.5 + 0.5 * std::sin(y / 512.0 * 3.14159 * 9 + 4 * n);
            uint32_t ch[3];
            for (int c = 0; c < 3; ++c) ch[c] = static_cast<uint32_t>(hue[0][c] + (hue[1][c] - hue[0][c]) * band);
            p[static_cast<size_t>(y) * 1024 + x] = 0xFF000000u | ch[0] << 16 | ch[1] << 8 | ch[2];
        }
    return p;
}

void make_scenery(Mkdata& m) {
    const std::vector<RegionDesc> galaxy = mkdata_galaxy_compile(m.read_text("world/galaxy.txt"));
    std::set<std::string> backdrops, pictures;
    for (const RegionDesc& r : galaxy) {
        if (!r.backdrop_name.empty()) backdrops.insert(r.backdrop_name);
        if (r.surface && !r.body_picture.empty()) pictures.insert(r.body_picture);
        // A planet or moon without a surface region wears the picture named after itself.
        for (const StructureDesc& s : r.structures)
            if (s.kind >= 1 && s.kind <= 3 && s.links.empty() && !s.name.empty()) pictures.insert(s.name);
    }
    for (const std::string& b : backdrops)
        for (int f = 0; f < SkyBox::kFaces; ++f)
            m.add("RESLIB4.RES", b + SkyBox::kSuffix[f] + ".tga", plat::tga_write(kFace, kFace, sky_face(b, f).data()));
    m.add("RESLIB3.RES", "flare6.bmp", plat::bmp_write(64, 64, radial(64, 2.0, 0).data()));
    m.add("RESLIB3.RES", "flare3.bmp", plat::bmp_write(64, 64, radial(64, 1.0, 0).data()));
    m.add("RESLIB3.RES", "flare4.bmp", plat::bmp_write(128, 128, radial(128, 3.0, 0.8).data()));
    plat::BmpWriteOptions o;
    o.bits = 24;
    for (const std::string& p : pictures) m.add("RESLIB3.RES", p + ".bmp", plat::bmp_write(1024, 512, planet_image(p).data(), o));
}

}  // namespace

MKDATA_STEP(455, "scenery pictures", make_scenery);
