// Craft for steering and orders tests: a kind record, a region, and a minimal per-object step
// (motion along the speed demand, the orders step, the thrust clear and the position commit)
// that stands for the per-object update in scenario tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "regions/region.h"
#include "core/mathlib.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/projectile.h"
#include "world/steering.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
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
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "shell/mainloop.h"

namespace flight_fixture {

inline Vector3d column_of(const Placement& p, int i) { return {p.rot[0][i], p.rot[1][i], p.rot[2][i]}; }
inline double dist(const Vector3d& a, const Vector3d& b) {
    Vector3d d;
    return vec3d_length(vec3d_sub(d, a, b));
}

// A kind record with the fields the steering and orders read.
inline ObjectData kind_of(int16_t type, int32_t flags, int32_t top, int32_t cruise, int32_t min, float accel,
                          float yaw, float roll, float pitch, int32_t arrival, float ground_offset) {
    ObjectData d;
    d.type_code = type;
    d.behaviour_flags = flags;
    d.max_thrust = top;
    d.cruise_speed = cruise;
    d.min_speed = min;
    d.accel_factor = accel;
    d.agility_yaw = yaw;
    d.agility_roll = roll;
    d.agility_pitch = pitch;
    d.arrival_distance = arrival;
    d.ground_offset = ground_offset;
    return d;
}

// A fighter-like kind: agile, flies on all axes (behaviour flag 0x8).
inline ObjectData fighter_kind() { return kind_of(22, 0x8 | 0x20, 2400, 1500, 200, 0.1f, 40, 60, 40, 400, 5.0f); }

// A slow kind that only yaws (no behaviour flag 0x8).
inline ObjectData freighter_kind() { return kind_of(21, 0x20, 600, 400, 50, 0.05f, 10, 5, 5, 800, 0.0f); }

// A station: type code 26, it does not move.
inline ObjectData station_kind() { return kind_of(26, 0, 0, 0, 0, 0.0f, 0, 0, 0, 400, 0.0f); }

// Objects and a region that live for one test.
struct World {
    RegionRecord region;
    std::vector<std::unique_ptr<DynamicObject>> objects;
    std::vector<std::unique_ptr<ObjectData>> kinds;

    World() {
        sine_table_build();
        region_record_clear(region);
        region.name = "TESTZ";
    }
    ~World() {
        order_queues_reset();
    }

    DynamicObject& craft(const ObjectData& kind, Vector3d at, float radius = 50.0f) {
        kinds.push_back(std::make_unique<ObjectData>(kind));
        auto o = std::make_unique<DynamicObject>();
        o->flags = kFlagRegionObject | kFlagDynamic;
        o->object_data = o->object_data_p = kinds.back().get();
        o->region = &region;
        o->position = o->prev_position = o->search_point = at;
        o->placement.position = at;
        o->radius = radius;
        o->order = kOrderNone;
        o->manoeuvre = kManDrift;
        o->autopilot = kAutoFollow;
        objects.push_back(std::move(o));
        return *objects.back();
    }
};

// Gives o an order, a manoeuvre and an order target.
inline DynamicObject& ordered(DynamicObject& o, uint8_t order, uint8_t manoeuvre, RegionObject* target = nullptr) {
    o.order = order;
    o.manoeuvre = manoeuvre;
    o.order_target_set(target);
    return o;
}

// One frame of the object's update over dt ms (the per-object update: motion, orders, area
// tasks, position commit, ground following).
inline void frame(DynamicObject& o, int32_t dt) {
    Clock.frame_time = dt;
    UpdateDynamic(&o, dt);
}

// The orders step alone, from the object's own position.
inline void orders_only(DynamicObject& o, int32_t dt) {
    update_position = update_goal = o.position;
    update_goal_set = false;
    UpdateOrders(&o, dt);
}

// Seconds of frames of 40 ms; stops early when until() holds after a frame. Returns the
// number of frames run.
template <class F>
int fly(DynamicObject& o, double seconds, F&& until) {
    const int frames = static_cast<int>(seconds * 25.0);
    for (int i = 0; i < frames; ++i) {
        frame(o, 40);
        if (until()) return i + 1;
    }
    return frames;
}

}  // namespace flight_fixture
