// A frame read back from the OpenGL back end for pixel rules, and the fonts the HUD window tests
// put into their game folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace hudgl {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Whether two 0xRRGGBB colours agree within the tolerance in every component.
inline bool near(uint32_t rgb, uint32_t want, int tolerance = 12) {
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int(rgb >> sh & 0xFF) - int(want >> sh & 0xFF)) > tolerance) return false;
    return true;
}

struct Frame {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    uint32_t at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return uint32_t(bgra[i + 2]) << 16 | uint32_t(bgra[i + 1]) << 8 | bgra[i];
    }
    // The best share of pixels near the colour along a row (x0..x1) or a column (y0..y1), one
    // pixel either side allowed.
    double row_share(int y, int x0, int x1, uint32_t rgb, int tolerance = 24) const {
        double best = 0;
        for (int yy = y - 1; yy <= y + 1; ++yy) {
            int hits = 0;
            for (int x = x0; x <= x1; ++x) hits += near(at(x, yy), rgb, tolerance);
            best = std::max(best, double(hits) / (x1 - x0 + 1));
        }
        return best;
    }
    double column_share(int x, int y0, int y1, uint32_t rgb, int tolerance = 24) const {
        double best = 0;
        for (int xx = x - 1; xx <= x + 1; ++xx) {
            int hits = 0;
            for (int y = y0; y <= y1; ++y) hits += near(at(xx, y), rgb, tolerance);
            best = std::max(best, double(hits) / (y1 - y0 + 1));
        }
        return best;
    }
};

}  // namespace hudgl
