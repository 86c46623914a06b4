// The cargo menus: what a shuttle or ground vehicle carries, marking items, moving the marked items
// to the vehicle the shuttle carries, back into the shuttle or into a cargo pod dropped on the
// spot, and taking over a targeted cargo pod.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/fleet_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/collision.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

int32_t cargo_transfer_targets = 0;
int32_t cargo_transfer_source = 0;

namespace {

constexpr int kGroupSize = 16;
constexpr int kFirstShuttleSlot = 17, kFirstVehicleSlot = 33;
constexpr int kItems = 403;
constexpr int kCargoPodType = 4;

using Counts = std::array<int16_t, kItems>;

bool valid_craft(int n) { return n >= 0 && n < kGroupSize; }

Counts* shuttle_cargo(int s) { return gamer && valid_craft(s) ? &gamer->Shuttles[static_cast<size_t>(s)].Cargo : nullptr; }
Counts* vehicle_load(int v) {
    return gamer && valid_craft(v) ? &gamer->GroundVehicles[static_cast<size_t>(v)].Load : nullptr;
}

// The vehicle the vehicle cargo list shows: vehicle craft_first on the vehicle panel, else the
// vehicle shuttle craft_first carries; -1 none.
int listed_vehicle() { return hud_craft_panel == 3 ? (valid_craft(craft_first) ? craft_first : -1) : shuttle_carried_vehicle(craft_first); }

bool any_marked() {
    return std::any_of(cargo_marks.begin(), cargo_marks.end(), [](int16_t m) { return m != 0; });
}

void crew_say(const char* text) { crew_message_post(0, text, nullptr, nullptr, 1000, 15, 0); }

// Item number of the k-th listed item of the last cargo list built.
std::array<int16_t, kItems> g_rows{};
int g_row_count = 0;

// A cargo list: heading, transfer and Collect, one check-box row per item held; the marks start
// clear.
PopupMenu* cargo_list(MenuBuilder self, int32_t* remembered, const std::string& heading, const Counts* counts) {
    PopupMenu* m = menu_begin(self, remembered);
    m->add_item(kRowItem, menu_text_escape(heading + " " + text_lookup("MENU_GEN_CARGO")), 1);
    m->add_item(kRowSeparator, "-", 0);
    m->add_item(kRowItem, "transfer to@", 2);
    m->add_item(kRowItem, "Collect", 3);
    m->add_item(kRowSeparator, "-", 0);
    g_row_count = 0;
    for (int i = 0; counts && i < kItems; ++i) {
        const int n = (*counts)[static_cast<size_t>(i)];
        if (n <= 0) continue;
        m->add_item(kRowItem, std::to_string(n) + " \tx " + menu_text_escape(item_table_name(i)) + " ~", i + 4);
        g_rows[static_cast<size_t>(g_row_count++)] = static_cast<int16_t>(i);
    }
    cargo_marks_clear();
    return menu_finish(m);
}

// Position p of a cargo list (the heading is 1): 2 transfer (when something is marked), 3
// collect, 4 and on mark or unmark the whole amount of the item aboard.
PopupMenu* cargo_pick(PopupMenu* menu, int p, const Counts* counts, int32_t targets, int32_t source,
                      FleetCraftRecord* collector) {
    if (p <= 1) return menu;
    if (p == 2) {
        if (!any_marked()) return menu;
        cargo_transfer_targets = targets;
        cargo_transfer_source = source;
        return menu_open_child(menu, menu_cargo_transfer);
    }
    if (p == 3) {
        if (collector) cargo_collect(*collector);
        return menu_close_all();
    }
    if (p - 4 >= g_row_count || !counts) return menu;
    const auto i = static_cast<size_t>(g_rows[static_cast<size_t>(p - 4)]);
    cargo_marks[i] = cargo_marks[i] ? int16_t{0} : (*counts)[i];
    menu->toggle_current();
    return menu;
}

// Moves the marked units from one load to another, unit by unit, while the source holds one and
// the destination has room; a unit that does not fit stops the whole transfer with the message.
void transfer_units(Counts& from, Counts& to, int space, const char* format, int number) {
    for (int i = 0; i < kItems; ++i) {
        const auto k = static_cast<size_t>(i);
        const int size = item_load_size(i);
        for (int unit = 0; unit < cargo_marks[k] && from[k] > 0; ++unit) {
            if (space - size < 0 || to[k] == INT16_MAX) {
                char text[128];
                std::snprintf(text, sizeof text, format, number, text_lookup("DYN_AI_FULL"));
                crew_say(text);
                return;
            }
            space -= size;
            ++to[k];
            --from[k];
        }
    }
}

// Drops the marked amounts (at most what the source holds) as a new cargo pod on the ground below
// the craft; the source loses what the pod took.
void pod_drop(FleetCraftRecord& craft, Counts& source) {
    FleetMenuServices& services = fleet_menu_services();
    RegionObject* made = services.cargo_pod_create ? services.cargo_pod_create(craft) : nullptr;
    DynamicObject* pod = made ? made->as_dynamic() : nullptr;
    if (!pod) return;
    order_halt(pod);
    pod->speed = 0;
    stores_scratch_clear();
    std::array<int16_t, kStoreKinds>& scratch = stores_scratch();
    for (size_t k = 0; k < kItems; ++k) {
        const int16_t amount = std::min(cargo_marks[k], std::max<int16_t>(source[k], 0));
        if (amount <= 0) continue;
        scratch[k] = amount;
        source[k] = static_cast<int16_t>(source[k] - amount);
    }
    stores_from_scratch(*pod);
    Vector3d down;
    matrix_column_get(&craft.placement.rot[0][0], down, 2);
    Vector3d at = craft.position;
    at.z = ground_height_below(craft.region, craft.position, down, nullptr);
    place_at(*pod, at, craft.position);
}

}  // namespace

bool cargo_pod(const RegionObject* object) {
    return object && object->is_dynamic() && object_type_code(object) == kCargoPodType;
}

void cargo_collect(FleetCraftRecord& craft) {
    RegionObject* target = craft.selected_target;
    if (!target) return crew_say("NO CARGO POD TARGETTED");
    if (!cargo_pod(target)) return crew_say("TARGET IS NOT A CARGO POD");
    const auto tolerance = static_cast<float>(static_cast<int>(craft.radius + 100.0 + target->radius));
    Vector3d d;
    vec3d_sub(d, target->position, craft.position);
    if (!vec3_within(d, tolerance)) return crew_say("CARGO POD IS TOO FAR AWAY");
    if (fleet_menu_services().cargo_take_from) fleet_menu_services().cargo_take_from(craft, target->as_dynamic());
}

PopupMenu* menu_shuttle_cargo(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const int s = craft_first;
    FleetCraftRecord* shuttle = fleet_shuttle(s);
    if (!shuttle) return menu ? menu_close_all() : nullptr;
    if (!menu) return cargo_list(menu_shuttle_cargo, &remembered, "SC-" + std::to_string(s + 1), shuttle_cargo(s));
    const int32_t targets = kCargoToPod | (shuttle_carried_vehicle(s) >= 0 ? kCargoToVehicle : 0);
    return cargo_pick(menu, row, shuttle_cargo(s), targets, 0, shuttle);
}

PopupMenu* menu_other_craft_cargo(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const int w = listed_vehicle();
    FleetCraftRecord* vehicle = fleet_vehicle(w);
    if (!vehicle) return menu ? menu_close_all() : nullptr;
    if (!menu) return cargo_list(menu_other_craft_cargo, &remembered, "OC-" + std::to_string(w + 1), vehicle_load(w));
    const int32_t targets = hud_craft_panel == 2 ? kCargoToShuttle : kCargoToPod;
    return cargo_pick(menu, row, vehicle_load(w), targets, 1, vehicle);
}

PopupMenu* menu_cargo_transfer(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(text_lookup("MENU_GEN_TRANSFERTO")).separator();
        if (cargo_transfer_targets & kCargoToVehicle) t.item(text_lookup("MENU_GEN_ATV")), ids.add(1);
        if (cargo_transfer_targets & kCargoToShuttle) t.item(text_lookup("MENU_GEN_SHUTTLE")), ids.add(2);
        if (cargo_transfer_targets & kCargoToPod) t.item("CARGO POD"), ids.add(3);
        return menu_build(menu_cargo_transfer, &remembered, t);
    }
    const int s = craft_first;
    const int carried = shuttle_carried_vehicle(s);
    switch (ids.at(row)) {
        case 1:
            if (Counts* from = shuttle_cargo(s); from && carried >= 0)
                transfer_units(*from, *vehicle_load(carried), craft_load_space(kFirstVehicleSlot + carried), "OC%d: %s",
                               carried + 1);
            break;
        case 2:
            if (Counts* to = shuttle_cargo(s); to && carried >= 0)
                transfer_units(*vehicle_load(carried), *to, craft_load_space(kFirstShuttleSlot + s), "SC-%d: %s", s + 1);
            break;
        case 3: {
            FleetCraftRecord* craft = hud_craft_panel == 3 ? fleet_vehicle(s) : fleet_shuttle(s);
            const int w = hud_craft_panel == 2 ? carried : s;
            Counts* source = cargo_transfer_source == 0 ? shuttle_cargo(s) : vehicle_load(w);
            if (craft && source) pod_drop(*craft, *source);
            break;
        }
        default: break;
    }
    cargo_marks_clear();
    return menu_close_all();
}
