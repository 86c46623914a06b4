// The fighter and shuttle menus, the loadout, the shuttles' deploy, extract and tow menus, and
// the shared craft selection (the crew menus are crew_menus.cpp).
#include "controls/fleet_menus.h"

#include <string>

#include "player/crew_stations.h"
#include "controls/hsd_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/info.h"
#include "regions/away.h"
#include "world/order_setters.h"
#include "controls/object_lists.h"
#include "controls/object_menus.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "hud/hud_panel.h"
#include "hud/tacops.h"
#include "player/crew_query.h"
#include "player/player.h"
#include "regions/launch.h"
#include "regions/region.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

// The code builds the popup menus that launch fighters and shuttles and give them orders, and
// turns a picked row into a launch, a direct order, a child menu or a pending order. A menu
// function called with a null menu builds the rows; called again with the open menu and a row, it
// carries out the pick. The two calls share only static and global state: craft_first and
// craft_last name the craft, and a static id map says what each row meant when it was built.
// Orders that need a target leave their kind, region and selection in pending_order for the child
// menu opened next. The craft range must therefore be set before a menu opens and must stay
// unchanged until its pick.
int32_t craft_first = 0, craft_last = 0;
FleetCraftRecord* hud_selected_craft = nullptr;
int32_t hud_craft_panel = 0;

// Setting both ends makes the orders menus see a range of one craft, which is what brings up their
// single-craft rows.
void craft_select(int n) { craft_first = craft_last = n; }

namespace {

// The pod is placed in the craft's own region, so a craft without a region gets null instead of a
// pod.
RegionObject* pod_create(DynamicObject& craft) {
    if (!craft.region) return nullptr;
    return dynamic_create(craft.region, kCreateAstern, 0, nullptr, &craft, 0, "CARGO2.3D");
}

// The entries are matched to the fields of FleetMenuServices by position. Several neighbours share
// a signature, such as the two launches and the two crew moves, so swapping them would still
// compile and would reverse what they do.
FleetMenuServices game_services() {
    return FleetMenuServices{fighter_launch,
                             support_craft_launch,
                             tacops_view_pop,
                             [](FleetCraftRecord* s, int c) { atv_crew_to_shuttle(s, c); },
                             [](FleetCraftRecord* s, int c) { shuttle_crew_to_atv(s, c); },
                             team_disembark,
                             atv_deploy,
                             atv_retrieve,
                             drone_deploy,
                             drone_retrieve,
                             drone_cargo_unload,
                             [](DynamicObject& c, DynamicObject* pod) { cargo_take_from(c, pod); },
                             pod_create};
}
// This is the live table the menus call through. Its entries can be replaced or null, so the
// callers here test a pointer before using it.
FleetMenuServices g_services = game_services();

constexpr int kGroupSize = 16;
// Craft numbers in the menus are 0-based within a group, so fighter 0 is slot 1 and shuttle 15 is
// slot 17 + 15 = 32.
constexpr int kFirstFighterSlot = 1, kFirstShuttleSlot = 17;

// Ids of the craft menus' rows.
enum CraftRowId : int32_t {
    // Ids must not be 0, because the menus read 0 as a row without an action. Gag and crew can
    // both be 7, since only the fighter menu adds the one and only the shuttle menu adds the
    // other.
    kZoomBack = 1, kPriority = 2, kLaunch = 3, kOrders = 5, kTarget = 6, kGag = 7, kCrew = 7,
};

// The null result lets a pick close everything and return in one statement.
PopupMenu* close_all() {
    popup_menu_close_all();
    return nullptr;
}

const char* T(const char* key) { return text_lookup(key); }

// Neither accessor checks its index, so callers must first bring it within 0..15. fleet_shuttle is
// the checked form for use elsewhere.
FleetCraftRecord& fighter(int f) { return fleet_craft(kFirstFighterSlot + f); }
FleetCraftRecord& shuttle(int s) { return fleet_craft(kFirstShuttleSlot + s); }

// The selected range of one group, ordered and within the group; false when craft_first lies
// outside it.
bool selected_range(int& first, int& last) {
    // A last craft before the first collapses to the first alone and is not swapped: 3 and 1 give
    // 3..3. A last craft past the group is cut off: 14 and 20 give 14..15.
    first = craft_first;
    last = craft_last < craft_first ? craft_first : craft_last;
    if (first < 0 || first >= kGroupSize) return false;
    if (last >= kGroupSize) last = kGroupSize - 1;
    return true;
}

// This matches one status exactly. A record in any other state gets no orders rows from craft_rows
// and is passed over by each_flying.
bool out(const FleetCraftRecord& r) { return r.in_service == kCraftOut; }

// The region is tested for null as well, so two craft that both lack a region do not count as
// being together.
bool in_player_region(const FleetCraftRecord& r) { return PlayerCraft && r.region && r.region == PlayerCraft->region; }

// The order setters are given this number, with -1 standing for a craft that is in no region.
int region_number(const DynamicObject& o) { return o.region ? o.region->index : -1; }

void select_only(DynamicObject* object) { fleet_select_only(object); }
void target_craft(FleetCraftRecord& r) { fleet_target_show(&r); }

// The rows a fighter's and a shuttle's menu share: the title, zoom back and the priority row when
// opened from an object's menu, launch while aboard with the crew ready (a fighter's opens the
// loadout), and orders and target while out (target only in the player's region).
MenuText craft_rows(MenuRowActions& ids, const std::string& title, FleetCraftRecord& record, bool crew_ready,
                    const char* launch_marker) {
    // The map is static in the calling menu and still holds the ids of the last build. After the
    // clearing, ids must be added in row order, while titles and separators take none. A fighter
    // ready aboard gets launch as row 1 and gag as row 2; out in the player's region it has
    // orders, target and gag as rows 1 to 3.
    ids.actions.clear();
    MenuText t;
    t.title(title).separator();
    if (menu_from_object) {
        t.item(T("MENU_GEN_ZOOM_BACK"));
        ids.add(kZoomBack);
        // The helper receives the map and the id along with the text, which is why no ids.add
        // follows here.
        priority_item_append(t, &ids, kPriority, &record);
        t.separator();
    }
    // Launch and orders exclude each other, as they need different statuses. A craft aboard whose
    // crew is not ready shows neither.
    if (record.in_service == kCraftAboard && crew_ready) {
        t.item(T("MENU_GEN_LAUNCH"), launch_marker);
        ids.add(kLaunch);
    }
    if (out(record)) {
        t.item(T("MENU_GEN_ORDERS"), "@");
        ids.add(kOrders);
        if (in_player_region(record)) {
            t.item(T("MENU_GEN_TARGET"));
            ids.add(kTarget);
        }
    }
    return t;
}

// The rows shared by the fighter and shuttle menus' picks; null result with handled false means
// the caller acts.
PopupMenu* common_pick(PopupMenu* menu, int id, FleetCraftRecord& record, bool& handled) {
    // The flag, not the returned pointer, tells the caller whether to go on: close_all also
    // returns null for a finished pick, and the default case hands back the open menu.
    handled = true;
    switch (id) {
        case kZoomBack:
            if (g_services.tacops_view_pop) g_services.tacops_view_pop();
            return close_all();
        case kPriority:
            // A true result keeps the menu open for another pick; a false one closes all menus.
            if (!priority_toggle(&record)) return close_all();
            return menu;
        case 4: return close_all();
        case kTarget:
            target_craft(record);
            return close_all();
        default: handled = false; return menu;
    }
}

// The pilot and copilot seated in fighter f, as members (null for an empty seat).
CrewMember* seat_member(uint8_t seat) { return gamer && seat != kSeatEmpty ? gamer->GetCrewSlot(seat) : nullptr; }

// One marked member is enough, so a fighter with a gagged pilot and an ungagged copilot counts as
// gagged and its menu offers to ungag. Empty seats are passed over.
bool fighter_gagged(int f) {
    for (uint8_t seat : {fc_pilot_aboard(f), fc_copilot_aboard(f)})
        if (const CrewMember* m = seat_member(seat); m && m->Spare != 0) return true;
    return false;
}

std::string fighter_title(int f) { return "FC-" + std::to_string(f + 1) + " (" + fighter_name(f) + ")"; }
std::string shuttle_title(int s) { return "SC-" + std::to_string(s + 1) + " (" + shuttle_name(s) + ")"; }

PopupMenu* target_order(PopupMenu* menu, int kind, RegionRecord* region, MenuBuilder targets, int mode = -1) {
    return fleet_target_order(menu, kind, region, targets, mode);
}

PopupMenu* leave_for_region(PopupMenu* menu) {
    // The region is cleared before the quadrant menu opens, so the one left by an earlier order
    // does not carry over into this one.
    pending_order.kind = kPendingLeave;
    pending_order.region = nullptr;
    return menu_open_child(menu, menu_hsd_quadrant);
}

template <typename F>
void each_flying(int first, int last, FleetCraftRecord& (*record)(int), F&& f) {
    // Both ends are included, and the accessor passed in decides whether n means a fighter or a
    // shuttle. Craft not out are skipped silently: for 2..4 with craft 3 aboard, only 2 and 4 get
    // the order.
    for (int n = first; n <= last; ++n)
        if (FleetCraftRecord& r = record(n); out(r)) f(r);
}

}  // namespace

FleetCraftRecord* fleet_shuttle(int s) { return s >= 0 && s < kGroupSize ? &fleet_craft(kFirstShuttleSlot + s) : nullptr; }
// Vehicle 0 is slot 33 and vehicle 15 is slot 48.
FleetCraftRecord* fleet_vehicle(int v) { return v >= 0 && v < kGroupSize ? &fleet_craft(33 + v) : nullptr; }

void fleet_select_only(DynamicObject* object) {
    // The whole array is cleared first, because a longer selection made earlier would otherwise
    // leave its craft behind index 0.
    pending_order.selection.fill(nullptr);
    pending_order.selection[0] = object;
    pending_order.selection_count = object ? 1 : 0;
}

void fleet_target_show(RegionObject* object) {
    // The target and the display settings are kept on the player's own fleet record, so without
    // one the call changes nothing.
    FleetCraftRecord* p = fleet_record(PlayerCraft);
    if (!p) return;
    p->selected_target = object;
    p->cvd_page = 1;
    p->cvd_page_shown = 1;
    p->hud_focus = 2;
    p->cvd_on = 1;
}

PopupMenu* fleet_target_order(PopupMenu* menu, int kind, RegionRecord* region, MenuBuilder targets, int mode) {
    pending_order.kind = kind;
    pending_order.listed_region = region;
    // In this file the jump-at picks pass a mode; the other target orders leave the last one in
    // force.
    if (mode >= 0) pending_order.target_menu_mode = mode;
    if (region) return menu_open_child(menu, targets);
    return menu;
}

// The reference is to the table itself, so an entry replaced through it stays in effect until
// fleet_menu_services_reset.
FleetMenuServices& fleet_menu_services() { return g_services; }
void fleet_menu_services_reset() { g_services = game_services(); }

int loadout_row_profile(int row) {
    // The rows are not in the order of the profile codes: row 2 (CAP) gives 5 and row 4
    // (intercept) gives 1. The table must stay in step with the list of keys in menu_loadout.
    static constexpr int kProfiles[] = {0, 5, 6, 1, 2, 3, 4};
    return row >= 1 && row <= 7 ? kProfiles[row - 1] : -1;
}

// ---- Fighters ----

PopupMenu* menu_fighter(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // The map is static because the pick arrives in a later call than the build that filled it.
    static MenuRowActions ids;
    const int f = craft_first;
    if (f < 0 || f >= kGroupSize) return menu ? close_all() : nullptr;
    FleetCraftRecord& record = fighter(f);
    // This runs on the build and on the pick, so the pending selection is this fighter before a
    // child menu opens.
    select_only(&record);
    if (!menu) {
        MenuText t = craft_rows(ids, fighter_title(f), record, fighter_crew_ready(f), "@");
        t.item(T(fighter_gagged(f) ? "MENU_GEN_UNGAG" : "MENU_GEN_GAG"));
        ids.add(kGag);
        return menu_build(menu_fighter, &remembered, t);
    }
    const int id = ids.at(row);
    if (!id) return menu;
    bool handled = false;
    if (PopupMenu* m = common_pick(menu, id, record, handled); handled) return m;
    switch (id) {
        case kLaunch: return menu_open_child(menu, menu_loadout);
        case kOrders: return menu_open_child(menu, menu_fighter_orders);
        case kGag: {
            // The new state is worked out once, before the loop. With the pilot at 1 and the
            // copilot at 0 it is false and both become 0; asking again for each seat would give a
            // different answer once the pilot had been cleared.
            const bool gag = !fighter_gagged(f);
            for (uint8_t seat : {fc_pilot_aboard(f), fc_copilot_aboard(f)})
                if (CrewMember* m = seat_member(seat)) m->Spare = gag ? 1 : 0;
            return close_all();
        }
        default: return close_all();
    }
}

// Orders without a target go straight to the flying craft of the range, while those with one are
// left pending for a target menu. The ids are fixed per action, so rows can drop out: search and
// destroy (id 8) is row 7 for one fighter but row 3 for a range.
PopupMenu* menu_fighter_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    int first = 0, last = 0;
    if (!selected_range(first, last)) return menu ? close_all() : nullptr;
    const bool range = first != last;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        const std::string orders = T("MENU_GEN_ORDERS");
        // Launch is offered here for a range only; a single fighter has that row in its own menu.
        if (range) {
            t.title("FC " + std::to_string(first + 1) + "-" + std::to_string(last + 1) + " " + orders).separator();
            t.item(T("MENU_GEN_LAUNCH"), "@").separator();
            ids.add(1);
        } else {
            t.title(fighter_title(first) + " " + orders).separator();
        }
        t.item(T("MENU_GEN_RESUME_WAY"));
        ids.add(2);
        if (!range) {
            int id = 3;
            // The ids run 3 to 7 in the order of this list, so a key moved or added needs the
            // cases of the switch below changed with it. The next list works the same way with 9
            // to 12.
            for (const char* key : {"MENU_GEN_FLYTO", "MENU_GEN_JUMP_AT", "MENU_GEN_ESCORT", "MENU_GEN_DEFEND", "MENU_GEN_ATTACK"}) {
                t.item(T(key), "@");
                ids.add(id++);
            }
        }
        t.separator().item(T("MENU_GEN_SAD"));
        ids.add(8);
        int id = 9;
        for (const char* key : {"MENU_GEN_CAP", "MENU_GEN_SEAD", "MENU_GEN_PATROL", "MENU_GEN_MINESWEEP"}) {
            t.item(T(key));
            ids.add(id++);
        }
        t.separator().item(T("MENU_GEN_HALT"));
        ids.add(13);
        t.item(T("MENU_GEN_RTB"));
        ids.add(14);
        if (!range && game_log()) {
            t.item("Hyperjump", "@");
            ids.add(15);
        }
        return menu_build(menu_fighter_orders, &remembered, t);
    }
    if (row < 1 || row > 16) return menu;
    // The selection is filled before the switch so that a child menu finds the whole range. For
    // craft 4..6 it uses entries 0..2 with a count of 3. Craft still aboard are included, unlike
    // in the orders given through all.
    pending_order.selection.fill(nullptr);
    for (int n = first; n <= last; ++n) pending_order.selection[static_cast<size_t>(n - first)] = &fighter(n);
    pending_order.selection_count = last - first + 1;
    // The first fighter's region serves for the target lists, which is enough because the rows
    // that need a target appear only for a single craft.
    RegionRecord* region = fighter(first).region;
    const auto all = [&](auto&& order) {
        each_flying(first, last, fighter, order);
        return close_all();
    };
    switch (ids.at(row)) {
        case 1: return menu_open_child(menu, menu_loadout);
        case 2: return all([](FleetCraftRecord& r) { r.waypoint_next(); });
        case 3: return target_order(menu, kPendingFlyTo, region, menu_targets);
        case 4: return target_order(menu, kPendingJumpAt, region, menu_target_classes, kTargetNavigation);
        case 5: return target_order(menu, kPendingEscort, region, menu_targets);
        case 6: return target_order(menu, kPendingDefend, region, menu_targets);
        case 7: return target_order(menu, kPendingAttack, region, menu_targets);
        case 8: return all([](FleetCraftRecord& r) { order_sad(&r, region_number(r)); });
        case 9: return all([](FleetCraftRecord& r) { order_cap(&r, region_number(r)); });
        case 10: return all([](FleetCraftRecord& r) { order_sead(&r, region_number(r)); });
        case 11: return all([](FleetCraftRecord& r) { order_patrol(&r, region_number(r)); });
        case 12: return all([](FleetCraftRecord& r) { order_sweep(&r, region_number(r), 10); });
        case 13: return all([](FleetCraftRecord& r) { order_halt(&r); });
        case 14: return all([](FleetCraftRecord& r) { r.return_to_base(); });
        case 15: return leave_for_region(menu);
        default: return close_all();
    }
}

// A pick gives one profile to the whole range and launches it craft by craft. The rows never vary,
// so the row number is decoded directly and no id map is needed.
PopupMenu* menu_loadout(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    int first = 0, last = 0;
    if (!selected_range(first, last)) return menu ? close_all() : nullptr;
    if (!menu) {
        MenuText t;
        t.title("Loadout").separator();
        for (const char* key : {"MENU_GEN_STRIKE", "MENU_GEN_CAP", "MENU_GEN_SEAD", "MENU_GEN_INTERCEPT", "MENU_GEN_PATROL",
                                "MENU_GEN_SAD", "MENU_GEN_ESCORT"})
            t.item(T(key));
        return menu_build(menu_loadout, &remembered, t);
    }
    const int profile = loadout_row_profile(row);
    if (profile < 0) return menu;
    for (int f = first; f <= last; ++f) {
        // Fighters already out keep the mission they left with and are not launched again.
        if (out(fighter(f))) continue;
        // The profile is stored before the launch call, so that a launch reading it finds this
        // pick; row 3 (SEAD) stores 6. The array is indexed by the 0-based fighter number, not by
        // the craft slot.
        if (gamer) gamer->FlightCraft[static_cast<size_t>(f)].Mission = static_cast<int16_t>(profile);
        if (g_services.fighter_launch) g_services.fighter_launch(f);
    }
    return close_all();
}

// ---- Shuttles ----

PopupMenu* menu_shuttle(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const int s = craft_first;
    if (s < 0 || s >= kGroupSize) return menu ? close_all() : nullptr;
    FleetCraftRecord& record = shuttle(s);
    select_only(&record);
    if (!menu) {
        // The launch marker is empty because a shuttle launches at once, whereas the fighter's "@"
        // row leads on to the loadout.
        MenuText t = craft_rows(ids, shuttle_title(s), record, shuttle_crew_ready(s), "");
        t.item(T("MENU_GEN_CREW"), "@");
        ids.add(kCrew);
        return menu_build(menu_shuttle, &remembered, t);
    }
    const int id = ids.at(row);
    if (!id) return menu;
    bool handled = false;
    if (PopupMenu* m = common_pick(menu, id, record, handled); handled) return m;
    switch (id) {
        case kLaunch:
            if (g_services.support_craft_launch) g_services.support_craft_launch(s);
            return close_all();
        case kOrders: return menu_open_child(menu, menu_shuttle_orders);
        case kCrew:
            // The rider list starts as the crew menu's shuttle row starts it: no stale marks, and
            // transfers to the vehicle (when carried) and the away team.
            crew_transfer_begin(2, s, kTransferShuttle);
            return menu_open_child(menu, menu_shuttle_crew);
        default: return close_all();
    }
}

// This works like the fighters' orders menu, with its own fixed ids: the cargo sweep (id 5) is row
// 4 for one shuttle and row 3 for a range.
PopupMenu* menu_shuttle_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    int first = 0, last = 0;
    if (!selected_range(first, last)) return menu ? close_all() : nullptr;
    const bool range = first != last;
    FleetCraftRecord& lead = shuttle(first);
    // Only the lead shuttle is selected, even for a range. That suffices because the target,
    // deploy and extract rows are left out for a range, and the remaining orders walk the range
    // themselves.
    select_only(&lead);
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        const std::string orders = T("MENU_GEN_ORDERS");
        if (range) {
            t.title("SC " + std::to_string(first + 1) + "-" + std::to_string(last + 1) + " " + orders).separator();
            t.item(T("MENU_GEN_LAUNCH")).separator();
            ids.add(1);
        } else {
            t.title(shuttle_title(first) + " " + orders).separator();
        }
        t.item(T("MENU_GEN_RESUME_WAY"));
        ids.add(2);
        if (!range) {
            t.item(T("MENU_GEN_FLYTO"), "@");
            ids.add(3);
            t.item(T("MENU_GEN_JUMP_AT"), "@");
            ids.add(4);
        }
        t.item(T("MENU_GEN_CARGOSWEEP"));
        ids.add(5);
        if (!range) {
            int id = 6;
            // These rows take ids 6 to 9 in list order and must match the cases below.
            for (const char* key : {"MENU_GEN_DEPLOY", "MENU_GEN_COLLECT", "MENU_GEN_TOW", "MENU_GEN_DELIVER_TO"}) {
                t.item(T(key), "@");
                ids.add(id++);
            }
            t.item("Escort", "@");
            ids.add(10);
        }
        t.separator().item(T("MENU_GEN_HALT"));
        ids.add(11);
        t.item(T("MENU_GEN_RTB"));
        ids.add(12);
        if (!range && game_log()) {
            t.item("Hyperjump", "@");
            ids.add(13);
        }
        return menu_build(menu_shuttle_orders, &remembered, t);
    }
    if (row < 1 || row > 13) return menu;
    RegionRecord* region = lead.region;
    const auto all = [&](auto&& order) {
        each_flying(first, last, shuttle, order);
        return close_all();
    };
    switch (ids.at(row)) {
        case 1:
            // Each shuttle not yet out is launched on its own, so a range that is partly in space
            // can be picked as a whole.
            for (int s = first; s <= last; ++s)
                if (!out(shuttle(s)) && g_services.support_craft_launch) g_services.support_craft_launch(s);
            return close_all();
        case 2: return all([](FleetCraftRecord& r) { r.waypoint_next(); });
        case 3: return target_order(menu, kPendingFlyTo, region, menu_targets);
        case 4: return target_order(menu, kPendingJumpAt, region, menu_target_classes, kTargetNavigation);
        case 5: return all([](FleetCraftRecord& r) { order_sweep(&r, region_number(r), 4); });
        case 6: return menu_open_child(menu, menu_sc_deploy);
        case 7: return menu_open_child(menu, menu_sc_extract);
        case 8: return target_order(menu, kPendingTow, region, menu_tac_targets);
        case 9: return target_order(menu, kPendingDeliver, region, menu_tac_targets);
        case 10: return target_order(menu, kPendingEscort, region, menu_targets);
        case 11: return all([](FleetCraftRecord& r) { order_halt(&r); });
        case 12: return all([](FleetCraftRecord& r) { r.return_to_base(); });
        case 13: return leave_for_region(menu);
        default: return close_all();
    }
}

namespace {

// The deploy or extract menu of shuttle craft_first: "SC-n " and the language text's own title,
// separator and four rows; rows other than extract's row 3 write the order byte.
PopupMenu* shuttle_drop_menu(PopupMenu* menu, int row, MenuBuilder self, int32_t* remembered, const char* key,
                             const uint8_t (&orders)[4], bool extract) {
    const int s = craft_first;
    if (s < 0 || s >= kGroupSize) return menu ? close_all() : nullptr;
    FleetCraftRecord& record = shuttle(s);
    if (!menu) return menu_build(self, remembered, MenuText().menu("SC-" + std::to_string(s + 1) + " " + T(key)));
    if (row < 1 || row > 4) return menu;
    // Collecting cargo needs an object to collect, so this row leaves a pending order and opens
    // the target classes set to cargo. The shuttle's order byte is not touched here.
    if (extract && row == 3) {
        pending_order.kind = kPendingCollect;
        pending_order.target_menu_mode = kTargetCargo;
        pending_order.listed_region = record.region;
        return menu_open_child(menu, menu_target_classes);
    }
    // The rows come from the language text in a fixed order, so row n takes entry n - 1: deploy
    // row 2 writes kOrderDeployOc. A later pick replaces the earlier order.
    record.order = orders[row - 1];
    return close_all();
}

}  // namespace

PopupMenu* menu_sc_deploy(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // The entries must follow the order of the four rows in the MENU_SC_DEPLOY text, since nothing
    // else ties a row to its order.
    static constexpr uint8_t kOrders[4] = {kOrderDeployDrone, kOrderDeployOc, kOrderDeployCargo, kOrderDeployTeam};
    return shuttle_drop_menu(menu, row, menu_sc_deploy, &remembered, "MENU_SC_DEPLOY", kOrders, false);
}

PopupMenu* menu_sc_extract(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // The third entry is a filler that is never written, because row 3 opens the cargo targets. It
    // must stay so that row 4 still finds kOrderGetTeam.
    static constexpr uint8_t kOrders[4] = {kOrderGetDrone, kOrderGetOc, kOrderNone, kOrderGetTeam};
    return shuttle_drop_menu(menu, row, menu_sc_extract, &remembered, "MENU_SC_EXTRACT", kOrders, true);
}

PopupMenu* menu_shuttle_options(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        remembered = 0;
        MenuText t;
        t.title(std::string("SC ") + T("MENU_GEN_OPTIONS")).separator();
        shuttle_items_append(t, T("MENU_GEN_TOW"));
        return menu_build(menu_shuttle_options, &remembered, t);
    }
    // Not every shuttle need have a row, so the row number is not the shuttle number; entry row -
    // 1 of the row map supplies it. A row outside the list sends no shuttle but still closes the
    // menus.
    if (row >= 1 && row <= craft_row_count) shuttle_recover_target(craft_row_map[static_cast<size_t>(row - 1)]);
    return close_all();
}
