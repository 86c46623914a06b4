// Stand-ins for the services of other parts that steering, orders and navigation call. Each
// group names the part it stands in for; the lead removes a group when its owner lands.
#include "world/steering_pending.h"

#include "regions/script_move.h"

#include <cmath>
#include <utility>

#include "regions/region.h"
#include "regions/route.h"
#include "core/game_log.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/projectile.h"
#include "world/info_services.h"
#include "world/steering.h"
#include "world/steer_math.h"
#include "world/target_list.h"

using namespace steermath;


// ---- stand-in until the start options and the HUD's cue land ----
bool terrain_assist_on() { return false; }
void hud_steer_cue_set(int32_t cue) { HudSteerCue = cue; }

// ---- stand-in until the command menus' settings land ----
namespace {
int g_command_scope = 0;
}  // namespace
int command_scope() { return g_command_scope; }


bool object_is_planet(const RegionObject* obj) {
    if (!obj || !obj->region) return false;
    for (const StaticStructure& s : obj->region->structures)
        if (s.object == obj) return s.kind >= kStructureBodyKind1 && s.kind <= kStructureBodyKind3;
    return false;
}

// ---- stand-in until the crew roster's selection lands: nobody is selected ----
bool holds_selected_crew(const DynamicObject&) { return false; }


// ---- DynamicObject services: stand-ins until the object record's destination, the level-out
// turn land ----

namespace {
// Halting for want of a way to the destination.
RegionObject* destination_halt(DynamicObject& obj) {
    order_halt(&obj);
    obj.dest_region_index = -1;
    if (obj.crew_index >= 0) obj.flags |= kFlagHomeElsewhere;
    return nullptr;
}

RegionObject* body_or_gate(DynamicObject& obj, RegionRecord* surface) {
    obj.dest_region = surface;
    if (surface->parent == obj.region && surface->body) obj.route_gate = surface->body->object;
    else obj.route_gate = route_first_gate(&obj, obj.region, surface->parent);
    return obj.route_gate;
}
}  // namespace

RegionObject* DynamicObject::destination() {
    if (dest_region_index >= 0) {
        if (crew_index >= 0) return destination_halt(*this);
        if (dest_region_index != nullspace_index()) {
            if (route_gate) return route_gate;
            RegionRecord* to = region_at(dest_region_index);
            if (to && to->surface != 0) {
                if (body_or_gate(*this, to)) return route_gate;
            } else if (to) {
                route_gate = route_first_gate(this, region, to);
                if (route_gate) return route_gate;
            }
        }
    }
    RegionObject* t = order_target;
    if (t && t->region) {
        RegionRecord* tr = t->region;
        if (tr->route_closed == 0) {
            if (tr == region) {
                route_gate = nullptr;
                return (t->life_state == kLifeLive || t->life_state == kLifeVanished) ? t : this;
            }
            if (crew_index >= 0) return destination_halt(*this);
            if (route_gate) return route_gate;
            if (tr->surface != 0) {
                if (!object_data || !(object_data->behaviour_flags & 0x8)) return destination_halt(*this);
                if (body_or_gate(*this, tr)) return route_gate;
            } else if (region && region->surface == 0) {
                if (region->route_closed == 0)
                    route_gate = route_first_gate(this, region, tr);
                else if (!region->structures.empty())
                    route_gate = region->structures[0].object;
                if (route_gate) return route_gate;
            }
        } else if (tr == region) {
            if (!region->structures.empty() && region->structures[0].object == t) route_gate = t;
            return t;
        }
    }
    route_gate = nullptr;
    return this;
}

Vector3d DynamicObject::destination_position() {
    RegionObject* d = destination();
    if (!d || d == this) return position;
    if (d->is_dynamic()) return d->position;
    return d->placement.position;
}

