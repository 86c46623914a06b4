// Stand-ins for the services the key commands call (see keys_pending.h).
#include "controls/keys_pending.h"

#include <cmath>
#include <limits>

#include "controls/menus_pending.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "regions/region.h"
#include "world/alliance.h"
#include "world/dyn_gen.h"
#include "world/fleet_craft.h"
#include "world/motion_pending.h"
#include "world/target_list.h"

namespace {

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }

bool selectable(const RegionObject* o, const DynamicObject* self) {
    return o && o != self && o->is_live() && o->is_dynamic();
}

// Makes an object the player craft's target and names it at log level 2 and above.
void target_take(FleetCraftRecord* c, RegionObject* t) {
    if (!c || !t) return;
    c->selected_target = t;
    target_list_invalidate();
    game_log_above(1, "target: %s\n", object_name_long(t));
}

double distance2(const RegionObject& a, const RegionObject& b) {
    const double dx = a.position.x - b.position.x, dy = a.position.y - b.position.y, dz = a.position.z - b.position.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// ---- Target selection: stand-in until the cockpit HUD's targeting lands ----

void target_select_nearest(int mode) {
    FleetCraftRecord* c = player_record();
    if (!c || !c->region) return;
    RegionObject* best = nullptr;
    double best_d = std::numeric_limits<double>::max();
    for (RegionObject* o = c->region->objects; o; o = o->next) {
        if (!selectable(o, c)) continue;
        const DynamicObject* d = o->as_dynamic();
        bool fits = false;
        if (mode == 0) fits = race_caste_hostile(o->race, o->caste, c->race, c->caste) != 0;
        else if (mode == 2) fits = d->attack_target == c;
        else if (mode == 3) fits = c->selected_target && d->attack_target == c->selected_target;
        if (!fits) continue;
        const double dd = distance2(*o, *c);
        if (dd < best_d) best_d = dd, best = o;
    }
    target_take(c, best);
}

void target_select_ahead() {
    FleetCraftRecord* c = player_record();
    if (!c || !c->region) return;
    const Vector3d fwd = placement_column(c->placement, 0);
    RegionObject* best = nullptr;
    double best_cos = 0.0;
    for (RegionObject* o = c->region->objects; o; o = o->next) {
        if (!selectable(o, c)) continue;
        const Vector3d v{o->position.x - c->position.x, o->position.y - c->position.y, o->position.z - c->position.z};
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (len <= 0) continue;
        const double cosine = (v.x * fwd.x + v.y * fwd.y + v.z * fwd.z) / len;
        if (cosine > best_cos) best_cos = cosine, best = o;
    }
    target_take(c, best);
}

void target_cycle(int mode) {
    target_list_invalidate();
    FleetCraftRecord* c = player_record();
    if (!c || !c->region || mode < 1 || mode > 4) return;
    std::vector<RegionObject*> list;
    for (RegionObject* o = c->region->objects; o; o = o->next)
        if (selectable(o, c)) list.push_back(o);
    if (list.empty()) return;
    const int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == c->selected_target) at = i;
    const int step = (mode == 1 || mode == 3) ? -1 : 1;
    const int16_t kind = at >= 0 ? list[static_cast<size_t>(at)]->kind : -1;
    int i = at < 0 ? (step > 0 ? -1 : 0) : at;
    for (int tries = 0; tries < n; ++tries) {
        i = ((i + step) % n + n) % n;
        if (mode >= 3 && at >= 0 && list[static_cast<size_t>(i)]->kind == kind) continue;
        target_take(c, list[static_cast<size_t>(i)]);
        return;
    }
}

// ---- Services without their owners yet: each says so in the game log ----

void service_not_built(const char* name) { game_log_printf("not built yet: %s\n", name); }

int tacops_key(int code) { return code; }
void tacops_start_local() { service_not_built("tacops_start_local"); }
void roster_open() { service_not_built("roster_open"); }
void hyperspace_jump_request() { service_not_built("hyperspace_jump_request"); }
void asset_dock() { service_not_built("asset_dock"); }
bool anomaly_jump_check(DynamicObject*) {
    service_not_built("anomaly_jump_check");
    return false;
}
void tow_arrival_accept() { service_not_built("tow_arrival_accept"); }
void deliver_answer(bool) { service_not_built("deliver_answer"); }
void recovery_accept() { service_not_built("recovery_accept"); }
void return_to_space() { service_not_built("return_to_space"); }
void capture_answer(bool) { service_not_built("capture_answer"); }
void commandeer_accept() { service_not_built("commandeer_accept"); }
void commandeer_prompt(RegionObject*) { service_not_built("commandeer_prompt"); }
void cargo_take_from_attached(DynamicObject*) { service_not_built("cargo_take_from"); }
void weapon_select_default() { service_not_built("weapon_select_default"); }
bool object_weapons_ready(const FleetCraftRecord* c) { return c && c->reactor_running; }
bool pod_launch_available() { return false; }
int object_structure_kind(const RegionObject* obj) {
    if (!obj || !obj->region) return 0;
    for (const StaticStructure& s : obj->region->structures)
        if (s.object == obj) return s.kind;
    return 0;
}
void debug_service(const char* name) { service_not_built(name); }
