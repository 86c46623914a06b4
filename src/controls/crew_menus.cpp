// The crew menus of a shuttle or ground vehicle: riders, transfers between the shuttle, its
// carried vehicle and the craft's away team, deploying the away team as a team, and the orders
// of the fleet's persons on foot.
#include <string>
#include <vector>

#include "controls/fleet_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "core/view_state.h"
#include "player/crew_classes.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"

// The kTransfer bits that menu_transfer_to offers as destinations. crew_transfer_begin sets them
// before a crew list opens, and they stay in force until it runs again.
int32_t crew_transfer_targets = 0;

namespace {

constexpr int kGroupSize = 16;
// A craft's index in its group is its craft_slot less these: slot 17 is shuttle 0 and slot 33 is
// vehicle 0.
constexpr int kFirstShuttleSlot = 17, kFirstVehicleSlot = 33;
constexpr int kShuttleRiders = 20, kVehicleRiders = 4;
constexpr int kLastFleetPerson = 116;  // officers through marines

const char* T(const char* key) { return text_lookup(key); }

bool valid_craft(int n) { return n >= 0 && n < kGroupSize; }


int carried_vehicle(int s) { return shuttle_carried_vehicle(s); }

// The craft the crew menus act on: shuttle craft_first on the shuttle panel, vehicle craft_first
// on the vehicle panel; null on any other panel.
FleetCraftRecord* panel_craft() {
    if (hud_craft_panel == 2) return fleet_shuttle(craft_first);
    if (hud_craft_panel == 3) return fleet_vehicle(craft_first);
    // On null, menu_away_team closes the menus, menu_transfer_to moves nobody and
    // menu_deployed_teams lists nobody.
    return nullptr;
}

bool person_in_region(const RegionRecord* region) {
    if (!region) return false;
    // Stops at the first match; crew_root_rows needs only to know whether a deployed-teams row is
    // worth showing.
    for (RegionObject* o = region->objects; o; o = o->next)
        if (fleet_person_on_foot(o)) return true;
    return false;
}

// The fleet's persons on foot in the region, in list order.
std::vector<DynamicObject*> persons_in(const RegionRecord* region) {
    std::vector<DynamicObject*> out;
    if (!region) return out;
    for (RegionObject* o = region->objects; o; o = o->next)
        if (fleet_person_on_foot(o)) out.push_back(o->as_dynamic());
    return out;
}

// Member c rides the craft of compartment cabin (task id of the craft seat).
bool rides(int c, int cabin) {
    // Without a gamer, or when the member is not found, the answer is no.
    const CrewMember* m = gamer ? gamer->GetCrewMember(c) : nullptr;
    return m && m->GetCompartmentId() == cabin;
}

// In the rider and away-team lists crew_marks is indexed by crew index, but menu_deployed_teams
// uses the same array by list position. Each use therefore has to start from cleared marks.
bool marked(int c) { return c >= 0 && c < kCrewIndexCount && crew_marks[static_cast<size_t>(c)] != 0; }
void flip_mark(int c) {
    // Exclusive or with 1 sets a clear mark and clears a set one; indexes out of range are
    // ignored.
    if (c >= 0 && c < kCrewIndexCount) crew_marks[static_cast<size_t>(c)] ^= 1;
}

const char* roster_name(int c) { return gamer ? gamer->CrewName(c) : ""; }

// A rider's row: a check box while transfers are allowed (crossed when the member is marked).
void rider_row(MenuText& t, int c, bool transfers) {
    if (!transfers) t.item(roster_name(c));
    else t.item(roster_name(c), marked(c) ? "~*" : "~");
}

// The rider list of a craft: the transfer row, then every rider not in the away team.
PopupMenu* riders_menu(PopupMenu* menu, int row, MenuBuilder self, int32_t* remembered, MenuRowActions& ids,
                       const std::string& title, int riders, int (*find)(int n, int craft), int craft, int cabin,
                       const FleetCraftRecord* away_owner) {
    const bool transfers = crew_transfers_allowed();
    if (!menu) {
        // ids is the caller's static record of what each row does. It is rebuilt with the rows, so
        // a later pick finds the action that was stored for the row shown.
        ids.actions.clear();
        MenuText t;
        t.title(title + " " + T("MENU_GEN_CREW")).separator();
        if (transfers) {
            t.item(T("MENU_GEN_TRANSFERTO"), "@").separator();
            ids.add(1);
        }
        // A craft of -1 means there is none, and leaves the list empty.
        for (int i = 0; craft >= 0 && i < riders; ++i) {
            const int c = find(i, craft);
            // 255 is the answer for no member at this position. The compartment check then drops
            // members found for the craft who are not in its cabin.
            if (c == 255 || !rides(c, cabin)) continue;
            // Away-team members are listed by menu_away_team instead, so nobody appears in both
            // lists.
            if (away_owner && object_item_find(*away_owner, static_cast<uint8_t>(c))) continue;
            rider_row(t, c, transfers);
            // The id keeps the search position, not the row, because skipped positions leave gaps.
            // If position 0 is skipped and position 1 is listed right after the transfer row, row
            // 2 carries id 3, and id - 2 finds position 1 again.
            ids.add(i + 2);
        }
        return menu_build(self, remembered, t);
    }
    const int id = ids.at(row);
    // While transfers are not allowed the list is only for reading, so picking any row closes the
    // menus.
    if (!transfers || !id) return menu_close_all();
    if (id == 1) return menu_open_child(menu, menu_transfer_to);
    // The member is looked up again at the pick, and the menus close if that position has become
    // empty.
    const int c = find(id - 2, craft);
    if (c == 255) return menu_close_all();
    menu->toggle_current();
    flip_mark(c);
    return menu;
}

// The last rows of a crew root: the away team when the craft has one, the teams on foot when a
// fleet person is in its region (ids first and first + 1).
void crew_root_rows(MenuText& t, MenuRowActions& ids, const FleetCraftRecord& craft, int32_t first) {
    // Both rows depend on the craft's present state, so their ids, not their row numbers, tell
    // them apart. first must fit the caller's tables: 3 for a shuttle, whose vehicle takes id 2,
    // and 2 for a vehicle.
    if (object_item_any(craft)) {
        t.item(T("MENU_GEN_AWAYTEAM"), "@");
        ids.add(first);
    }
    if (person_in_region(craft.region)) {
        t.item(T("MENU_GEN_DEPLOYEDTEAMS"), "@");
        ids.add(first + 1);
    }
}

// These adapt the gamer's lookups to the find parameter of riders_menu, which passes the position
// first and the craft second. Without a gamer every position is empty.
int find_shuttle_crew(int n, int s) { return gamer ? gamer->FindShuttleCrew(s, n) : 255; }
int find_vehicle_crew(int n, int v) { return gamer ? gamer->FindAtvCrew(v, n) : 255; }

}  // namespace

int shuttle_carried_vehicle(int s) {
    if (!gamer || !valid_craft(s)) return -1;
    const uint8_t v = gamer->Shuttles[static_cast<size_t>(s)].LoadedVehicle;
    // Both the "nothing loaded" value and a number outside 0-15 become -1, so callers need only
    // one test.
    return v == kNoCraftLoaded || !valid_craft(v) ? -1 : v;
}

void crew_transfer_begin(int panel, int craft, int32_t opened) {
    // A shuttle offers its vehicle as a destination only while it carries one.
    if (panel == 2) crew_transfer_targets = kTransferShuttle | kTransferAwayTeam | (carried_vehicle(craft) >= 0 ? kTransferVehicle : 0);
    else crew_transfer_targets = kTransferVehicle | kTransferAwayTeam;
    // The list being opened is no destination for its own people. Opening the riders of a shuttle
    // that carries a vehicle leaves the vehicle and the away team on offer.
    crew_transfer_targets &= ~opened;
    // Marks left from another list would otherwise be moved along by the next transfer.
    crew_marks_clear();
}

const char* team_name(int code) {
    // Indexed by code - kTeamFirst, so the names must stay in code order and cover every code up
    // to kTeamLast.
    static const char* const kNames[] = {"SC-1 Team", "SC-2 Team", "SC-3 Team", "SC-4 Team",       "OC-1 Team",
                                         "OC-2 Team", "OC-3 Team", "OC-4 Team", "Transporter Team"};
    return code >= kTeamFirst && code <= kTeamLast ? kNames[code - kTeamFirst] : "No Team";
}

// False without a player craft, in the command craft (slot 0) or in view state 32. riders_menu
// then shows plain names without check boxes or a transfer row.
bool crew_transfers_allowed() { return PlayerCraft && PlayerCraft != &fleet_craft(0) && ViewState != 32; }

bool fleet_person_on_foot(const RegionObject* object) {
    const DynamicObject* d = object ? object->as_dynamic() : nullptr;
    // Crew indexes outside 0-116 do not count, nor do objects for which as_dynamic gives null.
    return d && d->crew_index >= 0 && d->crew_index <= kLastFleetPerson;
}

PopupMenu* menu_crew(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const int s = craft_first;
    FleetCraftRecord* record = fleet_shuttle(s);
    // With no such shuttle, a request to build yields no menu, and a menu already open is closed.
    if (!record) return menu ? menu_close_all() : nullptr;
    const bool vehicle = carried_vehicle(s) >= 0;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_GEN_CREW")).separator();
        t.item(T("MENU_GEN_SHUTTLE"), "@");
        ids.add(1);
        if (vehicle) {
            t.item(T("MENU_GEN_ATV"), "@");
            ids.add(2);
        }
        crew_root_rows(t, ids, *record, 3);
        return menu_build(menu_crew, &remembered, t);
    }
    const int id = ids.at(row);
    if (!id) return menu_close_all();
    // This table and kLists are both indexed by id - 1 and must stay in step. Id 2 opens the
    // vehicle's riders and takes the vehicle off the destinations; id 4, the teams on foot, takes
    // nothing off.
    static constexpr int32_t kOpened[] = {kTransferShuttle, kTransferVehicle, kTransferAwayTeam, 0};
    static constexpr MenuBuilder kLists[] = {menu_shuttle_crew, menu_other_craft_crew, menu_away_team, menu_deployed_teams};
    // Runs before the child opens, because the lists draw their check boxes from the marks it
    // clears.
    crew_transfer_begin(2, s, kOpened[id - 1]);
    return menu_open_child(menu, kLists[id - 1]);
}

PopupMenu* menu_atv_crew(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    FleetCraftRecord* record = fleet_vehicle(craft_first);
    if (!record) return menu ? menu_close_all() : nullptr;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_GEN_CREW")).separator();
        t.item(T("MENU_GEN_ATV"), "@");
        ids.add(1);
        // A vehicle carries no further craft, so the away team is id 2 and the teams on foot id 3,
        // matching the three-entry tables below.
        crew_root_rows(t, ids, *record, 2);
        return menu_build(menu_atv_crew, &remembered, t);
    }
    const int id = ids.at(row);
    if (!id) return menu_close_all();
    static constexpr int32_t kOpened[] = {kTransferVehicle, kTransferAwayTeam, 0};
    static constexpr MenuBuilder kLists[] = {menu_other_craft_crew, menu_away_team, menu_deployed_teams};
    crew_transfer_begin(3, craft_first, kOpened[id - 1]);
    return menu_open_child(menu, kLists[id - 1]);
}

PopupMenu* menu_shuttle_crew(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const int s = craft_first;
    FleetCraftRecord* record = fleet_shuttle(s);
    if (!record) return menu ? menu_close_all() : nullptr;
    // Done on every call, for building and picking alike: the shuttle becomes the only object in
    // the pending order's selection, replacing whatever was selected before.
    pending_order.selection.fill(nullptr);
    pending_order.selection[0] = record;
    pending_order.selection_count = 1;
    // Each shuttle has its own compartment, numbered on from kCompartmentShuttle1. Passing record
    // makes the list leave out its away team.
    return riders_menu(menu, row, menu_shuttle_crew, &remembered, ids, "SC-" + std::to_string(s + 1), kShuttleRiders,
                       find_shuttle_crew, s, kCompartmentShuttle1 + s, record);
}

PopupMenu* menu_other_craft_crew(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const FleetCraftRecord* player = fleet_record(PlayerCraft);
    int w = craft_first;
    const FleetCraftRecord* owner = nullptr;
    // The vehicle listed follows the craft the player is in, not the panel: slot 35 gives index 2,
    // titled OC-3, while a shuttle gives the vehicle it carries. In any other craft it is
    // craft_first, with no owner and so no away-team filter.
    if (player && player->is_vehicle) {
        w = player->craft_slot - kFirstVehicleSlot;
        owner = fleet_vehicle(craft_first);
    } else if (player && player->is_shuttle) {
        w = carried_vehicle(player->craft_slot - kFirstShuttleSlot);
        owner = fleet_shuttle(craft_first);
    }
    // -1 makes riders_menu skip its search, so the compartment number computed from it is never
    // used.
    if (!valid_craft(w)) w = -1;
    return riders_menu(menu, row, menu_other_craft_crew, &remembered, ids, "OC-" + std::to_string(w + 1),
                       kVehicleRiders, find_vehicle_crew, w, kCompartmentAtv1 + w, owner);
}

PopupMenu* menu_transfer_to(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_GEN_TRANSFERTO")).separator();
        // The comma joins both calls under one condition, so a row and its id are added together
        // or not at all.
        if (crew_transfer_targets & kTransferShuttle) t.item(T("MENU_GEN_SHUTTLE")), ids.add(1);
        if (crew_transfer_targets & kTransferVehicle) t.item(T("MENU_GEN_ATV")), ids.add(2);
        if (crew_transfer_targets & kTransferAwayTeam) t.item(T("MENU_GEN_AWAYTEAM")), ids.add(3);
        return menu_build(menu_transfer_to, &remembered, t);
    }
    FleetCraftRecord* source = panel_craft();
    const int id = ids.at(row);
    const FleetMenuServices& services = fleet_menu_services();
    // With no source craft or no action for the row nobody is moved, yet the marks are still
    // cleared and the menus closed.
    for (int c = 0; source && id && c < kCrewIndexCount; ++c) {
        if (!marked(c)) continue;
        const auto code = static_cast<uint8_t>(c);
        if (id == 1) {
            // The member leaves the away team before being moved; otherwise the rider list would
            // go on hiding them as a team member.
            object_item_remove(*source, code);
            if (services.crew_move_to_shuttle) services.crew_move_to_shuttle(source, c);
        } else if (id == 2) {
            object_item_remove(*source, code);
            // Only a shuttle hands people over to a vehicle. When the source is the vehicle
            // itself, leaving the away team is enough for a rider to show up in its list again.
            if (source->is_shuttle && services.crew_move_to_atv) services.crew_move_to_atv(source, c);
        } else if (c != 0) {
            object_item_add(*source, code);  // never the player
        }
    }
    crew_marks_clear();
    return menu_close_all();
}

PopupMenu* menu_away_team(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    FleetCraftRecord* owner = panel_craft();
    if (!owner) return menu ? menu_close_all() : nullptr;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_GEN_AWAYTEAM")).separator();
        // An empty team has nobody to deploy or transfer, so both action rows are left out.
        if (object_item_any(*owner)) {
            t.item(T("MENU_GEN_DEPLOY"), "@");
            ids.add(1);
            t.item(T("MENU_GEN_TRANSFERTO"), "@").separator();
            ids.add(2);
        }
        for (size_t i = 0; i < owner->passengers.size(); ++i) {
            const uint8_t c = owner->passengers[i];
            if (c == 0xFF) continue;
            t.item(roster_name(c), marked(c) ? "~*" : "~");
            // Ids 1 and 2 are the action rows, so passenger slot 0 is id 3 and slot 5 is id 8.
            // Empty slots leave gaps in the ids, not in the rows.
            ids.add(static_cast<int32_t>(i) + 3);
        }
        return menu_build(menu_away_team, &remembered, t);
    }
    const int id = ids.at(row);
    if (id == 1) return menu_open_child(menu, menu_team_deploy_new);
    if (id == 2) return menu_open_child(menu, menu_transfer_to);
    // Catches rows without an action, so that id - 3 below cannot go negative.
    if (id < 3) return menu_close_all();
    const uint8_t c = owner->passengers[static_cast<size_t>(id - 3)];
    // The slot may have been emptied since the menu was built.
    if (c == 0xFF) return menu_close_all();
    menu->toggle_current();
    flip_mark(c);
    return menu;
}

PopupMenu* menu_team_deploy_new(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        // The craft's own team is highlighted: SC-n Team is row n, OC-n Team row 4 + n.
        remembered = craft_first + (hud_craft_panel == 3 ? 5 : 1);
        MenuText t;
        t.title(T("MENU_TEAM_DEPLOYNEW")).separator();
        for (int code = kTeamFirst; code <= kTeamLast; ++code) t.item(team_name(code));
        return menu_build(menu_team_deploy_new, &remembered, t);
    }
    // Rows count from 1, so row 1 is kTeamFirst and the last valid row is kTeamLast.
    if (row >= 1 && row <= kTeamLast - kTeamFirst + 1) {
        const FleetMenuServices& services = fleet_menu_services();
        if (services.team_deploy) services.team_deploy(kTeamFirst - 1 + row, hud_selected_craft);
        // Cleared only after the service call, so the marks are still in place while it runs.
        crew_marks_clear();
    }
    return menu_close_all();
}

PopupMenu* menu_deployed_teams(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const FleetCraftRecord* craft = panel_craft();
    // Gathered anew on every call, for building and picking alike; rows and marks refer to
    // positions in this list. Without a craft or region it is empty.
    const std::vector<DynamicObject*> persons = persons_in(craft ? craft->region : nullptr);
    if (!menu) {
        // Marks from the rider lists are by crew index and would tick the wrong persons here,
        // where they are by position.
        crew_marks_clear();
        MenuText t;
        t.title(T("MENU_GEN_DEPLOYEDTEAMS")).separator();
        t.item(T("MENU_GEN_ORDERS"), "@").separator();
        for (const DynamicObject* p : persons) t.item(object_name_long(p), "~");
        return menu_build(menu_deployed_teams, &remembered, t);
    }
    // Position 1 is the heading (the title row), 2 the orders row, 3 on the persons.
    const int p = row + 1;
    if (p <= 1) return menu;
    if (p == 2) {
        pending_order.selection.fill(nullptr);
        int n = 0;
        // Copies the marked persons in list order and stops at kSelectionMax; further marks are
        // ignored. menu_group_orders reads the result from pending_order.
        for (size_t i = 0; i < persons.size() && i < kCrewIndexCount && n < kSelectionMax; ++i)
            if (crew_marks[i]) pending_order.selection[static_cast<size_t>(n++)] = persons[i];
        pending_order.selection_count = n;
        // With nobody marked there is no one to give orders to.
        if (!n) return menu_close_all();
        return menu_open_child(menu, menu_group_orders);
    }
    // Row 2 is p 3 and so position 0. Rows beyond the list, or beyond the size of the mark array,
    // are ignored.
    if (p - 3 >= kCrewIndexCount || p - 3 >= static_cast<int>(persons.size())) return menu;
    menu->toggle_current();
    crew_marks[static_cast<size_t>(p - 3)] ^= 1;
    return menu;
}

PopupMenu* menu_group_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const int n = pending_order.selection_count;
    // The first selected object stands for the group: it supplies the title of a single selection,
    // the Evacuate mark and the region for target lists.
    DynamicObject* first = n > 0 ? pending_order.selection[0] : nullptr;
    // Runs f on each selected object, skipping null entries and never reading past kSelectionMax.
    const auto each = [&](auto&& f) {
        for (int i = 0; i < n && i < kSelectionMax; ++i)
            if (DynamicObject* o = pending_order.selection[static_cast<size_t>(i)]) f(*o);
    };
    // -1 stands for an object that is in no region.
    const auto region_number = [](const DynamicObject& o) { return o.region ? o.region->index : -1; };
    if (!menu) {
        MenuText t;
        const std::string orders = T("MENU_GEN_ORDERS");
        t.title(n < 2 ? std::string(first ? object_name_long(first) : "") + " " + orders : "Group " + orders).separator();
        // The order of the items sets the row numbers tested in the switch below; separators do
        // not count. A new item therefore shifts every case after it.
        t.item(T("MENU_GEN_RESUME_WAY")).item("Go To", "@");
        t.item(T("MENU_GEN_ESCORT"), "@").item(T("MENU_GEN_DEFEND"), "@").item(T("MENU_GEN_ATTACK"), "@");
        t.separator().item(T("MENU_GEN_SAD")).item(T("MENU_GEN_SEAD")).item(T("MENU_GEN_PATROL")).item(T("MENU_GEN_CARGOSWEEP"));
        t.separator().item(T("MENU_GEN_HALT")).item(T("MENU_GEN_RTB"));
        t.item("Evacuate", first && (first->flags & kFlagEvacuate) ? "~*" : "~");
        return menu_build(menu_group_orders, &remembered, t);
    }
    // Indexed by row - 2, so row 4, Defend, gives kPendingDefend.
    static constexpr int32_t kTargetKinds[] = {kPendingFlyTo, kPendingEscort, kPendingDefend, kPendingAttack};
    switch (row) {
        case 1: each([](DynamicObject& o) { o.waypoint_next(); }); return menu_close_all();
        case 2:
        case 3:
        case 4:
        case 5: {
            pending_order.kind = kTargetKinds[row - 2];
            // The targets come from the first object's region, else the one TacOPS shows, else the
            // player craft's. listed_region can still be null when none of these exists.
            RegionRecord* region = first && first->region ? first->region : TacOpsRegion;
            if (!region && PlayerCraft) region = PlayerCraft->region;
            // Kind and region are stored before the target menu opens; the selection made earlier
            // stays as it is.
            pending_order.listed_region = region;
            return menu_open_child(menu, menu_targets);
        }
        case 6: each([&](DynamicObject& o) { order_sad(&o, region_number(o)); }); return menu_close_all();
        case 7: each([&](DynamicObject& o) { order_sead(&o, region_number(o)); }); return menu_close_all();
        case 8: each([&](DynamicObject& o) { order_patrol(&o, region_number(o)); }); return menu_close_all();
        case 9: each([&](DynamicObject& o) { order_sweep(&o, region_number(o), 4); }); return menu_close_all();
        case 10: each([](DynamicObject& o) { order_halt(&o); }); return menu_close_all();
        case 11: each([](DynamicObject& o) { o.return_to_base(); }); return menu_close_all();
        case 12:
            menu->toggle_current();
            // Each object's own flag is flipped, not set to a common value, so in a mixed group
            // the two states change places. The check box follows the first object.
            each([](DynamicObject& o) { o.flags ^= kFlagEvacuate; });
            return menu;
        default: return menu;
    }
}
