// The commlink, dock and mission screens' data: the commlink overlays (com-log, com-dead,
// com-clr, com-sta) with their tabs and exit button, the dock menu overlay (dock-but) and the
// station and starbase pictures (STATION01-11, STARBASE01-08), the mission screen's overlays by
// mode (mis-, ta-, ia- with "back" and lit "on"), and the scenario descriptions: every
// data/missions/<scenario>.des goes into the main library with CR LF line ends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <strings.h>

#include "frontend/dock.h"
#include "mkdata.h"
#include "platform/text_lines.h"
#include "player/launch_bases.h"
#include "mkdata_canvas.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLibrary = "RESLIB1A.RES";

void add_picture(Mkdata& m, const std::string& name, const Canvas& c) { m.add(kLibrary, name, c.bmp(), false); }

struct Button {
    int left, top, right, bottom;
    const char* caption;
};

void button(Canvas& c, const Button& b, bool lit) {
    c.fill(b.left, b.top, b.right, b.bottom, lit ? 0x2C5078 : 0x1C3048);
    c.frame(b.left, b.top, b.right, b.bottom, lit ? 0xC0E0FF : 0x70A0D0);
    c.text_at((b.left + b.right) / 2, (b.top + b.bottom) / 2 - 6, b.caption, 0xE0E8F0);
}

// Commlink: the title, and the log, status and clear tabs (one of them lit) or the exit button.
void make_commlink(Mkdata& m, plat::Kit2d& kit) {
    constexpr Button kTabs[3] = {{52, 427, 105, 458, "LOG"}, {106, 427, 164, 458, "STATUS"}, {165, 427, 219, 458, "CLEAR"}};
    const struct { const char* name; int lit; } kOverlays[3] = {{"com-log.bmp", 0}, {"com-sta.bmp", 1}, {"com-clr.bmp", 2}};
    for (const auto& o : kOverlays) {
        Canvas c(kit, 640, 480);
        c.text_at(350, 4, "COMMLINK", 0xE0E8F0);
        for (int t = 0; t < 3; ++t) button(c, kTabs[t], t == o.lit);
        add_picture(m, o.name, c);
    }
    Canvas c(kit, 640, 480);
    c.text_at(350, 4, "COMMLINK - OFFICIAL MESSAGE", 0xE0E8F0);
    c.frame(90, 80, 600, 340, 0x405870);
    button(c, {50, 430, 220, 460, "EXIT"}, false);
    add_picture(m, "com-dead.bmp", c);
}

// A station picture: stars, the planet's limb and the station's hull, ring and lights; a
// starbase is a domed tower on the ground. The seed keeps each picture its own.
void station_scene(Canvas& c, int seed, bool starbase, const std::string& label) {
    c.fill(0, 0, 639, 479, starbase ? 0x101820 : 0x02040A);
    unsigned s = 977u * static_cast<unsigned>(seed) + 17u;
    auto next = [&s] { return s = s * 1103515245u + 12345u, (s >> 8) & 0xFFFF; };
    for (int i = 0; i < 160; ++i) {
        const int x = static_cast<int>(next() % 640), y = static_cast<int>(next() % (starbase ? 220 : 480));
        const uint32_t v = 0x60 + next() % 0x90;
        c.fill(x, y, x, y, v << 16 | v << 8 | v);
    }
    const uint32_t hue = 0x305070 + static_cast<uint32_t>(seed % 5) * 0x081004;
    if (starbase) {
        c.fill(0, 300, 639, 479, 0x28301C + static_cast<uint32_t>(seed % 4) * 0x040400);
        const int x = 200 + seed * 17 % 160;
        c.fill(x, 150, x + 120, 300, hue);
        c.frame(x, 150, x + 120, 300, 0xA0B8D0);
        for (int r = 0; r < 40; ++r) {
            const int half = static_cast<int>(std::sqrt(1600.0 - r * r) * 1.5);
            c.fill(x + 60 - half, 150 - r, x + 60 + half, 150 - r, hue + 0x101010);
        }
        for (int w = 0; w < 6; ++w) c.fill(x + 10 + w * 18, 180, x + 18 + w * 18, 186, 0xF0D080);
    } else {
        for (int r = 0; r < 140; ++r) {
            const int half = static_cast<int>(std::sqrt(140.0 * 140 - r * r) * 2.2);
            c.fill(std::max(0, 320 - half), 479 - r, std::min(639, 320 + half), 479 - r, 0x10304C + static_cast<uint32_t>(seed % 3) * 0x060200);
        }
        const int cx = 260 + seed * 23 % 120, cy = 190;
        c.fill(cx - 16, cy - 110, cx + 16, cy + 110, hue);
        c.frame(cx - 16, cy - 110, cx + 16, cy + 110, 0xA0B8D0);
        c.fill(cx - 150, cy - 10, cx + 150, cy + 10, hue + 0x080808);
        c.frame(cx - 150, cy - 10, cx + 150, cy + 10, 0xA0B8D0);
        for (int l = -2; l <= 2; ++l) c.fill(cx + l * 55 - 2, cy - 3, cx + l * 55 + 2, cy + 3, 0xF0E090);
    }
    c.text_at(120, 20, label, 0xC0D0E0);
}

// The dock's two-button menu in the lower right corner, and the pictures by picture key.
void make_dock(Mkdata& m, plat::Kit2d& kit) {
    {
        Canvas c(kit, 640, 480);
        button(c, {545, 410, 639, 441, "LOGISTICS"}, false);
        button(c, {545, 442, 639, 473, "LAUNCH"}, false);
        add_picture(m, "dock-but.bmp", c);
    }
    // A picture a launch base docks at is titled with the base's name (the dock looks it up by
    // the base's picture key); the others keep a plain title.
    auto title = [](const char* picture, const char* plain) -> std::string {
        for (const LaunchBaseRow* b = launch_bases; b->launch_base; ++b)
            if (const char* p = station_picture(b->picture); p && strcasecmp(p, picture) == 0)
                return strcasecmp(b->launch_base, "VIDEZOHQ") == 0 ? "VIDEZO HQ" : b->launch_base;
        return plain;
    };
    char name[32], label[32];
    for (int i = 1; i <= 11; ++i) {
        Canvas c(kit, 640, 480);
        std::snprintf(name, sizeof name, "STATION%02d.BMP", i);
        std::snprintf(label, sizeof label, "STAR STATION %d", i);
        station_scene(c, i, false, title(name, i == 10 ? "VIDEZO HQ" : label));
        add_picture(m, name, c);
    }
    for (int i = 1; i <= 8; ++i) {
        Canvas c(kit, 640, 480);
        std::snprintf(name, sizeof name, "STARBASE%02d.BMP", i);
        std::snprintf(label, sizeof label, "STARBASE %d", i);
        station_scene(c, 20 + i, true, title(name, label));
        add_picture(m, name, c);
    }
}

// The mission screen by mode: its title and the accept and back buttons (lit in "on").
void make_missions(Mkdata& m, plat::Kit2d& kit) {
    const struct { const char* prefix; const char* title; } kModes[3] = {
        {"mis-", "MISSION SELECTION"}, {"ta-", "TRAINING ACADEMY"}, {"ia-", "INSTANT ACTION"}};
    for (const auto& mode : kModes)
        for (int lit = 0; lit < 2; ++lit) {
            Canvas c(kit, 640, 480);
            c.text_at(350, 4, mode.title, 0xE0E8F0);
            button(c, {52, 427, 136, 458, "ACCEPT"}, lit == 1);
            button(c, {137, 427, 221, 458, "BACK"}, lit == 1);
            add_picture(m, std::string(mode.prefix) + (lit ? "on.bmp" : "back.bmp"), c);
        }
}

// Scenario descriptions, written with CR LF line ends whatever the source's are.
void add_descriptions(Mkdata& m) {
    const fs::path dir = fs::path(m.data_dir()) / "missions";
    if (!fs::is_directory(dir)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".des") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        const std::string stem = p.stem().string();
        if (stem.size() > 12) throw std::runtime_error("data/missions/" + p.filename().string() + ": name longer than 12");
        std::string text;
        const std::string source = m.read_text("missions/" + p.filename().string());
        for (const std::string_view line : plat::text_lines(source))
            (text += line) += "\r\n";
        m.add(kLibrary, p.filename().string(), text);
    }
}

void make_commlink_dock_missions(Mkdata& m) {
    plat::Kit2d kit;
    const std::string& font = m.library_file(kLibrary, "small11.fgf");
    kit.font_select(kit.font_load(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(font.data()), font.size())));
    make_commlink(m, kit);
    make_dock(m, kit);
    make_missions(m, kit);
    add_descriptions(m);
}

}  // namespace

MKDATA_STEP(463, "commlink, dock and mission screens", make_commlink_dock_missions);
