// The crew portraits of the message strip and the crew columns (RESLIB3.RES): the player
// (male and female, and a new commander's by sex and race), the eight officers, the eight pilots by callsign, twenty characters and the
// crew groups, each a 64 x 64 24-bit BMP drawn here: a head and shoulders over a backdrop, in
// colours of the speaker's group, with a small mark that tells the files apart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "mkdata.h"
#include "platform/image/bmp.h"

namespace {

constexpr int kSize = 64;

struct Look {
    uint32_t backdrop, uniform, skin, hair;
};

uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) {
        const double x = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
        return static_cast<uint32_t>(x) << s;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

std::vector<uint8_t> portrait(const Look& look, unsigned mark) {
    std::vector<uint32_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint32_t c = mix(look.backdrop, 0xFF000000u, y / double(kSize) * 0.6);
            // Shoulders: a wide ellipse at the bottom.
            const double sx = (x - 32) / 28.0, sy = (y - 70) / 22.0;
            if (sx * sx + sy * sy < 1.0) c = look.uniform;
            // Neck and head.
            if (x >= 27 && x <= 37 && y >= 38 && y <= 50) c = look.skin;
            const double hx = (x - 32) / 13.0, hy = (y - 28) / 16.0;
            if (hx * hx + hy * hy < 1.0) c = mix(look.skin, 0xFF000000u, std::max(0.0, hx) * 0.3);
            // Hair over the top of the head.
            if (hx * hx + hy * hy < 1.0 && y < 20) c = look.hair;
            // Eyes.
            if ((x == 27 || x == 28 || x == 36 || x == 37) && (y == 27 || y == 28)) c = 0xFF101010u;
            // The mark: a row of small squares on the collar, one bit each.
            if (y >= 56 && y <= 58)
                for (int b = 0; b < 8; ++b)
                    if ((mark >> b & 1) && x >= 16 + 4 * b && x <= 17 + 4 * b) c = 0xFFF0F0F0u;
            px[static_cast<size_t>(y * kSize + x)] = c;
        }
    plat::BmpWriteOptions o;
    o.bits = 24;
    return plat::bmp_write(kSize, kSize, px.data(), o);
}

void make_portraits(Mkdata& m) {
    const uint32_t skins[4] = {0xFFE0B090u, 0xFFC08860u, 0xFF8A5A3Au, 0xFFF0C8A8u};
    const uint32_t hairs[4] = {0xFF302010u, 0xFF806030u, 0xFF101010u, 0xFFB0B0B0u};
    unsigned n = 0;
    auto add = [&](const std::string& name, uint32_t backdrop, uint32_t uniform) {
        const Look look{backdrop, uniform, skins[n % 4], hairs[(n / 4) % 4]};
        m.add("RESLIB3.RES", name, portrait(look, ++n));
    };
    add("mcmdr.bmp", 0xFF203060u, 0xFF303848u);
    add("fcmdr.bmp", 0xFF203060u, 0xFF303848u);
    for (const char* o : {"CE.BMP", "FLO.BMP", "CMO.BMP", "NO.BMP", "CO.BMP", "MO.BMP", "RE.BMP", "TO.BMP"})
        add(o, 0xFF204830u, 0xFF2C4060u);
    for (const char* p : {"SCORPION.BMP", "NIGHTWING.BMP", "HELLRAISER.BMP", "ROAMER.BMP", "LACE.BMP", "ROGUE.BMP",
                          "SHADOW.BMP", "STARFIRE.BMP"})
        add(p, 0xFF483020u, 0xFF606870u);
    for (int i = 1; i <= 19; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CHAR%02d.BMP", i);
        add(name, 0xFF403040u, 0xFF705040u);
    }
    add("PILOT.BMP", 0xFF483020u, 0xFF606870u);
    add("SENGINEER.BMP", 0xFF505020u, 0xFFA08020u);
    add("FENGINEER.BMP", 0xFF505020u, 0xFF806020u);
    add("MEDIC.BMP", 0xFF305050u, 0xFFE0E0E0u);
    add("MARINE_EFORCE.BMP", 0xFF502020u, 0xFF202020u);
    add("MARINE_INFANTRY.BMP", 0xFF402820u, 0xFF405030u);
    // The new commander's own portrait by sex and race ("<m|f>cmdr_<race>.bmp", the player
    // record's portrait file).
    for (const char* race : {"terran", "empirian", "vesperon", "credian", "kandorian", "mandorian", "zelon",
                             "valkerie", "falkerie", "gammulan", "syrion", "droidan"})
        for (const char* sex : {"m", "f"}) add(std::string(sex) + "cmdr_" + race + ".bmp", 0xFF203060u, 0xFF303848u);
}

}  // namespace

MKDATA_STEP(462, "crew portraits", make_portraits);
