// The command, systems and diagnostic menus.
#include "controls/command_menus.h"

#include <string>

#include "controls/controls.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/info.h"
#include "controls/orders.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/view_state.h"
#include "hud/region_scene.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/region.h"
#include "core/types.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/tow_dock.h"
#include "regions/transition.h"
#include "world/alliance.h"
#include "world/dyn_ai.h"
#include "world/class.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/npc_weapons.h"

// ---- Command and systems menus ----

PopupMenu* menu_command(PopupMenu* menu, int row) {
    // Static because menu_build is given its address: the variable outlives this call and keeps
    // its value from one opening to the next.
    static int32_t remembered = 0;
    menu_from_object = 0;
    if (!menu) {
        // Cleared on the build only, so a kind left by an earlier creation does not carry into
        // orders begun from this menu.
        pending_order.create_kind = 0;
        return menu_build(menu_command, &remembered, MenuText().menu("Command Menu|-|Systems@|Save Game|Quit Game"));
    }
    if (row == 1) return menu_open_child(menu, menu_systems);
    // Save Game and Quit Game only set a state variable here; the saving or leaving itself happens
    // outside this function, after the menus have closed.
    if (row == 2) ActiveScreen = 25;
    else if (row == 3) FlightState = 2;
    else return menu;
    popup_menu_close_all();
    return nullptr;
}

namespace {

// False without a player record, so the shorter systems menu is the fallback.
bool commander() { return gamer && gamer->Career == 0; }

}  // namespace

// The tables follow the rows of menu_systems in order, so a change to one needs the same change in
// the other. Row 2 gives 225 for a commander, whose second row is Perscan, but 219 for others,
// whose second row is Roster. A row outside the table gives 0, which the menu takes as no pick.
int systems_menu_code(bool is_commander, int row) {
    static constexpr int kCommander[] = {231, 225, 238, 249, 220, 219, 250, 246, 224};
    static constexpr int kOther[] = {231, 219, 250, 246, 224};
    if (is_commander) return row >= 1 && row <= 9 ? kCommander[row - 1] : 0;
    return row >= 1 && row <= 5 ? kOther[row - 1] : 0;
}

PopupMenu* menu_systems(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        std::string text = "Systems Menu|-|Tacops";
        if (commander()) text += "|Perscan|Logistix|Navitron|Tactical";
        text += "|Roster|Miscon|Commlink|Config";
        return menu_build(menu_systems, &remembered, MenuText().menu(text));
    }
    const int code = systems_menu_code(commander(), row);
    if (!code) return menu;
    // Set before the key is posted, so that whatever handles code 231 can already see that the
    // request came from the menu.
    if (code == 231) TacopsFromMenu = 1;
    // The pick is passed on as a key code, so the menu needs no code of its own to open each
    // system.
    key_post(code);
    popup_menu_close_all();
    return nullptr;
}

// ---- Diagnostic menus ----

int32_t DiagnosticMode = kDiagModifySelf;
// Set by menu_select_class as the parent whose concrete classes menu_select_object then lists.
ClassRecord* DiagnosticClass = nullptr;
// The object that the race and caste menus change in create mode. It stays null if the creation
// failed.
DynamicObject* DiagnosticCreated = nullptr;

namespace {

// Holds the address of a global flag, so flipping it through the table changes the flag itself and
// no copy has to be kept in step.
struct DebugSwitch {
    uint8_t* flag;
    const char* label;
};
// The order fixes both the index used by debug_switch and the menu row. The table needs
// kDebugSwitchCount entries: a missing one would be filled with null pointers, which
// menu_diagnostic dereferences while building its text.
const DebugSwitch kSwitches[kDebugSwitchCount] = {
    {&DisableCollisionDetect, "Disable Collision Detect"}, {&DisableObjectTracking, "Disable Object Tracking"},
    {&DisableMissileTracking, "Disable Missile Tracking"}, {&DisableGunTracking, "Disable Gun Tracking"},
    {&DisableTurretTracking, "Disable Turret Tracking"},   {&DisableBeamRendering, "Disable Beam Rendering"},
    {&DisableLaserRendering, "Disable Laser Rendering"},   {&DisablePlanetRendering, "Disable Planet Rendering"},
    {&DisableDynamicRendering, "Disable Dynamic Rendering"}, {&DisableShieldAnims, "Disable Shield Anims"},
};

// Filled when a class or object menu is built and read when a row is picked, so a row means the
// class that was shown. The pointers lead into the class database and hold only while its records
// stay where they are.
ClassRecord* g_class_list[kDiagnosticListSize] = {};
int g_class_count = 0;
ClassRecord* g_object_list[kDiagnosticListSize] = {};
int g_object_count = 0;

PopupMenu* close_all() {
    popup_menu_close_all();
    return nullptr;
}

// The player craft's current target when it is a dynamic object.
DynamicObject* current_target() {
    // Null when the player's craft has no fleet record, when nothing is targeted, or when the
    // target is not dynamic; the callers then change nothing.
    FleetCraftRecord* r = fleet_record(PlayerCraft);
    RegionObject* t = r ? r->selected_target : nullptr;
    return t ? t->as_dynamic() : nullptr;
}

// Makes an object of the class again in its own region, keeping its place in the object list.
void reinit_as(DynamicObject* o, const ClassRecord* c) {
    if (!o || !c) return;
    // Saved before the release and put back after the init, so the rest of the region's list stays
    // linked whatever those two calls do to the field. The object is remade at the same address,
    // so pointers to it, PlayerCraft among them, still lead to it.
    RegionObject* next = o->next;
    o->release();
    dynamic_init(o, o->region, c->concrete_id, nullptr, true);
    o->next = next;
    target_list_invalidate();
}

// A new object of the class beside the player's craft, halted, listed after it and targeted.
DynamicObject* create_beside_player(const ClassRecord* c) {
    DynamicObject* pc = PlayerCraft;
    if (!pc || !pc->region || !c) return nullptr;
    auto* x = new DynamicObject;
    dynamic_init(x, pc->region, c->concrete_id, nullptr, false);
    // The sum of the two radii sets the new object just clear of the player's craft: radii of 40
    // and 25 put their centres 65 apart.
    const double offset = static_cast<double>(pc->radius) + static_cast<double>(x->radius);
    launch_place(*pc, *x, Vector3d{offset, 0, 0}, Vector3d{1048576.0, 0, 0});
    x->velocity = pc->velocity;
    order_halt(x);
    // Inserted only once it has been set up, placed and halted, so the region's list never holds a
    // half-made object. From here on it is reached through that list; nothing in this function
    // deletes it.
    region_object_insert(*pc->region, x, pc);
    // Being the target, the new object can be changed afterwards with Modify Target as well.
    if (FleetCraftRecord* r = fleet_record(pc)) r->selected_target = x;
    target_list_invalidate();
    game_log_above(1, "diagnostic: created %s\n", c->name ? c->name->c_str() : "(unnamed class)");
    return x;
}

// Sets the race (race true) or caste of what the diagnostic mode names.
void race_caste_set(bool race, int value) {
    const auto v = static_cast<uint8_t>(value);
    if (DiagnosticMode == kDiagModifySelf) {
        // The world byte takes the pick; the record keeps the race, and the caste as its place in
        // the player caste list when the list names it.
        (race ? g_player_race : g_player_caste) = v;
        if (gamer && race) gamer->Race = v;
        if (gamer && !race && caste_list_position(v) >= 0) gamer->Caste = static_cast<uint16_t>(caste_list_position(v));
        if (PlayerCraft) (race ? PlayerCraft->race : PlayerCraft->caste) = v;
        // Comes last, when the world bytes, the player record and the player's craft already hold
        // the new value.
        fleet_race_caste_apply();
    } else if (DiagnosticMode == kDiagModifyTarget) {
        if (DynamicObject* t = current_target()) (race ? t->race : t->caste) = v;
    } else if (DiagnosticCreated) {
        (race ? DiagnosticCreated->race : DiagnosticCreated->caste) = v;
    }
}

}  // namespace

// A reference must name some flag, so an index out of range yields the first switch. The label
// function gives an empty string for the same index.
uint8_t& debug_switch(int n) { return *kSwitches[n >= 0 && n < kDebugSwitchCount ? n : 0].flag; }
const char* debug_switch_label(int n) { return n >= 0 && n < kDebugSwitchCount ? kSwitches[n].label : ""; }

// A class with concrete_id 0 counts as abstract. The out array needs room for kDiagnosticListSize
// pointers; classes beyond that are left out, and the result is the number written.
int diagnostic_abstract_classes(ClassRecord** out) {
    int n = 0;
    for (ClassRecord& c : class_database().classes)
        if (c.concrete_id == 0 && n < kDiagnosticListSize) out[n++] = &c;
    return n;
}

// The parents offered by the menu have concrete_id 0, so the first test keeps the parent itself
// out of its own list. A null parent lists nothing.
int diagnostic_concrete_classes(const ClassRecord* parent, ClassRecord** out) {
    int n = 0;
    if (!parent) return 0;
    for (ClassRecord& c : class_database().classes)
        if (c.concrete_id != 0 && n < kDiagnosticListSize && c.derives_from(parent)) out[n++] = &c;
    return n;
}

PopupMenu* menu_diagnostic(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        // Both choices are forgotten on each build, so a class or object from an earlier visit
        // cannot be acted on by the menus opened next.
        DiagnosticClass = nullptr;
        DiagnosticCreated = nullptr;
        std::string text = "Diagnostic Menu|-|Modify Self @|Modify Target @|Create @|-|Switch To @|-|Kill Alter Ego|"
                           "Destroy Alter Ego Asset|-";
        for (int i = 0; i < kDebugSwitchCount; ++i) {
            text += "|";
            text += kSwitches[i].label;
            // These flags disable things, so a crossed box means that the part is turned off.
            text += *kSwitches[i].flag ? " ~*" : " ~";
        }
        return menu_build(menu_diagnostic, &remembered, MenuText().menu(text));
    }
    // Separators take no row number, so Switch To is row 4 and the first switch is row 7. Row 9
    // flips kSwitches[2], Disable Missile Tracking.
    switch (row) {
        case 1:
        case 2:
            // The mode has to be set before the child opens, since the menus further down use it
            // to decide which object they change.
            DiagnosticMode = row == 1 ? kDiagModifySelf : kDiagModifyTarget;
            return menu_open_child(menu, menu_modify);
        case 3:
            DiagnosticMode = kDiagCreate;
            return menu_open_child(menu, menu_select_class);
        case 4: return menu_open_child(menu, menu_switch_to);
        case 5:
            // Closes the menus even when there is no player record or no crew member 0.
            if (CrewMember* m = gamer ? gamer->GetCrewMember(0) : nullptr) m->Die();
            return close_all();
        case 6:
            if (PlayerCraft) dynamic_destroy(PlayerCraft, nullptr, 1);
            return close_all();
        default:
            if (row >= 7 && row < 7 + kDebugSwitchCount) {
                uint8_t& s = *kSwitches[row - 7].flag;
                s = s ? 0 : 1;
                game_log_above(1, "diagnostic: %s %s\n", kSwitches[row - 7].label, s ? "on" : "off");
                return close_all();
            }
            return menu;
    }
}

PopupMenu* menu_modify(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return menu_build(menu_modify, &remembered, MenuText().menu("Modify|-|Race @|Caste @|Class @"));
    if (row == 1) return menu_open_child(menu, menu_set_race);
    if (row == 2) return menu_open_child(menu, menu_set_caste);
    if (row == 3) return menu_open_child(menu, menu_select_class);
    return menu;
}

PopupMenu* menu_select_class(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        g_class_count = diagnostic_abstract_classes(g_class_list);
        MenuText t;
        t.title("Select Class").separator();
        // A class without a name still gets a row, with an empty label, so row - 1 remains its
        // index in the list.
        for (int i = 0; i < g_class_count; ++i) t.item(g_class_list[i]->name.value_or(""), "@");
        return menu_build(menu_select_class, &remembered, t);
    }
    if (row < 1 || row > g_class_count) return menu;
    DiagnosticClass = g_class_list[row - 1];
    return menu_open_child(menu, menu_select_object);
}

PopupMenu* menu_select_object(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        g_object_count = diagnostic_concrete_classes(DiagnosticClass, g_object_list);
        MenuText t;
        t.title("Select Object").separator();
        for (int i = 0; i < g_object_count; ++i) t.item(g_object_list[i]->name.value_or(""), "@");
        return menu_build(menu_select_object, &remembered, t);
    }
    if (row < 1 || row > g_object_count) return menu;
    const ClassRecord* c = g_object_list[row - 1];
    if (DiagnosticMode == kDiagModifySelf) {
        reinit_as(PlayerCraft, c);
    } else if (DiagnosticMode == kDiagModifyTarget) {
        reinit_as(current_target(), c);
    } else {
        // Creation leads on to race and then caste for the new object. If nothing could be
        // created, control falls through and the menus close.
        DiagnosticCreated = create_beside_player(c);
        if (DiagnosticCreated) return menu_open_child(menu, menu_set_race);
    }
    return close_all();
}

PopupMenu* menu_set_race(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu)
        return menu_build(menu_set_race, &remembered,
                          MenuText().menu("Set Race|-|Multinational|Terran|Empirian|Vesperon|Credian|Kandorian|Mandorian|"
                                          "Zelon|Valkerie|Falkerie|Gammulan|Syrion|Droidan|Galaxian|Unexplored"));
    if (row < 1 || row > 15) return menu;
    // Values count from 0 in the order of the text, so Zelon, row 8, is race 7. Reordering the
    // names would change what is stored.
    race_caste_set(true, row - 1);
    // In create mode the caste menu comes next, and it refreshes the target list after its own
    // pick.
    if (DiagnosticMode == kDiagCreate) return menu_open_child(menu, menu_set_caste);
    target_list_invalidate();
    return close_all();
}

PopupMenu* menu_set_caste(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu)
        return menu_build(menu_set_caste, &remembered,
                          MenuText().menu("Set Caste|-|Military|Explorer|Colonist|Scientist|Earthcom|Police|Raider|"
                                          "Insurgent|Assassin|Diplomat|Mercenary|Paramedic|Hacker|Trader|Criminal|"
                                          "Commercial|Journalist|Worker|Tourist|Hazard"));
    if (row < 1 || row > 20) return menu;
    // As with the races, the stored value is the row less 1: Police, row 6, is caste 5.
    race_caste_set(false, row - 1);
    target_list_invalidate();
    return close_all();
}

PopupMenu* menu_switch_to(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        std::string text = "Switch To|-|CC";
        // Sixteen rows for each group whether or not the craft exist, so that a row always stands
        // for the same slot. Craft that cannot be flown are turned away at the pick.
        for (const char* group : {"FC", "SC", "OV"})
            for (int i = 1; i <= 16; ++i) text += std::string("|") + group + std::to_string(i);
        text += "|FP";
        return menu_build(menu_switch_to, &remembered, MenuText().menu(text));
    }
    if (row < 1 || row > 50) return menu;
    // Rows 1 to 49 are slots 0 to 48: CC is slot 0, and SC3, row 20, is slot 19. FP, row 50, does
    // not follow on and is given slot 66 by hand.
    FleetCraftRecord& r = fleet_craft(row == 50 ? 66 : row - 1);
    // The craft must be in service, be in a region and not be the one already flown; otherwise the
    // menus close and nothing changes.
    if (r.in_service == 1 && r.region && &r != PlayerCraft) {
        // The old craft and view are saved before PlayerCraft is overwritten, because
        // player_view_reset needs them to move the view across.
        DynamicObject* previous = PlayerCraft;
        const int previous_view = ViewState;
        PlayerCraft = &r;
        player_view_reset(previous, previous_view);
    }
    return close_all();
}
