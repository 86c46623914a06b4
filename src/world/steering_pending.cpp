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
#include "world/steering.h"
#include "world/steer_math.h"
#include "world/target_list.h"

using namespace steermath;


// ---- stand-in until the IOD menu, the start options and the HUD's cue land ----
uint8_t craft_iod_flag(const DynamicObject&) { return 0; }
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

// ---- stand-in until arrival and waypoint actions land ----
void order_arrival(DynamicObject& obj, RegionObject* reached) {
    if (!reached || !reached->is_live()) return;
    // Until the arrival actions land, a craft that reaches the gate of its route jumps through it.
    if (reached == obj.route_gate) {
        if (StaticStructure* s = structure_of_object(obj.region, reached); s && s->kind >= 4 && s->kind <= 6)
            jump_perform(&obj, s, nullptr);
        return;
    }
    // Until the arrival actions land, a scripted craft's movement step ends at its target.
    if (obj.script_move && reached == obj.order_target) {
        script_route_advance(&obj);
        return;
    }
    if (obj.order == kOrderRecover) {
        obj.order_target_set(nullptr);
        obj.order = kOrderNone;
        obj.autopilot = kAutoFollow;
        obj.manoeuvre = kManWayFollow;
    }
}

int waypoint_action_run(DynamicObject& obj, OrderQueue* q) {
    if (!q) return 1;
    const int at = q->reached + 1;
    const uint8_t code = at >= 0 && at < 8 ? q->codes[at] : 0;
    if (code == 202 || code == 237) {  // wait, halt in silence: the object stays
        obj.goal_distance = 0.0f;
        obj.velocity = scaled(obj.velocity, 0.5);
        return 0;
    }
    return 1;
}


// ---- DynamicObject services: stand-ins until the object record's destination, the level-out
// turn, planetfall and the area tasks land ----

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

int DynamicObject::planetfall(RegionObject* planet, int32_t dist, OrderQueue*) {
    // Until planetfall lands, an object close enough to a body with a surface is moved into the
    // surface region, at its origin above the ground.
    if (!planet || planet->region != region) return 0;
    if (dist - radius - planet->radius >= 100000.0f) return 0;
    StaticStructure* body = structure_of_object(region, planet);
    RegionRecord* surface = body && !body->links.empty() ? body->links[0] : nullptr;
    if (!surface || surface->surface == 0) return 0;
    craft_region_change(*this, {0.0, 0.0, 3000.0}, {10000.0, 0.0, 3000.0}, region, surface);
    return 1;
}

void DynamicObject::patrol_points_build() {
    patrol_points.clear();
    if (region) {
        for (const StaticStructure& st : region->structures) {
            if (st.kind < 4 || st.kind > 11 || st.kind == 7 || st.kind == 10) continue;
            patrol_points.push_back(st.object);
        }
    }
    patrol_point_count = static_cast<int16_t>(patrol_points.size());
    patrol_point_index = 0;
    if (patrol_points.empty()) return;
    for (int i = 0; i < 8; ++i) {
        const size_t a = static_cast<size_t>(kvl::rand()) % patrol_points.size();
        const size_t b = static_cast<size_t>(kvl::rand()) % patrol_points.size();
        std::swap(patrol_points[a], patrol_points[b]);
    }
}

void DynamicObject::area_task_step() {
    // Patrols, minelaying and search-and-rescue fly from point to point of the region; sweeps
    // and the mines a layer drops come with the area tasks themselves.
    if (task_timer >= 1) return;
    if (order != kOrderPatrol && order != kOrderLay && order != kOrderSar) return;
    if (dest_region_index >= 0) return;
    if (manoeuvre == kManCollide) {
        float reach = radius + 25000.0f;
        if (attack_target) reach += attack_target->radius;
        const float arrival = object_data ? static_cast<float>(object_data->arrival_distance) : 0.0f;
        if (goal_distance < arrival || goal_distance < 3.0f * reach) {
            const DynamicObject* point = order_target ? order_target->as_dynamic() : nullptr;
            trigger_reach_fire(*this, point ? point->script_id : 0);
            order_target_set(nullptr);
            manoeuvre = kManHalt;
            if (order != kOrderLay) task_timer = 30000;
        }
        return;
    }
    if (patrol_points.empty()) patrol_points_build();
    const int16_t type = object_data ? object_data->type_code : 0;
    if (type == 12 && patrol_point_index >= patrol_point_count) patrol_point_index = 0;
    while (patrol_point_index < patrol_point_count &&
           patrol_point_index < static_cast<int16_t>(patrol_points.size())) {
        if (object_data) speed = static_cast<float>(object_data->cruise_speed);
        RegionObject* p = patrol_points[static_cast<size_t>(patrol_point_index++)];
        if (p) {
            order_target_set(p);
            manoeuvre = kManCollide;
            return;
        }
    }
    patrol_point_index = 0;
    if (type != 12 && craft_slot != kSlotCommandCraft) return_to_base();
}

void DynamicObject::patrol_points_clear() {
    patrol_points.clear();
    patrol_point_count = 0;
    patrol_point_index = 0;
}
