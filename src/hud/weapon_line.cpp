/*
 * Works out what the cockpit's weapon line and scanner filter list show for the player's craft,
 * and draws them. weapon_lock_line_draw gathers the craft's state, weapon_line_texts turns it into
 * strings and colours without drawing, and the drawer then places them. The filter list is split
 * the same way into scanner_filter_options and its drawer. The craft record is looked up afresh on
 * each call, and nothing is kept between frames.
 */
#include "hud/weapon_line.h"

#include <cstdio>

#include "core/language.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "player/craft_stores.h"
#include "controls/info.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/crew_messages.h"
#include "hud/hud_world.h"
#include "hud/symbology.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/target_list.h"

namespace {
// The result may be null, so the callers test it before use.
FleetCraftRecord* player_record() { return fleet_record(flight_player_craft()); }
}  // namespace

int weapon_locks_active(const FleetCraftRecord& craft) {
    if (!craft.weapons_armed) return 0;
    const size_t n = craft.is_command_ship ? kCommandShipWeaponLocks : 1;
    // A negative slot marks a lock with no store behind it. The vector's size is tested too, as it
    // may hold fewer locks than the craft's kind allows.
    for (size_t i = 0; i < n && i < craft.weapon_locks.size(); ++i)
        if (craft.weapon_locks[i].slot >= 0) return 1;
    return 0;
}

int weapon_locks_active() {
    const FleetCraftRecord* c = player_record();
    return c ? weapon_locks_active(*c) : 0;
}

bool weapon_can_engage(uint32_t w, uint32_t t, bool surface) {
    if (surface) return ((w & kItemGround) && (t & kItemGround)) || ((w & kItemAir) && (t & kItemAir));
    // A weapon flagged for both ground and space (0x1400) is refused here, even against a space
    // target (0x1000).
    return (t & kItemSpace) && (w & kItemSpace) && !(w & kItemGround);
}

int weapon_target_row(int weapon, RegionObject* target) {
    if (weapon == 0 || !target) return 0;
    // A target without a region is treated as being in space.
    const bool surface = target->region && target->region->surface != 0;
    return weapon_can_engage(object_kind_flags(weapon), object_class_flags(target), surface) ? weapon : 0;
}

WeaponLineTexts weapon_line_texts(bool armed, bool active, const std::string& display, int same_stores, bool fits,
                                  int lock_state, bool stores_empty) {
    WeaponLineTexts t;
    // Set first, so an unarmed craft returns with the mode word alone and empty texts elsewhere.
    t.mode = "NAV";
    if (!armed) return t;
    t.mode = "TAC";
    if (active) {
        std::string n = display;
        // A count of 0 or more is appended before the text is split, so it ends up in the name:
        // "ABC Dart" with 3 gives code "ABC" and name "Dart X 3".
        if (same_stores >= 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s X %d", display.c_str(), same_stores);
            n = buf;
        }
        // The fourth character, between code and name, belongs to neither. The length test keeps
        // the name empty for texts of four characters or fewer.
        t.name = n.size() > 4 ? n.substr(4) : std::string();
        t.code = n.substr(0, 3);
        t.code_fits = fits;
        t.state = text_lookup(lock_state == 2 ? "HUD_ML_LOCK" : lock_state == 1 ? "HUD_ML_TRACK" : "HUD_ML_SCAN");
        // Only the full lock state gets a colour of its own, and having one is what makes the
        // drawer blink the text.
        t.state_colour = lock_state == 2 ? 79 : -1;
    } else if (stores_empty) {
        t.state = text_lookup("HUD_NO_WEAPONS");
    }
    return t;
}

void weapon_lock_line_draw(int state_x, int state_y, int name_x, int name_y, int code_x, int code_y) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    const bool active = weapon_locks_active(*c) != 0;
    std::string display;
    int same = -1;
    bool fits = false;
    if (active) {
        const int w = weapon_slot_item(c, 0);
        display = stores_range_text(w);
        if (c->is_vehicle) same = same_store_count(c, w);
        fits = weapon_target_row(item_table_index(w), c->selected_target) != 0;
    }
    const int8_t state = c->weapon_locks.empty() ? 0 : c->weapon_locks[0].state;
    // The stores are examined only for an armed craft with no active lock, the one case in which
    // the result is shown.
    const bool empty = c->weapons_armed && !active && object_stores_empty(c, 1, 1);
    const WeaponLineTexts t = weapon_line_texts(c->weapons_armed != 0, active, display, same, fits, state, empty);
    const uint32_t hud = static_cast<uint32_t>(hud_colour_index());
    if (!t.name.empty()) g2d_text_palette(t.name.c_str(), name_x, name_y, 6, 0, hud);
    // A weapon that cannot engage the target has its code drawn in colour 4, and only while
    // HudBlink is set.
    if (!t.code.empty() && (t.code_fits || HudBlink)) g2d_text_palette(t.code.c_str(), code_x, code_y, 6, 0, t.code_fits ? hud : 4u);
    if (!t.state.empty()) {
        const bool blinking = t.state_colour >= 0;
        const int flags = active ? 2 : 6;
        if (!blinking || HudBlink)
            g2d_text_palette(t.state.c_str(), state_x, state_y, flags, 0, blinking ? static_cast<uint32_t>(t.state_colour) : hud);
    }
    g2d_text_palette(t.mode.c_str(), state_x, state_y - hud_scale_y(30), 2, 0, hud);
}

std::vector<FilterOption> scanner_filter_options(int mode, int32_t f) {
    if (mode == 3) {
        // The mask covers the seven class bits, 0x10000 to 0x400000.
        const bool any = (f & 0x7F0000) != 0;
        return {{"1: KORVANE", (f & 0x10000) != 0},       {"2: INTERCEPTORS", (f & 0x20000) != 0},
                {"3: SHUTTLECRAFTS", (f & 0x40000) != 0}, {"4: GROUND VEHICLES", (f & 0x80000) != 0},
                {"5: PROBES", (f & 0x100000) != 0},       {"6: PERSONNEL", (f & 0x400000) != 0},
                {"7: MINING DRONES", (f & 0x200000) != 0}, {"8: ALL", any},
                {"9: NONE", !any}};
    }
    // These options use bits below 0x10000, so they share the filter word with the mode 3 classes
    // without overlap.
    return {{"1: CRAFT", (f & 0x20) != 0},         {"2: RADAR EMISSIONS", (f & 0x100) != 0},
            {"3: TACTICAL", (f & 0x10) != 0},      {"4: STRATEGIC", (f & 0x40) != 0},
            {"5: FRIENDLY", (f & 0x4000) != 0},    {"6: ENEMY", (f & 0x2000) != 0},
            {"7: MISSILE/MINE", (f & 0x200) != 0}, {"8: NAVIGATION", (f & 0x8) != 0},
            {"9: MISCELLANEOUS", (f & 0x1) != 0}};
}

int scanner_filter_list_draw(int x, int y) {
    const FleetCraftRecord* c = player_record();
    // Without a craft record the list is still drawn, with its nine options unlit.
    const auto options = scanner_filter_options(c ? c->tacscan_mode : 0, c ? c->scanner_filter : 0);
    // On a screen 960 lines high the rows are 24 apart, and the returned y is 216 below the start.
    const int step = hud_scale_y(12);
    for (const FilterOption& o : options) {
        g2d_text_palette(o.text, x, y, 0, 0, o.lit ? 111u : 68u);
        y += step;
    }
    return y;
}
