// The management screens' data: the ".fgf" fonts made from the free DejaVu fonts with FreeType,
// the shared pictures (arrows, icon bar strips, menu corners, the box, the exit question and its
// buttons, the screen backgrounds and the placeholder overlay), drawn here with the 2D kit and
// written as BMP files into the main data library, and the signed entity definitions. The "fe"
// click sounds come with the sound library.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkdata.h"
#include "mkdata_canvas.h"
#include "mkdata_tools.h"
#include "platform/image/bmp.h"
#include "platform/kit2d.h"
#include "platform/kit2d/fgf.h"
#include "platform/kit2d/fontgen.h"
#include "player/datatables.h"
#include "player/launch_bases.h"

namespace {

constexpr const char* kLibrary = "RESLIB1A.RES";
// The craft and deck pictures of the launch and decks pages, and each part of the category strip.
constexpr int kStripPictureWidth = 56, kStripPictureHeight = 32;
constexpr int kStripRight = kStripPictureWidth - 1, kStripBottom = kStripPictureHeight - 1;
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct FontJob {
    const char* name;
    const char* ttf;
    int size;
};
constexpr FontJob kFonts[] = {
    {"small11.fgf", "DejaVuSans.ttf", 11},
    {"cognac10.fgf", "DejaVuSansCondensed-Bold.ttf", 10},
    {"crystl14.fgf", "DejaVuSans-Bold.ttf", 14},
};

std::vector<uint8_t> make_font(const FontJob& job) {
    plat::FgfFont font;
    std::string error;
    if (!plat::fgf_generate(std::string(kFontDir) + job.ttf, job.size, {}, font, &error))
        throw std::runtime_error(std::string("font ") + job.name + ": " + error);
    std::vector<uint8_t> bytes = plat::fgf_write(font);
    if (bytes.empty()) throw std::runtime_error(std::string("font ") + job.name + ": cannot encode");
    return bytes;
}

// The label of a screen on the icon bar.
const char* screen_label(int screen) {
    switch (screen) {
    case 7: return "OPTIONS";
    case 8: return "NAVIGATION";
    case 9: return "TRADE";
    case 10: return "MISSIONS";
    case 11: return "ROSTER";
    case 17: return "COMMLINK";
    case 18: return "LOGISTICS";
    case 19: return "TACTICAL";
    default: return "FLIGHT";
    }
}

// Stored, not deflated: a plain picture packs far tighter than the library accepts as plausible.
void add_picture(Mkdata& m, const char* name, const Canvas& c) { m.add(kLibrary, name, c.bmp(), false); }

// The logistics computer's pictures: the three page overlays (the tabs along the bottom left, the
// current page's lit; black elsewhere, so the shared background shows), the loadout button, the
// item-category buttons, the transfer and pod buttons, the gauges of the power page (slider01/02)
// and of the cargo pages (slider05/06), and the craft pictures the launch screen shares.
void make_logistix_pictures(Mkdata& m, plat::Kit2d& kit) {
    struct Tab {
        int left, right;
        const char* caption;
    };
    constexpr Tab kTabs[3] = {{52, 107, "DECKS"}, {108, 163, "CARGO"}, {164, 219, "POWER"}};
    const char* overlays[4][2] = {
        {"lx-on.bmp", ""}, {"lx-cra.bmp", "DECKS"}, {"lx-car.bmp", "CARGO"}, {"lx-pow.bmp", "POWER"}};
    for (auto& o : overlays) {
        Canvas c(kit, 640, 480);
        // The caption stands above the decks page's viewer.
        c.text_centre(4, "LOGISTICS COMPUTER", 0xE0E8F0);
        if (std::string(o[1]) == "DECKS") {
            // The viewer of the decks page: the title line (row 24) and the item's picture (256 x
            // 160 at row 40, column 50) on a panel of their own over the title band.
            c.fill(40, 22, 316, 202, 0x0A1420);
            c.frame(40, 22, 316, 202, 0x30485C);
        }
        for (const Tab& t : kTabs) c.tab(t.left, 427, t.right, 459, t.caption, std::string(t.caption) == o[1]);
        add_picture(m, o[0], c);
    }
    for (int s = 0; s < 2; ++s) {
        Canvas c(kit, 56, 26);
        c.fill(0, 0, 55, 25, s ? 0x2C5078 : 0x202428);
        c.frame(0, 0, 55, 25, s ? 0xC0E0FF : 0x484C50);
        // The plain form serves the decks page's service button, the lit one the loadout button.
        c.text_centre(6, s ? "LOADOUT" : "SERVICE", s ? 0xF0F0F0 : 0xC0C8D0);
        add_picture(m, ("lxcrb" + std::to_string(s) + ".bmp").c_str(), c);
    }
    const char* categories[8] = {"SYSTEM PARTS", "COMPONENTS", "DEVICES", "SUPPLIES",
                                 "WEAPONS",      "CONTRABAND", "SPECIAL", "CREW"};
    for (int k = 0; k < 8; ++k)
        for (int f = 0; f < 2; ++f) {
            Canvas c(kit, 120, 18);
            c.fill(0, 0, 119, 17, f ? 0x2C5078 : 0x1C3048);
            c.frame(0, 0, 119, 17, f ? 0xC0E0FF : 0x70A0D0);
            c.text_centre(3, categories[k], f ? 0xFFFFFF : 0xB0C8E0);
            add_picture(m, ("lxbut" + std::to_string(k + 1) + std::to_string(f) + ".bmp").c_str(), c);
        }
    // Transfer buttons: 0 a spare, 1 moves the whole stock into the pod, 2 dumps the pod's cargo
    // (lost), 3 unloads the pod back into the ship's stock.
    const struct {
        int width;
        const char* caption;
    } buttons[4] = {{80, "TRANSFER"}, {40, "ALL"}, {84, "DUMP CARGO"}, {84, "UNLOAD POD"}};
    for (int b = 0; b < 4; ++b) {
        const int w = buttons[b].width;
        Canvas c(kit, w, 18);
        c.fill(0, 0, w - 1, 17, b == 2 ? 0x582020 : 0x284868);
        c.frame(0, 0, w - 1, 17, b == 2 ? 0xF09090 : 0x90C0F0);
        c.text_centre(3, buttons[b].caption, 0xF0F0F0);
        add_picture(m, ("lxrb" + std::to_string(b) + ".bmp").c_str(), c);
    }
    // Gauges: a frame with its bar from column 12, and the fill drawn at (3, 14) of it. The decks
    // page draws a vehicle's gauges from column 165 with their figures right-aligned at 265: the
    // cargo and craft gauge ends before the figure.
    const struct {
        const char* frame;
        const char* fill;
        int width;
    } gauges[2] = {{"slider01.bmp", "slider02.bmp", 60}, {"slider05.bmp", "slider06.bmp", 76}};
    for (const auto& g : gauges) {
        Canvas f(kit, g.width, 14);
        f.fill(0, 0, g.width - 1, 13, 0x0C1620);
        f.frame(12, 0, g.width - 1, 13, 0x6090C0);
        f.fill(3, 6, 8, 7, 0x6090C0);
        add_picture(m, g.frame, f);
        const int fill_width = g.width - 14 - 4;
        Canvas b(kit, fill_width, 8);
        for (int x = 0; x < fill_width; ++x) b.fill(x, 0, x, 7, x * 2 < fill_width ? 0x30A0F0 : 0x60C8FF);
        add_picture(m, g.fill, b);
    }
    // Craft pictures 1-16, plain and lit: a craft's outline and its number. 56 x 32: on the launch
    // page the picture stands at row 15 above the flight status line (row 50), and on the decks
    // page four of them and the strip's arrows end left of the system list (column 330).
    for (int n = 1; n <= 16; ++n)
        for (int s = 0; s < 2; ++s) {
            Canvas c(kit, kStripPictureWidth, kStripPictureHeight);
            c.fill(0, 0, kStripRight, kStripBottom, s ? 0x284868 : 0x182430);
            c.frame(0, 0, kStripRight, kStripBottom, s ? 0xC0E0FF : 0x506070);
            c.fill(12, 8, 44, 11, s ? 0xD0E0F0 : 0x8090A0);
            c.fill(25, 4, 31, 16, s ? 0xD0E0F0 : 0x8090A0);
            c.text_centre(18, std::to_string(n), s ? 0xFFFFFF : 0xA0A8B0);
            char name[40];
            std::snprintf(name, sizeof name, "crabut%02d%d.bmp", n, s);
            add_picture(m, name, c);
        }
}

// The decks and craft page: the category strip (four parts: decks, flight craft, shuttles,
// ground vehicles), the deck pictures of the item strip (the size of the craft pictures), and the
// repair panel's buttons lxcbut<b><lit>: 0 replace, 1 repair, 2 variant, 3 spare, 4 the status
// panel's header.
void make_decks_pictures(Mkdata& m, plat::Kit2d& kit) {
    {
        const char* parts[4] = {"DECKS", "FLIGHT", "SHUTTLE", "VEHICLE"};
        constexpr int kPart = kStripPictureWidth + 2;
        Canvas c(kit, 4 * kPart, kStripPictureHeight);
        for (int i = 0; i < 4; ++i) {
            const int x = i * kPart;
            c.fill(x, 0, x + kStripRight, kStripBottom, 0x1C3048);
            c.frame(x, 0, x + kStripRight, kStripBottom, 0x70A0D0);
            c.fill(x + 14, 6, x + 41, 9, 0x8090A0);
            c.text_at(x + 28, 16, parts[i], 0xD0E0F0);
        }
        add_picture(m, "lx-but.bmp", c);
    }
    const char* decks[4] = {"DECK 1", "DECK 2", "DECK 3", "S-DECK"};
    for (int d = 0; d < 4; ++d) {
        Canvas c(kit, kStripPictureWidth, kStripPictureHeight);
        c.fill(0, 0, kStripRight, kStripBottom, 0x182430);
        c.frame(0, 0, kStripRight, kStripBottom, 0x506070);
        for (int k = 0; k <= d; ++k) c.fill(8, 4 + 3 * k, 47, 4 + 3 * k, 0x8090A0);
        c.text_centre(18, decks[d], 0xC0C8D0);
        add_picture(m, ("lx-deck" + std::to_string(d + 1) + ".bmp").c_str(), c);
    }
    const char* buttons[5] = {"REPLACE UNIT", "REPAIR SYSTEM", "CHOOSE VARIANT", "", "REPAIR STATUS"};
    for (int b = 0; b < 5; ++b)
        for (int lit = 0; lit < 2; ++lit) {
            Canvas c(kit, 255, 18);
            const bool header = b == 4;
            c.fill(0, 0, 254, 17, header ? 0x204060 : lit ? 0x2C5078 : 0x202428);
            c.frame(0, 0, 254, 17, header ? 0x90C0F0 : lit ? 0xC0E0FF : 0x484C50);
            c.text_centre(3, buttons[b], header || lit ? 0xF0F0F0 : 0x686C70);
            add_picture(m, ("lxcbut" + std::to_string(b) + std::to_string(lit) + ".bmp").c_str(), c);
        }
}

// The new-career form and the roster: the form's picture and gear switches (srb50, srb51), a
// picture per launch base (its key + ".bmp") and per asset class (its model with "bmp" for the
// extension), the roster's overlay (ros-on) and its page images ros<page><lit>. Base names must
// fit the player record's dock field and class names its asset class field: longer ones are
// refused.
void make_career_pictures(Mkdata& m, plat::Kit2d& kit) {
    const char* switches[2] = {"PICTURE", "GEAR"};
    for (int i = 0; i < 2; ++i) {
        Canvas c(kit, 72, 24);
        c.fill(0, 0, 71, 23, 0x284868);
        c.frame(0, 0, 71, 23, 0x90C0F0);
        c.text_centre(5, switches[i], 0xF0F0F0);
        add_picture(m, ("srb5" + std::to_string(i) + ".bmp").c_str(), c);
    }
    // A base is 300 x 260; an asset class 320 x 200 (the logistics decks page scales it to 256 x 160,
    // dropping every fifth row and column: its caption is drawn two pixels thick, so that no stroke
    // of a letter is lost with them).
    auto scene = [&](const std::string& name, const std::string& caption, uint32_t sky, uint32_t body, int w, int h,
                     bool thick) {
        Canvas c(kit, w, h);
        for (int y = 0; y < h; ++y) c.fill(0, y, w - 1, y, sky + static_cast<uint32_t>(y / 26) * 0x020304);
        c.fill(w / 2 - 80, h / 3, w / 2 + 80, h / 3 + 80, body);
        c.frame(w / 2 - 80, h / 3, w / 2 + 80, h / 3 + 80, 0xD0E0F0);
        c.fill(w / 2 - 10, h / 3 - 50, w / 2 + 10, h / 3, body);
        for (int d = 0; d < (thick ? 4 : 1); ++d) c.text_at(w / 2 + d % 2, h - 40 + d / 2, caption, 0xF0F0F0);
        add_picture(m, name.c_str(), c);
    };
    for (const LaunchBaseRow* b = launch_bases; b->launch_base; ++b) {
        if (std::string(b->launch_base).size() > 11 || std::string(b->start_region).size() > 12 ||
            std::string(b->launch_zone).size() > 12)
            throw std::runtime_error(std::string("launch base ") + b->launch_base + ": name longer than its record field");
        scene(std::string(b->picture) + ".bmp", b->launch_base, 0x081828, 0x506070, 300, 260, false);
    }
    const std::string assets = m.read_source("player/assets.ini");
    for (size_t at = assets.find("ASSET "); at != std::string::npos; at = assets.find("ASSET ", at + 1)) {
        const size_t open = assets.find('{', at), close = assets.find('}', at);
        if (open == std::string::npos || close == std::string::npos || close < open) break;
        std::vector<std::string> fields;
        std::string field;
        for (char ch : assets.substr(open + 1, close - open - 1)) {
            if (ch == ',') fields.push_back(field), field.clear();
            else if (ch != ' ') field += ch;
        }
        fields.push_back(field);
        if (fields.size() < 4) continue;
        if (fields[2].size() > 17) throw std::runtime_error("asset class " + fields[2] + ": longer than 17 characters");
        const size_t dot = fields[3].rfind('.');
        scene(fields[3].substr(0, dot) + ".bmp", fields[2], 0x000000, 0x607080, 320, 200, true);
    }
    {
        // The roster's overlay: a frame around the page area (black elsewhere).
        Canvas c(kit, 640, 480);
        c.frame(18, 58, 621, 461, 0x30485C);
        add_picture(m, "ros-on.bmp", c);
    }
    const char* pages[9] = {"STATISTICS", "COMMAND",  "PILOTS",  "SYSTEM ENG.", "FLIGHT ENG.",
                            "MEDICS",     "MARINES",  "GUESTS",  "PRISONERS"};
    for (int p = 0; p < 9; ++p)
        for (int lit = 0; lit < 2; ++lit) {
            Canvas c(kit, 120, 20);
            c.fill(0, 0, 119, 19, lit ? 0x3870B0 : 0x243444);
            c.frame(0, 0, 119, 19, 0x90C0F0);
            c.text_centre(3, pages[p], 0xF0F0F0);
            add_picture(m, ("ros" + std::to_string(p) + std::to_string(lit) + ".bmp").c_str(), c);
        }
}

// The launch and loadout pages' pictures: the launch page's kind strip and menu lamenu<lit>
// (three 23-row entries: flight craft, shuttles, ground vehicles), the loadout strip's pictures
// tlob0-5 (weapons, probes, mines, crew, cargo, drone; the size of the craft pictures) and tlob6
// (the five kinds side by side in equal parts: transporter hold, capital ship, flight craft,
// shuttles, ground vehicles), the "no craft loaded" picture none<lit> and the unload-all and
// jettison-all buttons uldall<lit>, jetall<lit>.
void make_tactical_craft_pictures(Mkdata& m, plat::Kit2d& kit) {
    const char* kinds[3] = {"FLIGHT CRAFT", "SHUTTLES", "VEHICLES"};
    for (int lit = 0; lit < 2; ++lit) {
        Canvas c(kit, 120, 69);
        for (int k = 0; k < 3; ++k) {
            const int y = k * 23;
            c.fill(0, y, 119, y + 21, lit ? 0x2C5078 : 0x1C3048);
            c.frame(0, y, 119, y + 21, lit ? 0xC0E0FF : 0x70A0D0);
            c.text_centre(y + 4, kinds[k], 0xE0E8F0);
        }
        add_picture(m, ("lamenu" + std::to_string(lit) + ".bmp").c_str(), c);
    }
    const char* functions[6] = {"WEAPONS", "PROBES", "MINES", "CREW", "CARGO", "DRONE"};
    for (int f = 0; f < 6; ++f) {
        Canvas c(kit, 64, 40);
        c.fill(0, 0, 63, 39, 0x1C3048);
        c.frame(0, 0, 63, 39, 0x70A0D0);
        c.fill(20, 8, 43, 12, 0x8090A0);
        c.text_centre(20, functions[f], 0xE0E8F0);
        add_picture(m, ("tlob" + std::to_string(f) + ".bmp").c_str(), c);
    }
    {
        const char* parts[5] = {"HOLD", "SHIP", "FLIGHT", "SHUTTLE", "VEHICLE"};
        Canvas c(kit, 5 * 64, 40);
        for (int i = 0; i < 5; ++i) {
            const int x = i * 64;
            c.fill(x + 1, 0, x + 62, 39, 0x1C3048);
            c.frame(x + 1, 0, x + 62, 39, 0x70A0D0);
            c.fill(x + 20, 8, x + 43, 12, 0x8090A0);
            c.text_at(x + 32, 20, parts[i], 0xE0E8F0);
        }
        add_picture(m, "tlob6.bmp", c);
    }
    for (int lit = 0; lit < 2; ++lit) {
        Canvas c(kit, 64, 40);
        c.fill(0, 0, 63, 39, lit ? 0x284868 : 0x182430);
        c.frame(0, 0, 63, 39, lit ? 0xC0E0FF : 0x506070);
        c.text_centre(14, "NONE", lit ? 0xFFFFFF : 0xA0A8B0);
        add_picture(m, ("none" + std::to_string(lit) + ".bmp").c_str(), c);
        const char* buttons[2][2] = {{"uldall", "UNLOAD ALL"}, {"jetall", "JETTISON ALL"}};
        for (const auto& b : buttons) {
            Canvas w(kit, 100, 24);
            w.fill(0, 0, 99, 23, lit ? 0x2C5078 : 0x202428);
            w.frame(0, 0, 99, 23, lit ? 0xC0E0FF : 0x484C50);
            w.text_centre(5, b[1], lit ? 0xF0F0F0 : 0x9098A0);
            add_picture(m, (std::string(b[0]) + std::to_string(lit) + ".bmp").c_str(), w);
        }
    }
}

// The tactical computer's pictures: the overlays of the tab screen (tac-on), the crew page
// (tac-cre) and the medical bay (tac-med) with the four tab captions along the bottom left (the
// current page's lit; black elsewhere, so the shared background shows), and the medical bay's
// action buttons tmb<action><state> (treat, clone, release, cure; 0 greyed, 1 live).
void make_tactical_pictures(Mkdata& m, plat::Kit2d& kit) {
    struct Tab {
        int left, right;
        const char* caption;
    };
    constexpr Tab kTabs[4] = {{52, 107, "CREW"}, {108, 163, "LAUNCH"}, {164, 219, "LOADOUT"}, {220, 275, "MEDICAL"}};
    const char* overlays[5][2] = {{"tac-on.bmp", ""},           {"tac-cre.bmp", "CREW"}, {"tac-med.bmp", "MEDICAL"},
                                  {"tac-lau.bmp", "LAUNCH"}, {"tac-loa.bmp", "LOADOUT"}};
    for (auto& o : overlays) {
        Canvas c(kit, 640, 480);
        c.text_at(350, 4, "TACTICAL COMPUTER", 0xE0E8F0);
        for (const Tab& t : kTabs) {
            const bool lit = std::string(t.caption) == o[1];
            c.fill(t.left, 429, t.right, 459, lit ? 0x2C5078 : 0x1C3048);
            c.frame(t.left, 429, t.right, 459, lit ? 0xC0E0FF : 0x70A0D0);
            c.text_at((t.left + t.right) / 2, 438, t.caption, 0xE0E8F0);
        }
        // The launch page's craft lines (flight status at row 50 to the co-pilot or the crew
        // count) stand in a box of their own below the craft's picture, clear of the title band.
        if (std::string(o[1]) == "LAUNCH") {
            c.fill(18, 47, 346, 143, 0x101828);
            c.frame(18, 47, 346, 143, 0x30485C);
        }
        // The medical bay's column headers (rows 52 and 68, over the rules at 84 and 86) stand on
        // a panel of their own, so the title band's line does not run through them; the panel
        // starts below the icon bar's SCREENS tab (rows 24 to 50).
        if (std::string(o[1]) == "MEDICAL") {
            c.fill(40, 51, 470, 92, 0x101828);
            c.frame(40, 51, 470, 92, 0x30485C);
        }
        add_picture(m, o[0], c);
    }
    const char* actions[4] = {"TREAT", "CLONE", "RELEASE", "CURE"};
    for (int a = 0; a < 4; ++a)
        for (int s = 0; s < 2; ++s) {
            Canvas c(kit, 100, 24);
            c.fill(0, 0, 99, 23, s ? 0x2C5078 : 0x202428);
            c.frame(0, 0, 99, 23, s ? 0xC0E0FF : 0x484C50);
            c.text_centre(5, actions[a], s ? 0xF0F0F0 : 0x686C70);
            add_picture(m, ("tmb" + std::to_string(a) + std::to_string(s) + ".bmp").c_str(), c);
        }
    make_tactical_craft_pictures(m, kit);
}

// The navigation computer and the trade computer: the navigation overlay (a frame round the map
// view at row 60, column 20, 590 x 350), the galaxy map drawn from the star chart (a mark and the
// name at each planet's map position, on a field of faint stars; larger than the view so that it
// scrolls), the trade and information overlays with their two tabs, the violation box and the
// row buttons tcbut<kind><state> (buy, sell, recruit; 0 nothing to trade, 1 available).
void make_navtrade_pictures(Mkdata& m, plat::Kit2d& kit) {
    {
        Canvas c(kit, 640, 480);
        c.text_centre(20, "NAVIGATION COMPUTER", 0xE0E8F0);
        c.frame(17, 57, 612, 412, 0x70A0D0);
        c.frame(18, 58, 611, 411, 0x30485C);
        add_picture(m, "navitron.bmp", c);
    }
    {
        std::vector<StarRecord> stars;
        std::vector<PlanetRecord> planets;
        std::string error;
        if (!navchart_ini_parse(m.read_text("player/navchart.ini"), stars, planets, &error))
            throw std::runtime_error("navchart.ini: " + error);
        // Half a view (and a little) beyond the farthest place, so that the view can be centred on
        // any place; the chart keeps every place as far from the map's top and left edges.
        int width = 1000, height = 700;
        for (const PlanetRecord& p : planets) {
            width = std::max(width, p.XLoc() + 300);
            height = std::max(height, p.YLoc() + 180);
        }
        Canvas c(kit, width, height);
        c.fill(0, 0, width - 1, height - 1, 0x040814);
        for (int k = 0; k < width * height / 900; ++k) {
            const uint32_t h = mkdata_tools::mix(static_cast<uint32_t>(k), 7, 0x6A1A);
            const int x = static_cast<int>(h % static_cast<uint32_t>(width));
            const int y = static_cast<int>((h >> 12) % static_cast<uint32_t>(height));
            c.fill(x, y, x, y, (h >> 28) > 10 ? 0x8088A0 : 0x384058);
        }
        for (int x = 0; x < width; x += 100) c.fill(x, 0, x, height - 1, 0x0C1628);
        for (int y = 0; y < height; y += 100) c.fill(0, y, width - 1, y, 0x0C1628);
        for (const PlanetRecord& p : planets) {
            const int x = p.XLoc(), y = p.YLoc();
            c.frame(x - 6, y - 6, x + 6, y + 6, 0x70A0D0);
            c.fill(x - 3, y - 3, x + 3, y + 3, 0xFFD040);
            c.text_at(x + 12 + static_cast<int>(p.Name().size()) * 4, y - 6, p.Name(), 0xC0D0E0);
        }
        add_picture(m, "galaxy.bmp", c);
    }
    const char* overlays[2][2] = {{"tra-trad.bmp", "TRADE"}, {"tra-info.bmp", "INFORMATION"}};
    const struct {
        int left, right;
        const char* caption;
    } tabs[2] = {{53, 135, "TRADE"}, {136, 220, "INFORMATION"}};
    for (auto& o : overlays) {
        Canvas c(kit, 640, 480);
        c.text_centre(20, "TRADE COMPUTER", 0xE0E8F0);
        for (const auto& t : tabs) c.tab(t.left, 428, t.right, 460, t.caption, std::string(t.caption) == o[1]);
        add_picture(m, o[0], c);
    }
    {
        Canvas c(kit, 420, 190);
        c.fill(0, 0, 419, 189, 0x281014);
        c.frame(0, 0, 419, 189, 0xF09090);
        c.frame(2, 2, 417, 187, 0x804040);
        c.text_centre(30, "VIOLATION", 0xFFD0D0);
        c.text_centre(60, "ILLEGAL ITEMS DETECTED IN CARGO BAY", 0xF0E0E0);
        c.text_centre(82, "THE CONTRABAND HAS BEEN CONFISCATED", 0xC0B0B0);
        add_picture(m, "iibox.bmp", c);
    }
    const char* kinds[3] = {"BUY", "SELL", "HIRE"};
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 2; ++s) {
            Canvas c(kit, 44, 14);
            c.fill(0, 0, 43, 13, s ? 0x284868 : 0x202428);
            c.frame(0, 0, 43, 13, s ? 0x90C0F0 : 0x484C50);
            c.text_centre(1, kinds[k], s ? 0xF0F0F0 : 0x686C70);
            add_picture(m, ("tcbut" + std::to_string(k) + std::to_string(s) + ".bmp").c_str(), c);
        }
}

void make_frontend(Mkdata& m) {
    plat::Kit2d kit;
    int font_handle = 0;
    for (const FontJob& job : kFonts) {
        const std::vector<uint8_t> bytes = make_font(job);
        m.add(kLibrary, job.name, bytes);
        if (std::string(job.name) == "small11.fgf") font_handle = kit.font_load(bytes);
    }
    kit.font_select(font_handle);

    // Arrows: up, down, left, right, and the picture strips' previous (left) and next (right);
    // state 0 plain, 1 lit. 12 x 12: the screens set pairs of them 12 pixels apart (the engineer
    // list's up and down, the options' left and right, the new-career form's count buttons).
    for (int a = 0; a < 6; ++a)
        for (int s = 0; s < 2; ++s) {
            Canvas c(kit, 12, 12);
            c.fill(0, 0, 11, 11, s ? 0x305070 : 0x202830);
            c.frame(0, 0, 11, 11, s ? 0x90C0F0 : 0x607080);
            c.triangle(a < 4 ? a : a - 2, s ? 0xF0F0FF : 0xA0A8B0);
            std::string name = "ar" + std::to_string(a) + std::to_string(s) + ".bmp";
            add_picture(m, name.c_str(), c);
        }
    // Icon bar strips: six menu states, each plain and lit. A strip is 112 columns wide: a
    // 10-row head, then one labelled item of 19 rows per screen from row 11, then a foot.
    static const std::vector<int> kStates[6] = {
        {20, 18, 19, 8, 11, 10, 17, 7}, {20, 18, 19, 9, 8, 10, 17, 7}, {20, 18, 8, 10, 17, 7},
        {20, 18, 9, 8, 10, 17, 7},      {20, 8, 10, 17, 7},             {20},
    };
    for (int i = 0; i < 12; ++i) {
        const std::vector<int>& entries = kStates[i / 2];
        const bool lit = i & 1;
        const int height = 11 + 19 * static_cast<int>(entries.size()) + 5;
        Canvas c(kit, 112, height);
        c.fill(0, 0, 111, height - 1, 0x182028);
        c.frame(0, 0, 111, height - 1, 0x70A0D0);
        c.fill(1, 1, 110, 9, 0x2C4058);
        for (size_t n = 0; n < entries.size(); ++n) {
            const int top = 11 + 19 * static_cast<int>(n);
            c.fill(3, top + 1, 108, top + 17, lit ? 0x3870B0 : 0x243444);
            c.frame(3, top + 1, 108, top + 17, lit ? 0xC0E0FF : 0x506070);
            c.text_centre(top + 4, screen_label(entries[n]), lit ? 0xFFFFFF : 0xB0B8C0);
        }
        add_picture(m, ("imenu" + std::to_string(i) + ".bmp").c_str(), c);
    }
    const char* corners[4] = {"menu-tl.bmp", "menu-tr.bmp", "menu-bl.bmp", "menu-br.bmp"};
    for (int i = 0; i < 4; ++i) {
        Canvas c(kit, 8, 8);
        const int x = (i & 1) ? 7 : 0, y = (i & 2) ? 7 : 0;
        c.fill(0, y, 7, y, 0x70A0D0);
        c.fill(x, 0, x, 7, 0x70A0D0);
        add_picture(m, corners[i], c);
    }
    {
        Canvas c(kit, 200, 100);
        c.fill(0, 0, 199, 99, 0x101820);
        c.frame(0, 0, 199, 99, 0x70A0D0);
        add_picture(m, "thebox.bmp", c);
    }
    {
        Canvas c(kit, 420, 160);
        c.fill(0, 0, 419, 159, 0x141C28);
        c.frame(0, 0, 419, 159, 0x70A0D0);
        c.frame(2, 2, 417, 157, 0x405870);
        c.text_centre(40, "LEAVE THE GAME?", 0xE0E8F0);
        add_picture(m, "exit.bmp", c);
    }
    // The saved-game and profile buttons "srb<kind><enabled>.bmp": kind 0 OK (load, and yes in
    // the exit question), 1 EXIT (no), 2 DELETE, 3 START; the disabled forms are greyed.
    const char* kinds[4] = {"OK", "EXIT", "DELETE", "START"};
    for (int k = 0; k < 4; ++k)
        for (int e = 0; e < 2; ++e) {
            Canvas c(kit, 64, 24);
            c.fill(0, 0, 63, 23, e ? 0x284868 : 0x202428);
            c.frame(0, 0, 63, 23, e ? 0x90C0F0 : 0x484C50);
            c.text_centre(5, kinds[k], e ? 0xF0F0F0 : 0x686C70);
            add_picture(m, ("srb" + std::to_string(k) + std::to_string(e) + ".bmp").c_str(), c);
        }
    {
        // A slot or profile row button (its white copy marks the chosen row).
        Canvas c(kit, 280, 24);
        c.fill(0, 0, 279, 23, 0x1C3048);
        c.frame(0, 0, 279, 23, 0x6090C0);
        add_picture(m, "blnkbut.bmp", c);
    }
    {
        // The save box: a title line and room for its two buttons.
        Canvas c(kit, 320, 112);
        c.fill(0, 0, 319, 111, 0x141C28);
        c.frame(0, 0, 319, 111, 0x70A0D0);
        c.text_centre(14, "SAVE GAME", 0xE0E8F0);
        c.text_at(48, 50, "TITLE:", 0xB0B8C0);
        c.fill(87, 48, 300, 65, 0x05080C);
        add_picture(m, "ros-sa.bmp", c);
    }
    // The overlays of the profiles screen (srs0: resume, srs3: replace) and the save screen
    // (srs1): a title over the two columns, black (the background shows) elsewhere. The column
    // headers end above row 70, where the new-career form's panel begins.
    const char* overlays[3][2] = {{"srs0.bmp", "PLAYER PROFILES"}, {"srs1.bmp", "SAVE GAME"}, {"srs3.bmp", "SELECT A PROFILE"}};
    for (auto& o : overlays) {
        Canvas c(kit, 640, 480);
        c.text_centre(20, o[1], 0xE0E8F0);
        c.text_at(165, 57, "PROFILES", 0x90A0B0);
        c.text_at(470, 57, "SAVED GAMES", 0x90A0B0);
        add_picture(m, o[0], c);
    }
    for (const char* name : {"febase.bmp", "locbak.bmp"}) {
        // The screen backgrounds: a dark blue gradient, a title band and a frame; the shared
        // background of the management screens has the icon bar's tab at the top right.
        Canvas c(kit, 640, 480);
        for (int y = 0; y < 480; ++y) {
            const uint32_t v = static_cast<uint32_t>(12 + y * 24 / 480);
            c.fill(0, y, 639, y, v << 16 | (v + 6) << 8 | (v + 18));
        }
        c.fill(0, 0, 639, 56, 0x1C2C40);
        c.fill(0, 57, 639, 58, 0x70A0D0);
        c.frame(0, 0, 639, 479, 0x70A0D0);
        c.frame(8, 66, 631, 471, 0x30485C);
        if (std::string(name) == "locbak.bmp") {
            c.fill(452, 24, 564, 50, 0x2C4058);
            c.frame(452, 24, 564, 50, 0x90C0F0);
            c.text_at(508, 31, "SCREENS", 0xE0E8F0);
        }
        add_picture(m, name, c);
    }
    {
        // The options screen's overlay: its five tabs along the bottom (black elsewhere, so the
        // shared background shows), and its two binding-page buttons.
        Canvas c(kit, 640, 480);
        const struct {
            int left, right;
            const char* caption;
        } tabs[5] = {{52, 132, "BINDINGS"}, {140, 218, "OPTIONS"}, {227, 305, "SAVE"}, {314, 392, "RESTORE"},
                     {401, 480, "EXIT"}};
        for (const auto& tab : tabs) {
            c.fill(tab.left, 430, tab.right, 456, 0x1C3048);
            c.frame(tab.left, 430, tab.right, 456, 0x70A0D0);
            c.text_at((tab.left + tab.right) / 2, 437, tab.caption, 0xE0E8F0);
        }
        add_picture(m, "con-on.bmp", c);
        const char* pages[2] = {"JOYSTICK", "FIRST PERSON"};
        for (int i = 0; i < 2; ++i) {
            Canvas b(kit, 100, 18);
            b.fill(0, 0, 99, 17, 0x284868);
            b.frame(0, 0, 99, 17, 0x90C0F0);
            b.text_centre(3, pages[i], 0xF0F0F0);
            add_picture(m, ("con" + std::to_string(i + 1) + ".bmp").c_str(), b);
        }
    }
    make_logistix_pictures(m, kit);
    make_decks_pictures(m, kit);
    make_career_pictures(m, kit);
    make_tactical_pictures(m, kit);
    make_navtrade_pictures(m, kit);
    // The careers and starting ships a new commander may choose.
    m.add_signed(kLibrary, "entity.ini", m.read_source("player/entity.ini"));
}

}  // namespace

MKDATA_STEP(460, "front-end fonts and pictures", make_frontend);
