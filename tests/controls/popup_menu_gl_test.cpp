// In-flight menus on the OpenGL back end in the shipped fonts, judged by pixel rules: every text
// of a menu lies inside its box (titles such as "Command Menu" and "Orders For TER/MIL Videzo
// picket"), the columns of object rows never overprint one another (the two pixel columns before
// each column's start stay free of text), and a menu of rows wider than the screen narrows its
// columns to stay on screen. The frames are saved as /tmp/kvl_menu_text_<case>.tga.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/menu_driver.h"
#include "controls/popup_menu.h"
#include "core/palette.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/gl_frame.h"
#include "hud/hud_host.h"

namespace {

using hudgl::Frame;

// Text pixels: bright ones. The box fill (0x303080), its edges (0x6060A0, 0x000060) and the
// cleared frame are dark.
bool menu_ink(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 420; }

struct Drawn {
    Frame frame;
    MenuRect box;
    std::vector<MenuRect> rows;
    std::vector<int32_t> column_x;
};

// Opens the menu at (x, y) on a w x h screen, draws it as the flight view does and reads it back.
Drawn draw_menu(const std::string& name, const std::string& text, int w, int h, int x, int y) {
    Drawn d;
    d.frame = hudgl::gl_frame("menu text gl test", w, h, "/tmp/kvl_menu_text_" + name + ".tga", [&](GfxD3D& g) {
        palette_load(0);
        g.BeginScene();
        g.Clear(3);
        g2d_clip_full();
        PopupMenu* m = new PopupMenu(kMenuNormal);
        popup_menu_open(nullptr, m, text, x, y, true);
        g2d_begin();
        m->draw();
        g2d_end();
        g.FlushText();
        g.EndScene();
        d.box = m->rect;
        for (int32_t i = 0; i < m->count; ++i) d.rows.push_back(m->items[i].rect);
        d.column_x = m->column_x;
        popup_menu_close_all();
    });
    return d;
}

// Object rows as the target menus write them: a colour prefix, then region, race, caste, name,
// order, order target, an empty column and the shield, hull and integrity values.
std::string object_rows() {
    std::string t = "Friendly Objects XC1";
    const char* const rows[] = {
        "XC1\tTerran\tMilitary\tVidezo picket\tSTRIKE\tto Helios Minor\t\tSHE:500\tHUL:800\tINT:100",
        "XC1\tTerran\tMilitary\tVidezo hauler\tSTRIKE\tto Helios Minor\t\tSHE:0\tHUL:401\tINT:100",
        "XC1\tTerran\tMilitary\tFC-1\tSTRIKE\t\t\tSHE:0\tHUL:1200\tINT:100",
        "XC1\tMultiracial\tDiplomatic\tEnvoy escort of the eastern approaches\tESCORT\tVidezo envoy\t\tSHE:250\tHUL:640\tINT:97",
    };
    for (const char* r : rows) t += std::string("|\x1b" "c\x0a") + r;
    return t;
}

TEST(MenuTextOnOpenGL, TextsStayInTheirBoxAndColumns) {
    struct Case {
        const char* name;
        std::string text;
        int w, h, x, y;
    } const cases[] = {
        {"command_menu", "Command Menu|-|Systems@|Save Game|Quit Game", 1024, 768, 700, 200},
        {"orders_for", "Orders For TER/MIL Videzo picket|-|Fly To@|Escort@|Attack@|Halt|Return To Base", 1024, 768, 300, 300},
        {"objects_1024", object_rows(), 1024, 768, 380, 150},
        {"objects_640", object_rows(), 640, 480, 200, 150},  // wider than the screen: the columns narrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn d = draw_menu(c.name, c.text, c.w, c.h, c.x, c.y);
        ASSERT_EQ(d.frame.width, static_cast<uint32_t>(c.w));
        EXPECT_GE(d.box.x0, 0);
        EXPECT_LE(d.box.x1, c.w - 6) << "the menu runs off the screen";
        // Every text pixel lies inside the box; there are text pixels.
        int inside = 0, outside = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                if (!menu_ink(d.frame.at(x, y))) continue;
                if (d.box.contains(x, y)) ++inside;
                else ++outside;
            }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(outside, 0) << "text runs past the menu's box";
        // Columns: the two pixel columns before each column's start hold no text in any row.
        for (size_t k = 1; k < d.column_x.size() && !d.column_x.empty(); ++k) {
            if (k + 1 == d.column_x.size()) break;  // the last offset is the end of the columns
            for (size_t r = 1; r < d.rows.size(); ++r) {
                const MenuRect& row = d.rows[r];
                const int start = row.x0 + d.column_x[k] + 6;
                int hits = 0;
                for (int y = row.y0; y <= row.y1; ++y)
                    for (int x = start - 2; x < start; ++x) hits += menu_ink(d.frame.at(x, y));
                EXPECT_EQ(hits, 0) << "row " << r << " overprints column " << k;
            }
        }
    }
}

}  // namespace
