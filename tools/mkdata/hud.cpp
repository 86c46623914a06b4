// The HUD's data: its two TrueType fonts (free fonts copied under the names the game loads from
// its folder, data/hud/fonts.txt) and the icon sheets drawn from data/hud/icons.txt into the
// HUD library, RESLIB3.RES.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkdata.h"
#include "mkdata_tools.h"
#include "platform/image/tga.h"

namespace {

// A sheet is a 4 by 4 grid of 64-pixel cells. The 4 and the 16 also stand as literals further
// down, so a change of either size must reach them too.
constexpr int kCell = 64, kSheet = 256;

// Whether the cell pixel (x, y), 0..63, belongs to the shape.
bool covers(const std::string& shape, int x, int y) {
    // The round shapes measure from 31.5, the true middle of 0..63, while the others count whole
    // pixels from 32. So "box" covers 11..53, 43 pixels, and sits half a pixel off the centre.
    const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
    const int ax = std::abs(x - 32), ay = std::abs(y - 32);
    if (shape == "ring") return r > 20 && r < 26;
    if (shape == "disc") return r < 24;
    if (shape == "box") return ax < 22 && ay < 22;
    if (shape == "frame") return (ax < 24 && ay < 24) && !(ax < 19 && ay < 19);
    if (shape == "cross") return (ax < 4 && ay < 26) || (ay < 4 && ax < 26);
    if (shape == "diamond") return ax + ay < 26;
    // The halving is integer division: row 11 gives 0 and stays empty, row 12 lights only x = 32,
    // and row 53 lights 12..52.
    if (shape == "up") return y > 10 && y < 54 && ax < (y - 10) / 2;
    if (shape == "down") return y > 10 && y < 54 && ax < (54 - y) / 2;
    // Only the odd 8-pixel columns are filled, each taller than the last: column 1 covers rows
    // 43..55, column 3 rows 29..55, and column 7 is cut off at row 9 by the y > 8 test.
    if (shape == "bars") return y > 8 && y < 56 && (x / 8) % 2 == 1 && (56 - y) < (x / 8 + 1) * 7;
    if (shape == "dot") return r < 8;
    throw std::runtime_error("unknown shape " + shape);
}

void make_hud(Mkdata& m) {
    for (const auto& [n, line] : mkdata_tools::table_lines(m.read_text("hud/fonts.txt"))) {
        std::istringstream in(line);
        std::string name, source;
        const std::string where = "hud/fonts.txt:" + std::to_string(n);
        if (!(in >> name >> source)) throw std::runtime_error(where + ": name and font expected");
        loose_path_check(name, where);
        std::vector<uint8_t> bytes;
        try {
            // The font's path is used as written, without the data folder that read_text puts in
            // front of its own.
            bytes = mkdata_tools::read_whole(source);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where + ": " + e.what());
        }
        m.write_loose(name, std::string(bytes.begin(), bytes.end()), where);
    }
    // Sheets in file order; cell lines draw into a sheet named above them.
    std::vector<std::pair<std::string, std::vector<uint32_t>>> sheets;
    const auto fail = [](int n, const std::string& what) { return std::runtime_error("hud/icons.txt:" + std::to_string(n) + ": " + what); };
    for (const auto& [n, line] : mkdata_tools::table_lines(m.read_text("hud/icons.txt"))) {
        std::istringstream in(line);
        std::string name, colour, shape;
        if (line.rfind("cell ", 0) == 0) {
            std::string word;
            int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
            if (!(in >> word >> name >> r0 >> r1 >> c0 >> c1 >> shape))
                throw fail(n, "cell, sheet, rows, columns and shape expected");
            // The ranges are half open, so 256 is allowed as an end. Refusing empty ranges also
            // keeps the divisions below from dividing by zero.
            if (r0 < 0 || c0 < 0 || r1 > kSheet || c1 > kSheet || r1 <= r0 || c1 <= c0) throw fail(n, "cell outside the sheet");
            auto it = std::find_if(sheets.begin(), sheets.end(), [&](const auto& s) { return s.first == name; });
            if (it == sheets.end()) throw fail(n, "no sheet " + name + " above");
            try {
                // Each sheet pixel is scaled back to the 64-pixel shape: in a cell 32 wide, offset
                // 10 tests shape column 20. Uncovered pixels are left alone, so cells can be laid
                // over earlier drawing.
                for (int y = r0; y < r1; ++y)
                    for (int x = c0; x < c1; ++x)
                        if (covers(shape, (x - c0) * kCell / (c1 - c0), (y - r0) * kCell / (r1 - r0)))
                            it->second[static_cast<size_t>(y) * kSheet + x] = 0xFFFFFFFFu;
            } catch (const std::runtime_error& e) {
                throw fail(n, e.what());
            }
            continue;
        }
        if (!(in >> name >> colour) || colour.size() != 6) throw fail(n, "name and RRGGBB colour expected");
        const uint32_t rgb = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
        // Zero is fully transparent. A line with no shapes is valid and gives a blank sheet for
        // later cell lines.
        std::vector<uint32_t> px(static_cast<size_t>(kSheet) * kSheet, 0);
        for (int cell = 0; in >> shape; ++cell) {
            // Tested before drawing, since cell 16 would start at row 256, past the end of the
            // pixels.
            if (cell >= (kSheet / kCell) * (kSheet / kCell)) throw fail(n, "more than 16 cells");
            // Cells fill row by row: cell 6 lands at column 2, row 1, so at x 128, y 64.
            const int cx = (cell % 4) * kCell, cy = (cell / 4) * kCell;
            try {
                for (int y = 0; y < kCell; ++y)
                    for (int x = 0; x < kCell; ++x)
                        if (covers(shape, x, y)) px[static_cast<size_t>(cy + y) * kSheet + cx + x] = 0xFF000000u | rgb;
            } catch (const std::runtime_error& e) {
                throw fail(n, e.what());
            }
        }
        sheets.emplace_back(name, std::move(px));
    }
    // Encoding waits until the whole table is read, because a cell line may still change any sheet
    // above it.
    for (const auto& [name, px] : sheets) {
        plat::TgaWriteOptions o;
        o.bits = 32;
        o.attribute_bits = 8;
        o.rle = true;
        m.add("RESLIB3.RES", name, plat::tga_write(kSheet, kSheet, px.data(), o));
    }
}

}  // namespace

MKDATA_STEP(460, "hud fonts and icon sheets", make_hud);
