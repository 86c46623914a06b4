/*
 * Turns the mouse into cockpit and tactical map commands. A pass of hud_hotspots reads the mouse,
 * lets an open menu have it first, otherwise finds the layout row under the pointer, and on a
 * fresh left press hands that row to hotspot_command, which acts by the row's id: it flips flags,
 * posts keys, arms map picks or opens menus. Menu builders and launch services are called through
 * two replaceable tables of functions. The hovered row, the subject craft and the hover timer live
 * in one shared HotspotState, while click position and button words live in the menu layer's
 * globals. The button word is saved at the end of a pass, because the next one finds presses by
 * comparing against it.
 */
#include "hud/hud_hotspots.h"
#include "hud/hud_cvd.h"

#include <algorithm>
#include <cstdio>

#include "controls/controls.h"
#include "controls/crew_messages.h"
#include "controls/fleet_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_utils.h"
#include "controls/command_menus.h"
#include "player/craft_stores.h"
#include "player/crew_stations.h"
#include "controls/object_lists.h"
#include "controls/object_menus.h"
#include "controls/store_menus.h"
#include "controls/target_menus.h"
#include "hud/tacops.h"
#include "regions/away.h"
#include "controls/orders.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/language.h"
#include "core/view_state.h"
#include "hud/hud.h"
#include "hud/hud_host.h"
#include "hud/hud_panel.h"
#include "player/datatables.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "controls/info.h"
#include "controls/hsd_menus.h"
#include "controls/commlink_menus.h"
#include "world/objects.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/symbology.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "sound/zqsound.h"
#include "world/dyn_gen.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

// Raised at the very start of hud_hotspots, so it is set even when an open menu ends the pass
// early.
bool HotspotsRanThisFrame = false;
// Position within a group of 16, not a fleet slot: fleet slot 18 is index 1.
int32_t HotspotCraftIndex = 0;

namespace {

// Carries the craft kind and subject from the hover test to the command that a click runs. While a
// menu is open the kind is not recomputed and keeps its last value.
HotspotState g_state;

// The struct starts zeroed, so a builder left unassigned is null, and open_menu treats null as
// nothing to open.
HotspotMenus game_menus() {
    HotspotMenus m{};
    m.command = menu_command, m.reactor_state = menu_reactor_state, m.shield_set = menu_shield_set;
    m.engine_state = menu_engine_state, m.iod_set = menu_iod_set, m.pta_set = menu_pta_set;
    m.cloaking_system = menu_cloaking_system, m.thrust_set = menu_thrust_set;
    m.targets = menu_targets, m.tac_targets = menu_tac_targets, m.nav_targets = menu_nav_targets;
    m.command_craft = menu_command_craft, m.fighter = menu_fighter, m.shuttle = menu_shuttle;
    m.other_craft = menu_other_craft, m.atv_options = menu_atv_options, m.crew = menu_crew;
    m.atv_crew = menu_atv_crew, m.drone_options = menu_drone_options, m.shuttle_cargo = menu_shuttle_cargo;
    m.other_craft_cargo = menu_other_craft_cargo, m.fighter_orders = menu_fighter_orders;
    m.shuttle_orders = menu_shuttle_orders, m.other_craft_orders = menu_other_craft_orders, m.probe = menu_probe;
    m.probe_select = menu_probe_select, m.commlink = menu_commlink, m.fleet_orders = menu_fleet_orders;
    m.priority_list = menu_priority_list, m.tacops_filter = menu_tacops_filter, m.hsd_quadrant = menu_hsd_quadrant;
    m.cvd_person_class = menu_cvd_person_class, m.officer = menu_officer, m.craft = menu_craft;
    m.mission = menu_mission, m.diagnostic = menu_diagnostic, m.select_craft = menu_select_craft;
    m.select_profile = menu_select_profile, m.select_waypoint = menu_select_waypoint;
    m.select_waypoint_action = menu_select_waypoint_action, m.launch_mine = menu_launch_mine;
    m.weapon_select = menu_weapon_select;
    return m;
}
HotspotMenus g_menus = game_menus();

// This and the small functions below adapt the game's calls to the signatures the launch service
// table holds, filling in the arguments a launch does not vary.
RegionObject* create_object(RegionRecord* region, int type, int n, RegionObject* target, DynamicObject* launcher,
                            int kind) {
    return dynamic_create(region, type, n, target, launcher, kind, {});
}
void play_effect(const char* wav) { sound_play_effect(wav, nullptr, nullptr, 0.0f, 1.0f); }
void post_message(int speaker, const char* text, const char* voice, int32_t ms, int colour, int priority) {
    crew_message_post(speaker, text, voice, nullptr, ms, colour, priority);
}
bool stores_empty(const FleetCraftRecord* craft) { return object_stores_empty(craft, 1, 1); }
// Without a player object the stock change is dropped, and pod_reload does the same.
void stock_adjust(int item, int delta) {
    if (gamer) gamer->AdjustItemStock(item, delta);
}
void pod_reload(int kind) {
    if (gamer) gamer->ReloadWeaponPod(kind);
}
// The braces fill the struct by position, so this order must follow the order of its members. The
// deploy entry ignores its argument and looks up the player's craft when it is called, not when
// the table is built.
OtsLaunchServices game_ots() {
    // The kind-20 weapon is deployed from the player's craft; the launcher list is rebuilt after.
    const auto deploy = [](int) { return special_weapon_deploy(flight_player_craft()); };
    const auto rebuild = [](FleetCraftRecord* craft) { stores_list_rebuild(craft); };
    return OtsLaunchServices{deploy, create_object, rebuild, play_effect, post_message,
                             stores_empty, sound_queue_voice, pod_reload, stock_adjust};
}
OtsLaunchServices g_ots = game_ots();

// Looked up afresh on each call; callers test the result for null before they use the craft.
FleetCraftRecord* player_record() { return fleet_record(flight_player_craft()); }

// The order queue of the craft slot chosen on the map's waypoint page; null without one.
OrderQueue* tacops_craft_queue() {
    return TacOpsCraftSlot >= 0 && TacOpsCraftSlot < kOrderQueueCount ? order_queue_table() + TacOpsCraftSlot : nullptr;
}

bool craft_in_world(const FleetCraftRecord& r) { return r.region != nullptr; }

// Opens a root menu from a builder when none is open.
void open_menu(MenuBuilder b) {
    // Both a null builder and an already open menu make this a no-op, so callers may pass null for
    // a craft kind that has no such menu.
    if (b && !menu_root) b(nullptr, 0);
}

// The menu position moved to the row's scaled top-left corner (y minus 1).
void at_button(const HudLayoutEntry& row) {
    // Call this before the builder runs: it replaces the mouse position that hud_hotspots stored
    // there, so the menu is placed by the button and not by the pointer.
    const HudRect r = hud_row_rect(row, hud_screen_width(), hud_screen_height());
    menu_x = r.x0;
    menu_y = r.y0 - 1;
}

// Tries the preferred object's region, then the region the map shows, then the player craft's own.
// The result is null when none of the three exists.
RegionRecord* target_menu_region(DynamicObject* preferred) {
    if (preferred && preferred->region) return preferred->region;
    if (TacOpsRegion) return TacOpsRegion;
    DynamicObject* p = flight_player_craft();
    return p ? p->region : nullptr;
}

// The whole selection is cleared first so that no entry of an earlier order survives. A null
// object gives a count of 0, which keeps the count in step with the first entry.
void pending_single(int kind, DynamicObject* object) {
    pending_order.kind = kind;
    pending_order.selection.fill(nullptr);
    pending_order.selection[0] = object;
    pending_order.selection_count = object ? 1 : 0;
}

// A craft without a region counts as being in space.
bool on_surface(const FleetCraftRecord& c) { return c.region && c.region->surface != 0; }

// Display 0 is tacscan, 1 is nid and 2 is cvd; the same number becomes the focus. A plain row
// always switches the display on, other rows toggle it, and switching off leaves the focus where
// it was.
void display_command(FleetCraftRecord& c, const HudLayoutEntry& row, int display) {
    uint8_t& on = display == 0 ? c.tacscan_on : display == 1 ? c.nid_on : c.cvd_on;
    if (row.type == kHudRowPlain) {
        on = 1;
        c.hud_focus = static_cast<uint8_t>(display);
    } else if (display == 2 && missile_camera) {
        missile_camera = nullptr;
    } else {
        on = on ? 0 : 1;
        if (on) c.hud_focus = static_cast<uint8_t>(display);
    }
    if (ViewState == 32) tacops_close();
}

// A null letter empties the text. ViewState 32 is the map's view, so the map stays the current
// view behind the new screen.
void screen_switch(uint16_t screen, const char* letter) {
    // The letter text's buffer is small: a longer name is cut to it.
    std::snprintf(CommlinkLetter, sizeof CommlinkLetter, "%s", letter ? letter : "");
    ReturnScreen = kScreenFlight;
    ActiveScreen = screen;
    ViewState = 32;
}

// State 1 is the resting state: with state 3 showing, asking for 3 again gives 1, while asking for
// 2 goes straight to 2.
void tac_menu_toggle(int state) { TacOpsMenuState = TacOpsMenuState == state ? 1 : state; }

// Takes a hardpoint number from 0 to 29. Item 9999 selects nothing and only resets the slot of the
// first weapon lock, if there is one. Otherwise the slot is recorded before a menu opens, since
// the menu works on the chosen slot.
void store_box_click(FleetCraftRecord& c, int n) {
    const int item = hardpoint_item(&c, n);
    if (item == 9999) {
        if (!c.weapon_locks.empty()) c.weapon_locks[0].slot = -1;
        return;
    }
    selected_store_slot = n;
    if (item == 284 || item == 285) {
        open_menu(g_menus.launch_mine);
        return;
    }
    // Hardpoints 20 and up, and those with a special weapon loaded, are selected without a menu.
    // For the rest, an unarmed craft goes through pta_engage before the weapon menu opens.
    if (n < 20 && !special_weapon_loaded(n)) {
        if (!c.weapons_armed) pta_engage(&c);
        open_menu(g_menus.weapon_select);
    }
}

// Box ids and fleet slots both run in blocks of 16 per group. Id 71 is in group 1 at index 2,
// which is fleet slot 17 + 2 = 19.
void craft_box_click(int group, int id) {
    static constexpr int first_id[3] = {53, 69, 85};
    static constexpr int first_slot[3] = {1, 17, 33};
    static constexpr uint8_t bit[3] = {kExpandFighters, kExpandShuttles, kExpandOtherCraft};
    FleetCraftRecord* p = player_record();
    const int index = id - first_id[group];
    // A box counts only while its group is expanded and the index is below the group's craft
    // count; the layout has 16 boxes however few craft there are.
    if (!p || !(p->expanded_groups & bit[group]) || index >= player_craft_count(group)) return;
    HotspotCraftIndex = index;
    g_state.subject = &fleet_craft(first_slot[group] + index);
    // The fleet menus act on this craft of the group's panel.
    craft_select(index), hud_selected_craft = g_state.subject, hud_craft_panel = group + 1;
    open_menu(group == 0 ? g_menus.fighter : group == 1 ? g_menus.shuttle : g_menus.other_craft);
}

}  // namespace

HotspotState& hotspot_state() { return g_state; }
// Returned by reference so a caller can replace single builders; hotspot_menus_reset puts the
// game's own set back. The launch services below work the same way.
HotspotMenus& hotspot_menus() { return g_menus; }
void hotspot_menus_reset() { g_menus = game_menus(); }
OtsLaunchServices& ots_launch_services() { return g_ots; }
void ots_launch_services_reset() { g_ots = game_ots(); }

// Gathers what the layout hit test needs to decide which rows apply. command_active and
// cloak_usable look at fleet slot 0 whatever craft is passed in; the display flags, shields,
// weapons and expanded groups come from the given craft.
HudHitContext hotspot_context(const FleetCraftRecord& craft) {
    HudHitContext c;
    c.nid_on = craft.nid_on != 0, c.tacscan_on = craft.tacscan_on != 0, c.cvd_on = craft.cvd_on != 0;
    // Needs both the cheat flag and an open game log.
    c.cheat_debug = CheatFlag != 0 && game_log() != nullptr;
    c.commander = gamer && gamer->Career == 0;
    c.has_shields = craft.shield_max != 0;
    c.command_active = craft_in_world(fleet_craft(0));
    c.cloak_usable = cloak_device_usable(&fleet_craft(0));
    c.weapons_ready = object_weapons_ready(&craft);
    c.main_gun_usable = pod_launch_available(&craft);
    c.hyperspace_usable = hsd_ready(&craft);
    c.tacops_menu_state = TacOpsMenuState;
    c.expanded = craft.expanded_groups;
    c.fighters = player_craft_count(0), c.shuttles = player_craft_count(1), c.other_craft = player_craft_count(2);
    return c;
}

// Later tests override earlier ones, so the order matters: a turret station beats the craft's
// class, and the map beats both. The station also resets the kind to 0, but the map keeps it, so a
// shuttle on the map gets the map's table with kind 2. With no class flag, no station and no map
// the result is null and the kind is 0.
const HudLayoutEntry* hotspot_table(const FleetCraftRecord& craft, int32_t* kind) {
    int table = -1;
    int32_t k = 0;
    if (craft.is_command_ship) table = kHudTableCommand, k = 0;
    if (craft.is_fighter) table = kHudTableFighter, k = 1;
    if (craft.is_shuttle) table = kHudTableShuttle, k = 2;
    if (craft.is_vehicle) table = kHudTableOtherCraft, k = 3;
    if (craft.is_person) table = kHudTablePerson, k = 4;
    if (craft.view.turret_station) table = kHudTableStation, k = 0;
    if (ViewState == 32) table = kHudTableTacOps;
    if (kind) *kind = k;
    return table < 0 ? nullptr : hud_layout_table(table);
}

namespace {

// The row of the craft's table under the screen point (x, y), null for none.
const HudLayoutEntry* row_at(const FleetCraftRecord& craft, int x, int y) {
    // Passes no kind pointer, so a lookup leaves the shared state untouched.
    const HudLayoutEntry* table = hotspot_table(craft, nullptr);
    return table ? hud_layout_hit(table, x, y, hud_screen_width(), hud_screen_height(), hotspot_context(craft)) : nullptr;
}

}  // namespace

// Runs one row's command; without a player craft nothing happens. The row supplies the id, its
// type for the display buttons and its rectangle for menus placed at a button.
void hotspot_command(const HudLayoutEntry& row) {
    FleetCraftRecord* pc = player_record();
    if (!pc) return;
    FleetCraftRecord& c = *pc;
    const int id = row.id;
    // Asked once, before the switch changes any state. Only the commands that test it are held
    // back by it.
    const bool enabled = tacops_command_enabled(id);
    // The transporter waits while the command craft is in a hyperjump (its anomaly is open).
    const bool command_craft_in_hyperjump = fleet_craft(kSlotCommandCraft).anomaly != nullptr;
    switch (id) {
        // Any state other than 1 goes to 1, and 1 goes to 0.
        case 1: TacOpsMenuState = TacOpsMenuState == 1 ? 0 : 1; break;
        case 2: TacopsDisplay ^= 0x80; break;
        case 3: TacopsDisplay ^= 0x10; break;
        case 4: Clock.paused = Clock.paused == 0 ? 1 : 0; break;
        case 6: if (enabled) screen_switch(17, nullptr); break;
        case 7: if (enabled) screen_switch(8, name_strip_z(c.region ? c.region->name : nullptr)); break;
        case 8: if (enabled) screen_switch(18, nullptr); break;
        case 9:
            if (enabled) {
                screen_switch(19, nullptr);
                crew_message_post(8, text_lookup("ZQV88DTO"), "ZQV88DTO.WAV", nullptr, 500, 15, 4);
            }
            break;
        case 10:
            // When the map shows a surface that is not the craft's own and has a parent, this
            // climbs one level to the parent region. In the other cases it requests leaving the
            // map.
            if (TacOpsRegion && TacOpsRegion->surface != 0 && TacOpsRegion != c.region && TacOpsRegion->parent) {
                TacOpsRegion = TacOpsRegion->parent;
                tacops_enter(1);
            } else {
                TacOpsLeaveRequest = 1;
            }
            break;
        // Two sets of ids lead to the same three states: 11 and 14 give 2, 12 and 15 give 3, 13
        // and 16 give 4. Only the first set depends on enabled.
        case 11: case 12: case 13: if (enabled) tac_menu_toggle(id - 9); break;
        case 14: case 15: case 16: tac_menu_toggle(id - 12); break;
        case 17:
            // menu_root is tested here although open_menu tests it too, because at_button must not
            // move the position under a menu that is already open.
            if (enabled && gamer && gamer->Career == 0 && craft_in_world(fleet_craft(0)) && !menu_root) {
                at_button(row);
                open_menu(g_menus.select_craft);
            }
            break;
        case 18:
            // Slots 1 to 16 are the fighter group's block, so no profile menu opens for another
            // craft.
            if (enabled && TacOpsCraftSlot >= 1 && TacOpsCraftSlot <= 16 && !menu_root) {
                at_button(row);
                open_menu(g_menus.select_profile);
            }
            break;
        case 20: if (enabled && !menu_root) at_button(row), open_menu(g_menus.select_waypoint); break;
        // ADD and DEL edit the queue of the craft chosen under Select Craft, the one the
        // predicate counted, whatever the map has selected.
        case 21: if (enabled) order_queue_insert(tacops_craft_queue()); break;
        case 22: if (enabled) order_queue_delete(tacops_craft_queue()); break;
        // The pick commands only set TacOpsPickMode; the point or object itself is not chosen
        // here.
        case 23: if (enabled) TacOpsPickMode = 5; break;
        case 24: if (enabled) TacOpsPickMode = 4; break;
        case 25: if (enabled && !menu_root) at_button(row), open_menu(g_menus.select_waypoint_action); break;
        case 26: if (enabled) tacops_special_state = 0, special_weapon_next(); break;
        case 27: if (enabled) tacops_special_state = 1, TacOpsPickMode = 3; break;
        case 28: if (enabled) ots_launch(); break;
        case 29: if (enabled) TacOpsPickMode = 2; break;
        case 32:
            if (enabled && !command_craft_in_hyperjump) {
                // The new object becomes the map's selection only if one was made and the external
                // camera is off. The transporter step returns to 0 either way.
                if (DynamicObject* o = transporter_beam_down(TacOpsRegion, TacOpsTransporterPoint); o && !ExternalCameraOn) {
                    TacopsDisplay |= 0x80;
                    TacOpsSelected = o;
                }
                TacOpsTransporterStep = 0;
            }
            break;
        case 33:
            if (enabled && !command_craft_in_hyperjump) {
                // The clock is set running before the beam-up, so the command also ends a pause.
                Clock.paused = 0;
                transporter_beam_up(TacOpsRegion);
                TacOpsTransporterStep = 0;
                TacOpsPickMode = 0;
            }
            break;
        case 35: case 36: case 37:
            // An empty group does not toggle. The bit follows the id: 35 flips 1, 36 flips 2 and
            // 37 flips 4.
            if (player_craft_count(id - 35) > 0) {
                c.expanded_groups ^= static_cast<uint8_t>(1 << (id - 35));
                TacOpsMouseHold = 1;
            }
            break;
        case 38: c.expanded_groups ^= kExpandProbes, TacOpsMouseHold = 1; break;
        case 158: c.expanded_groups ^= kExpandStores, TacOpsMouseHold = 1; break;
        case 39: open_menu(g_menus.reactor_state); break;
        case 41: open_menu(g_menus.shield_set); break;
        case 44: open_menu(g_menus.engine_state); break;
        case 45: open_menu(g_menus.iod_set); break;
        case 46: open_menu(g_menus.pta_set); break;
        // Posts a key code instead of acting directly, so the button takes the same path as that
        // key.
        case 47: key_post(18); break;
        case 48: key_post(20); break;
        case 50:
            // Each press moves one step round a cycle: off, engaged, engaged with reviews, off.
            // The reviews bit is tested first because the engaged bit is set in that state too;
            // other autopilot bits are kept.
            if (c.autopilot_bits & kAutopilotReviews) c.autopilot_bits &= static_cast<uint8_t>(~(kAutopilotEngaged | kAutopilotReviews));
            else if (c.autopilot_bits & kAutopilotEngaged) c.autopilot_bits |= kAutopilotReviews;
            else c.autopilot_bits |= kAutopilotEngaged;
            break;
        case 52:
            // The command craft is fleet slot 0 and has no group of its own, so the index is 0 and
            // the subject is set directly before the menu opens.
            HotspotCraftIndex = 0;
            g_state.subject = &fleet_craft(0);
            craft_select(0), hud_selected_craft = g_state.subject;
            open_menu(g_menus.command_craft);
            break;
        case 101: display_command(c, row, 1); break;
        case 102: display_command(c, row, 0); break;
        case 103: display_command(c, row, 2); break;
        case 104: open_menu(g_menus.cloaking_system); break;
        case 105: TacOpsMouseHold = 1, key_post(231); break;
        case 106: key_post(17); break;
        case 107: open_menu(g_menus.thrust_set); break;
        case 108: {
            DynamicObject* cc = &fleet_craft(0);
            pending_single(1, cc);
            // The target list follows the command craft's region while it is in the world;
            // otherwise it falls back to the map's region and then to the player craft's.
            pending_order.listed_region = target_menu_region(craft_in_world(fleet_craft(0)) ? cc : nullptr);
            open_menu(g_menus.targets);
            break;
        }
        case 109: open_menu(g_menus.atv_options); break;
        // Kinds other than 2 and 3 yield null, which open_menu ignores.
        case 110: open_menu(g_state.kind == 2 ? g_menus.crew : g_state.kind == 3 ? g_menus.atv_crew : nullptr); break;
        case 111: open_menu(g_menus.drone_options); break;
        case 112:
            open_menu(g_state.kind == 2 ? g_menus.shuttle_cargo : g_state.kind == 3 ? g_menus.other_craft_cargo : nullptr);
            break;
        case 113:
            open_menu(g_state.kind == 1   ? g_menus.fighter_orders
                 : g_state.kind == 2 ? g_menus.shuttle_orders
                 : g_state.kind == 3 ? g_menus.other_craft_orders
                                     : nullptr);
            break;
        case 154: open_menu(g_menus.commlink); break;
        case 155: open_menu(g_menus.fleet_orders); break;
        case 156: open_menu(g_menus.priority_list); break;
        case 157:
            // Sets no selection: on a click hud_hotspots has already emptied it.
            pending_order.kind = 30;
            pending_order.listed_region = target_menu_region(nullptr);
            open_menu(g_menus.targets);
            break;
        case 159: open_menu(g_menus.tacops_filter); break;
        case 160:
            // The order kind depends on where the button was pressed: 24 on the map, 23 in the
            // cockpit. The player's own craft is the selection in both cases.
            pending_single(ViewState == 32 ? 24 : 23, &c);
            open_menu(g_menus.hsd_quadrant);
            break;
        case 161: case 162: case 163: {
            // Space targets open their menu in space, air and ground targets on a surface; the
            // other side gives the previewed mode back.
            const bool wanted = id == 161 ? !on_surface(c) : on_surface(c);
            if (!wanted) {
                // A negative tacscan_mode means there is no saved mode to give back.
                if (HudPreview.tacscan_mode >= 0) player_view_set(c, static_cast<uint8_t>(HudPreview.tacscan_mode));
                HudPreview.tacscan_mode = -1;
                break;
            }
            // Forgetting the saved mode makes the choice permanent; otherwise the end of the
            // preview could undo it.
            HudPreview.tacscan_mode = -1;
            c.hud_focus = 0;
            // Id 161 sets view 2, 162 sets view 0 and 163 sets view 1.
            player_view_set(c, static_cast<uint8_t>(id == 161 ? 2 : id - 162));
            pending_order.kind = 13;
            pending_order.listed_region = display_region_get();
            open_menu(g_menus.tac_targets);
            break;
        }
        case 164: HudPreview.tacscan_mode = -1, c.hud_focus = 0, player_view_set(c, 3); break;
        case 165: case 166: case 167: case 168:
            HudPreview.nid_page = -1;
            c.hud_focus = 1;
            // Ids 165 to 168 are pages 0 to 3. Pages 0 and 2 also open a menu; 1 and 3 only
            // switch.
            c.nid_page = static_cast<uint8_t>(id - 165);
            if (id == 165) {
                pending_order.kind = 13;
                pending_order.listed_region = display_region_get();
                open_menu(g_menus.nav_targets);
            } else if (id == 167) {
                open_menu(g_menus.probe_select);
            }
            break;
        case 171:
            // This is page 2 of the same display as the ids below, but it needs an object as the
            // target. Without one, the page saved by the preview comes back.
            if (player_target_is_object()) {
                HudPreview.cvd_page = -1, c.hud_focus = 2, c.cvd_page = 2;
            } else {
                if (HudPreview.cvd_page >= 0) c.cvd_page = static_cast<uint8_t>(HudPreview.cvd_page);
                HudPreview.cvd_page = -1;
            }
            break;
        case 169: case 170: case 172: case 173: case 174: case 175: case 176: {
            HudPreview.cvd_page = -1;
            c.hud_focus = 2;
            // Pages follow the id: 169 is page 0 and 176 is page 7. Pages 4 and 5 open their menus
            // only on a command ship, page 6 on any craft.
            c.cvd_page = static_cast<uint8_t>(id - 169);
            if (id == 173 && c.is_command_ship) {
                const AssetClass* a = player_asset_class();
                // With guests listed the user first picks a class of person; with none, or without
                // an asset class, the officer menu opens directly.
                open_menu(a && a->CrewComplement(kCrewGuest).listed > 0 ? g_menus.cvd_person_class : g_menus.officer);
            } else if (id == 174 && c.is_command_ship) {
                open_menu(g_menus.craft);
            } else if (id == 175) {
                open_menu(g_menus.mission);
            }
            break;
        }
        case 177: open_menu(g_menus.diagnostic); break;
        default:
            // Integer division finds the group: 68 gives 0, 69 gives 1 and 100 gives 2. Store
            // boxes 114 to 143 become hardpoints 0 to 29, and probe boxes 144 to 153 become slots
            // 0 to 9.
            if (id >= 53 && id <= 100) craft_box_click((id - 53) / 16, id);
            else if (id >= 114 && id <= 143) store_box_click(c, id - 114);
            else if (id >= 144 && id <= 153) selected_probe_slot = id - 144, open_menu(g_menus.probe);
            break;  // 5, 19, 30, 31, 34, 40, 42, 43, 49, 51: nothing
    }
}

// Launches the chosen special weapon at the map's region. The deploy, the creation and the
// follow-up steps all go through the service table, so replaced services see the same order of
// calls as the game's.
void ots_launch() {
    const int kind = special_weapon_slot;
    FleetCraftRecord* c = player_record();
    // Kind 20 must be deployed before the missile is created. If that fails, the state is reset
    // but the chosen slot is kept, so the weapon remains selected.
    if (kind == 20 && !g_ots.deploy(kind)) {
        tacops_special_state = 0;
        return;
    }
    RegionObject* made = nullptr;
    if (c && c->region) {
        const int launch = TacOpsRegion ? TacOpsRegion->index : 0;
        made = g_ots.create(c->region, kCreateMissile, launch, nullptr, c, item_table_index(special_weapon_item(kind)));
    }
    // Nothing is announced, spent or reloaded unless a dynamic object was really made. That also
    // guarantees that c is not null in this block, since creation requires it.
    if (DynamicObject* o = made ? made->as_dynamic() : nullptr) {
        g_ots.stores_rebuild(c);
        g_ots.effect("MISSILE_LAUNCH3.WAV");
        g_ots.message(8, text_lookup("ZQV86WTO"), "ZQV86WTO.WAV", 500, 15, 4);
        o->offset_point = TacOpsDetonationPoint;
        o->order = kOrderEnterAtmosphere;
        o->dest_region = TacOpsRegion;
        if (g_ots.stores_empty(c)) g_ots.voice("ZQV28.WAV", 60000);
        // Kind 20 takes one of item 379 from stock; other kinds reload their pod instead.
        if (kind == 20) g_ots.stock_adjust(379, -1);
        else g_ots.reload_pod(kind);
    }
    // Reached whether or not an object was made, so the weapon must be chosen again before another
    // launch.
    tacops_special_state = 0;
    special_weapon_slot = -1;
}

// Acts only when bit 2 goes from up to down: buttons 2 after 0 opens the menu, 2 after 2 does not.
// A previous word of all ones also has the bit set, so a disarmed button is ignored.
void hotspots_right_press(int buttons, int previous) {
    if (ViewState == 32) return;
    if ((buttons & 2) && !(previous & 2) && !menu_root) menu_fleet_orders(nullptr, 0);
}

void presses_without_hotspots(int32_t previous) {
    // The tactical map takes its own presses (its hot spots run only while no button is down).
    if (menu_root || ActiveScreen != kScreenFlight || ViewState == 32) return;
    // Works on the menu_buttons already read, with the earlier word passed in. If both buttons go
    // down together, the left one wins and the right press is not looked at.
    if ((menu_buttons & 1) && !(previous & 1)) menu_command(nullptr, 0);
    else hotspots_right_press(menu_buttons, previous);
}

// A pure query: it answers null while a menu is open or without a craft, and changes no hover
// state.
const HudLayoutEntry* hotspot_at(int x, int y) {
    FleetCraftRecord* craft = player_record();
    return menu_root || !craft ? nullptr : row_at(*craft, x, y);
}

void hud_hotspots() {
    HotspotsRanThisFrame = true;
    HotspotState& s = g_state;
    menu_from_object = 0;
    menu_x = MouseX;
    menu_y = MouseY;
    menu_buttons = mouse_buttons_read();
    // Any movement restarts the wait at 500, and the frame time comes off in the same pass. At 20
    // per frame a still pointer reaches 0 on the 25th pass, counting the one that moved.
    if (menu_x != s.previous_x || menu_y != s.previous_y) s.hover_timer = 500;
    s.previous_x = menu_x, s.previous_y = menu_y;
    s.hover_timer = std::max(0, s.hover_timer - Clock.frame_time);
    s.hovered = nullptr;
    s.help_entry = nullptr;
    FleetCraftRecord* craft = player_record();

    // With a menu open no row is looked up, so hovered stays null for the whole pass.
    if (!menu_root && craft && hotspot_table(*craft, &s.kind)) {
        s.subject = craft;
        s.hovered = row_at(*craft, menu_x, menu_y);
    }
    // The previous button word is the menu layer's (all ones after mouse_presses_disarm: a button
    // held from a screen before flight is no click).
    const int32_t previous = menu_buttons_previous;
    if (menu_root) {
        // When the menu refuses the mouse, the menus close and the pass ends. The button word is
        // saved before returning so that the press which closed them is not taken for a new click
        // next time.
        if (!menu_root->mouse(menu_x, menu_y, menu_buttons, previous)) {
            popup_menu_close_all();
            menu_buttons_previous = menu_buttons;
            return;
        }
    }
    // A click needs a changed button word with the left bit down: 1 after 0 counts, a held 1 after
    // 1 does not, and 1 after all ones does not. menu_root is read again because the menu call
    // above may have changed it.
    const bool click = (menu_buttons & 1) && !menu_root && menu_buttons != previous && previous != ~0;
    if (click) {
        // Emptied before the command runs, because the command may fill the selection itself.
        pending_order.selection_count = 0;
        pending_order.selection.fill(nullptr);
        if (!s.hovered) {
            // A click on no row opens the command menu, except on the map, which handles its own
            // clicks, and at a turret station.
            if (ViewState != 32 && !(craft && craft->view.turret_station)) open_menu(g_menus.command);
        } else {
            // Slots start at 1 within blocks of 16: slot 17 gives 0 and slot 18 gives 1. Slot 0
            // and a missing craft give 0.
            HotspotCraftIndex = craft && craft->craft_slot >= 1 ? (craft->craft_slot - 1) % 16 : 0;
            // The fleet menus the control buttons open act on the player's own craft.
            craft_select(HotspotCraftIndex);
            // Kinds 1 to 3 use the same numbers as the group panels that craft_box_click sets, so
            // the kind can be stored directly.
            if (s.kind >= 1 && s.kind <= 3) hud_craft_panel = s.kind, hud_selected_craft = craft;
            game_log_above(1, "hot spot %d clicked\n", s.hovered->id);
            // A row marked not available still counts as the clicked row and is logged, but its
            // command does not run.
            if (s.hovered->type != kHudRowNotAvailable) {
                TacOpsMouseHold = 1;
                hotspot_command(*s.hovered);
            }
        }
    } else if (!s.hovered && !menu_root) {
        hotspots_right_press(menu_buttons, previous);
    }
    // Tested after the click, since the command may just have opened a menu. In that case the row
    // gets only its frame, by the branch below; on later passes hovered is null while the menu
    // stays open.
    if (s.hovered && !menu_root) {
        hud_panel_draw(*s.hovered);
        if (s.hovered->id == 154) MessageStripHover = true;
        // Help appears only once the pointer has rested long enough and the row has a non-empty
        // text.
        if (s.hover_timer == 0 && s.hovered->help && *s.hovered->help) {
            s.help_entry = s.hovered;
            hover_help = s.hovered->help;
        }
    } else if (s.hovered) {
        hud_panel_frame(*s.hovered);
    } else {
        // Reached when the pointer is on no row, so any preview a row had started is given back.
        hud_preview_restore(7);
    }
    // Must come last: the tests above compare against the word of the pass before.
    menu_buttons_previous = menu_buttons;
}
