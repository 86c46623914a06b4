// Stand-ins for services the per-object update and the motion code call. Each keeps the least
// behaviour its caller relies on; the owning code replaces them as it lands.
#include "world/motion_pending.h"

#include <algorithm>
#include <cmath>

#include "world/target_list.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "core/game_log.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/objrefs.h"
#include "world/steering_pending.h"
#include "world/projectile.h"
#include "world/update.h"

namespace {

Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }

}  // namespace

// ---- stand-in until the object record's pilot query and tractor test land ----

int DynamicObject::pilot_skill() const {
    if (craft_slot >= 0 && craft_slot < kFleetCraftCount) return 100;
    return disabled ? 0 : system_level[0];
}

bool DynamicObject::resists_tractor() const {
    if (game_log_level() >= 2 || craft_slot <= 0 || disabled) return false;
    const FleetCraftRecord* rec = fleet_record(this);
    if (!rec || rec->in_service != 5) return false;
    if (integrity >= 75) return true;
    if (integrity < 25) return false;
    return kvl::rand() % 50 > integrity - 25;
}

// ---- stand-in until guided weapons land (turning helper, guidance) ----

int32_t DynamicObject::turn_toward(int kind, const Vector3d& from, const Vector3d& to, float factor, int32_t limit,
                                   bool is_signed, Vector3d* vector) {
    Vector3d axis;
    vec3d_cross(axis, from, to);
    const double len = vec3d_length(axis);
    int32_t angle = len == 0.0 ? 16 : static_cast<int32_t>(std::min<double>(len * factor, limit));
    if (is_signed && kind >= 1 && kind <= 3) {
        Vector3d local;
        vec3d_mul_matrix_t(local, from, placement.rot);
        const double c = kind == 1 ? local.x : kind == 2 ? local.y : local.z;
        if (c < 0) angle = -angle;
    }
    if (len == 0.0) return angle;
    Placement r;
    placement_axis_rotation(r, axis.x / len, axis.y / len, axis.z / len, static_cast<Angle>(angle) << 16);
    if (vector) {
        Vector3d turned;
        vec3d_mul_matrix(turned, *vector, r.rot);
        *vector = turned;
    } else {
        for (int c = 0; c < 3; ++c) {
            Vector3d turned;
            vec3d_mul_matrix(turned, column(placement, c), r.rot);
            placement_set_column(placement, c, turned.x, turned.y, turned.z);
        }
        placement.dirty = 1;
    }
    return angle;
}

void guided_weapon_step(DynamicObject* weapon, int32_t dt) { guided_weapon_coast(weapon, dt); }

void guided_weapon_coast(DynamicObject* weapon, int32_t dt) {
    if (weapon->region) weapon->region->flags |= kRegionShots;
    const double f = dt * 0.001;
    update_position = weapon->position;
    update_position += Vector3d{weapon->velocity.x * f, weapon->velocity.y * f, weapon->velocity.z * f};
    weapon->position_commit();
}

// ---- stand-in until carriers and stores land ----

void DynamicObject::supplies_refill() { shield = shield_max; }
void DynamicObject::ordnance_reload() {
    for (TubeRecord& t : tubes) t.reload_timer = 0;
}
void DynamicObject::fighters_ready() {
    for (BaySlot& b : bays) b.ready_time = 0;
}

// ---- stand-in until the AI pilots land ----

void DynamicObject::ai_update() {}
void DynamicObject::target_list_update() {}


// ---- stand-in until hyperspace rifts land ----

void rift_travel(DynamicObject*, int32_t) {}

// ---- stand-in until the command menus and crew messages land ----

const char* object_name_long(const RegionObject* obj) {
    if (!obj) return "";
    if (const DynamicObject* d = obj->as_dynamic()) {
        for (const std::string& n : d->names)
            if (!n.empty()) return n.c_str();
    }
    // A structure's object carries its structure number in place of a kind.
    if (obj->region)
        for (const StaticStructure& s : obj->region->structures)
            if (s.object == obj && s.name && *s.name) return s.name;
    const auto& kinds = object_kind_names();
    if (obj->kind >= 0 && obj->kind < static_cast<int>(kinds.size())) return kinds[obj->kind].display_name.c_str();
    return "object";
}

bool officers_can_act(const DynamicObject* obj) { return obj && obj == PlayerCraft && game_log_level() > 1; }
bool jump_officers_ready(const DynamicObject*) { return game_log_level() > 1; }
int turret_rate(const DynamicObject*, int) { return 100; }
int object_crew_skill(const FleetCraftRecord*) { return 100; }

uint8_t DisableMissileTracking = 0;
uint8_t DisableTurretTracking = 0;

// ---- stand-in until the target list and tactical map land ----

void target_list_update(DynamicObject*) { target_list_invalidate(); }
uint32_t target_list_colour(const DynamicObject*) { return 0; }
int32_t TacOpsDisplayFlags = 0;

// ---- stand-in until the player record's systems land ----

void player_damage_ship_system(int system, int condition) {
    game_log_printf("ship system %d damaged to %d\n", system, condition);
}
void player_damage_shuttle_system(int shuttle, int system, int condition) {
    game_log_printf("shuttle %d system %d damaged to %d\n", shuttle, system, condition);
}
int advisory_watch_skill() { return -1; }
