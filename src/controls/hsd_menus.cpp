/*
 * Builds and answers the flight's small pop-up menus: a builder called with no menu makes its
 * rows, and called with its menu and a picked row acts on the pick. The destination chain narrows
 * the regions step by step: a pick stores a name, and the next menu lists only regions that match
 * the names stored so far. Picked rows count from 1 and the name tables from 0, so a table has to
 * be filled in the same order as its rows. The last step turns the picked name into a region for
 * the pending order and runs it.
 */
#include "controls/hsd_menus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/orders.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/input_state.h"
#include "core/language.h"
#include "hud/symbology.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

// Both point at text held by the region records and are null at the start; nothing here copies or
// frees that text.
const char* HsdQuadrant = nullptr;
const char* HsdSystem = nullptr;

namespace {

std::array<const char*, kHsdQuadrants> g_quadrants{};
std::array<const char*, kHsdSystems> g_systems{};
std::array<const char*, kHsdLocales> g_locales{};  // unstripped region names

// 400 for Ctrl + 200 for Alt + scan code 46.
constexpr int32_t kKeyScenarioStep = 646;  // Ctrl+Alt+C

// A null matches nothing, not even another null, so with no quadrant picked the system menu gets
// no names.
bool same_text(const char* a, const char* b) { return a && b && (a == b || std::strcmp(a, b) == 0); }

// The regions the chain offers: neither planet surfaces nor the region between the stars.
template <typename F>
void each_destination(F&& f) {
    for (RegionRecord& r : region_array())
        if (r.surface == 0 && r.index != nullspace_index() && r.name) f(r);
}

// Fills a name table from the regions that pass, each name once (the same text listed already is
// skipped; a name inside another or inside the title is still listed); returns the rows.
template <size_t N, typename Pick>
int distinct_names(std::array<const char*, N>& table, MenuText& t, Pick&& name_of) {
    // Clearing first leaves null after the last name, which is how a pick beyond the listed names
    // is refused.
    table.fill(nullptr);
    int n = 0;
    each_destination([&](RegionRecord& r) {
        const char* name = name_of(r);
        // Once the table is full, further names get neither an entry nor a row, so the two stay in
        // step.
        if (!name || n >= static_cast<int>(N)) return;
        if (std::any_of(table.begin(), table.begin() + n, [&](const char* e) { return same_text(e, name); })) return;
        // The third distinct name goes into entry 2, which is what a pick of row 3 reads back.
        table[static_cast<size_t>(n++)] = name;
        t.item(name, "@");
    });
    return n;
}

MenuText titled(const char* key) {
    MenuText t;
    t.title(text_lookup(key)).separator();
    return t;
}

FleetCraftRecord* player_craft() { return fleet_record(PlayerCraft); }

PopupMenu* close_all() {
    popup_menu_close_all();
    return nullptr;
}

}  // namespace

PopupMenu* menu_hsd_quadrant(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t = titled("MENU_HSD_QUADRANT");
        distinct_names(g_quadrants, t, [](const RegionRecord& r) { return r.quadrant_name; });
        return menu_build(menu_hsd_quadrant, &remembered, t);
    }
    // A row out of range or without a name leaves the menu open and stores nothing. The range test
    // comes first because row - 1 indexes the table.
    if (row < 1 || row > kHsdQuadrants || !g_quadrants[static_cast<size_t>(row - 1)]) return menu;
    HsdQuadrant = g_quadrants[static_cast<size_t>(row - 1)];
    return menu_open_child(menu, menu_hsd_system);
}

PopupMenu* menu_hsd_system(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t = titled("MENU_HSD_SYSTEM");
        distinct_names(g_systems, t, [](const RegionRecord& r) {
            return same_text(r.quadrant_name, HsdQuadrant) ? r.system_name : nullptr;
        });
        return menu_build(menu_hsd_system, &remembered, t);
    }
    if (row < 1 || row > kHsdSystems || !g_systems[static_cast<size_t>(row - 1)]) return menu;
    HsdSystem = g_systems[static_cast<size_t>(row - 1)];
    return menu_open_child(menu, menu_hsd_locale);
}

PopupMenu* menu_hsd_locale(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t = titled("MENU_HSD_LOCALE");
        g_locales.fill(nullptr);
        int n = 0;
        each_destination([&](RegionRecord& r) {
            // Repeated names are not skipped here: two regions of one system with the same name
            // give two rows.
            if (n >= kHsdLocales || !same_text(r.quadrant_name, HsdQuadrant) || !same_text(r.system_name, HsdSystem)) return;
            // The table keeps the full name for region_find_by_name, since the row shows only the
            // stripped one.
            g_locales[static_cast<size_t>(n++)] = r.name;
            t.item(name_strip_z(r.name));
        });
        return menu_build(menu_hsd_locale, &remembered, t);
    }
    if (row < 1 || row > kHsdLocales || !g_locales[static_cast<size_t>(row - 1)]) return menu;
    const std::string name = g_locales[static_cast<size_t>(row - 1)];
    // The chain closes first; a menu the order opens then starts a chain of its own.
    popup_menu_close_all();
    pending_order.region = region_find_by_name(name.c_str());
    return order_execute();
}

PopupMenu* menu_mission(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return menu_build(menu_mission, &remembered, MenuText().menu(text_lookup("MENU_MISSION")));
    if (row == 1) {
        if (FleetCraftRecord* c = player_craft()) {
            c->cvd_on = 1;
            c->cvd_page = 6;
        }
    } else if (row == 2) {
        PostedKeys.post(kKeyScenarioStep);
    } else {
        return menu;
    }
    return close_all();
}

PopupMenu* menu_iod_set(PopupMenu* menu, int row) {
    static int32_t remembered = -1;
    FleetCraftRecord* c = player_craft();
    if (!menu) {
        // -1 means no selection yet: the current level is preselected, level 4 as row 5, or row 1
        // without a craft.
        if (remembered < 0) remembered = c ? c->iod_level + 1 : 1;
        // The marks are added at the end of the whole menu text, so they belong to its last row,
        // the on/off switch.
        std::string text = std::string(text_lookup("MENU_IOD_SET")) + "~";
        if (c && c->iod_on) text += '*';
        return menu_build(menu_iod_set, &remembered, MenuText().menu(text));
    }
    if (row < 1 || row > 12) return menu;
    if (c && row <= 11) {
        c->iod_level = static_cast<uint8_t>(row - 1);
    } else if (c) {
        c->iod_on = c->iod_on ? 0 : 1;
        // Only switching on clears the track mode; switching off leaves it as it is.
        if (c->iod_on) c->track_mode = 0;
    }
    return close_all();
}

PopupMenu* menu_pta_set(PopupMenu* menu, int row) {
    static int32_t remembered = -1;
    FleetCraftRecord* c = player_craft();
    if (!menu) {
        if (remembered < 0) remembered = c ? c->pta_level + 1 : 1;
        return menu_build(menu_pta_set, &remembered, MenuText().menu(text_lookup("MENU_PTA_SET")));
    }
    if (row < 1 || row > 11) return menu;
    if (c) {
        // An inactive PTA counts as level 0 whatever level is stored. With level 5 stored but
        // inactive, picking row 6 engages it; going from an active 3 to 7 only changes the level,
        // with no new engagement or voice.
        const int old = c->pta_active ? c->pta_level : 0;
        c->pta_level = static_cast<uint8_t>(row - 1);
        if (c->pta_level != 0 && old == 0) {
            pta_active_set(c, true);
            pta_engage(c);
            ship_system_outputs().message(8, text_lookup("ZQV87PTO"), "ZQV87PTO.WAV", 500, 15, 4);
        } else if (c->pta_level == 0) {
            pta_active_set(c, false);
        }
    }
    return close_all();
}
