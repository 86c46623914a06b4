// The pictures of the model editor's toolbar, drawn from the shapes of data/studio/toolbar.txt
// into one row of 16 x 15 pictures (zqtoolbar.bmp in the game folder, beside the editor; magenta
// is transparent).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkdata.h"
#include "platform/image/bmp.h"
#include "platform/text_lines.h"

namespace {

// Turns a text description into a strip of small pictures in two passes, because the strip's width
// depends on how many buttons there are. make_toolbar first groups the shape lines under their
// button, then sizes one shared canvas and draws each group through shape, which sets pixels with
// Canvas::put. Shapes are drawn in file order, so later ones cover earlier ones. A bad line throws
// with its line number, and the file is written only after everything has been drawn.
constexpr int kW = 16, kH = 15;
constexpr uint32_t kTransparent = 0xFF00FF;

struct Canvas {
    std::vector<uint32_t> px;
    int width = 0;
    int left = 0;  // the picture being drawn starts at this column
    void put(int x, int y, uint32_t c) {
        // Clips to the current picture, not the whole strip, so an overhanging shape cannot spill
        // into the neighbouring button.
        if (x < 0 || y < 0 || x >= kW || y >= kH) return;
        // With four buttons (width 64), pixel (3, 2) of the third one (left 32) lands at 2 * 64 +
        // 32 + 3 = 163.
        px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(left + x)] = c;
    }
};

void line(Canvas& cv, int x0, int y0, int x1, int y1, uint32_t c) {
    // One step per pixel of the longer axis leaves no gaps: (0,0) to (4,2) takes 4 steps, with y
    // going 0, 1, 1, 2, 2.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        // Equal end points give zero steps; t stays 0 and a single pixel is drawn.
        const double t = steps ? static_cast<double>(i) / steps : 0.0;
        cv.put(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
    }
}

// Cross product whose sign tells on which side of the line a-b the point p lies; 0 means on the
// line.
double edge(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

void shape(Canvas& cv, const std::string& kind, const std::vector<int>& v, uint32_t c, const std::string& where) {
    // Must run before v is indexed, as each kind reads a fixed count of numbers.
    auto need = [&](size_t n) {
        if (v.size() != n) throw std::runtime_error(where + ": " + kind + " takes " + std::to_string(n) + " numbers");
    };
    if (kind == "fill" || kind == "rect") {
        need(4);
        // Both corners are included, so 2 2 5 5 covers 4 x 4 pixels; the smaller coordinates must
        // come first or nothing is drawn.
        for (int y = v[1]; y <= v[3]; ++y)
            for (int x = v[0]; x <= v[2]; ++x)
                if (kind == "fill" || x == v[0] || x == v[2] || y == v[1] || y == v[3]) cv.put(x, y, c);
    } else if (kind == "line") {
        need(4);
        line(cv, v[0], v[1], v[2], v[3], c);
    } else if (kind == "circle" || kind == "disc") {
        need(3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double d = std::hypot(x - v[0], y - v[1]);
                if (kind == "disc" ? d <= v[2] + 0.3 : std::fabs(d - v[2]) < 0.6) cv.put(x, y, c);
            }
    } else if (kind == "tri") {
        need(6);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double a = edge(v[0], v[1], v[2], v[3], x, y), b = edge(v[2], v[3], v[4], v[5], x, y),
                             d = edge(v[4], v[5], v[0], v[1], x, y);
                // Accepting either sign lets the corners be listed in either direction; the zeros
                // include the outline.
                if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) cv.put(x, y, c);
            }
    } else {
        throw std::runtime_error(where + ": unknown shape " + kind);
    }
}

void make_toolbar(Mkdata& m) {
    const std::string source = m.read_text("studio/toolbar.txt");
    int number = 0;
    std::vector<std::vector<std::pair<int, std::string>>> pictures;  // each button's shapes and their lines
    for (const std::string_view view : plat::text_lines(source)) {
        const std::string text(view);
        // Counted before blank and # lines are skipped, so errors give the real line number.
        ++number;
        std::istringstream words(text);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "button") {
            // A button without shapes still keeps its place in the strip, fully transparent.
            pictures.emplace_back();
            continue;
        }
        if (pictures.empty()) throw std::runtime_error("studio/toolbar.txt:" + std::to_string(number) + ": shape before a button");
        pictures.back().emplace_back(number, text);
    }
    Canvas cv;
    cv.width = kW * static_cast<int>(pictures.size());
    cv.px.assign(static_cast<size_t>(cv.width) * kH, kTransparent);
    for (size_t i = 0; i < pictures.size(); ++i) {
        cv.left = static_cast<int>(i) * kW;
        for (const auto& [line_number, line_text] : pictures[i]) {
            const std::string where = "studio/toolbar.txt:" + std::to_string(line_number);
            std::istringstream words(line_text);
            std::string kind;
            words >> kind;
            std::vector<std::string> rest;
            for (std::string w; words >> w;) rest.push_back(w);
            if (rest.empty()) throw std::runtime_error(where + ": no colour");
            // The colour is the last word, whatever the shape: "rect 2 3 9 8 ff0000" leaves 2, 3,
            // 9, 8 as the numbers.
            const std::string colour = rest.back();
            rest.pop_back();
            // Exactly six hex digits, so the later stoul cannot throw or exceed 0xFFFFFF.
            if (colour.size() != 6 || colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw std::runtime_error(where + ": bad colour " + colour);
            std::vector<int> v;
            for (const std::string& w : rest) {
                try {
                    v.push_back(std::stoi(w));
                } catch (const std::exception&) {
                    throw std::runtime_error(where + ": bad number " + w);
                }
            }
            shape(cv, kind, v, static_cast<uint32_t>(std::stoul(colour, nullptr, 16)), where);
        }
    }
    const std::vector<uint8_t> bmp = plat::bmp_write(cv.width, kH, cv.px.data());
    if (bmp.empty()) throw std::runtime_error("studio/toolbar.txt: no pictures");
    m.write_loose("zqtoolbar.bmp", std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
}

}  // namespace

MKDATA_STEP(471, "editor toolbar", make_toolbar);
