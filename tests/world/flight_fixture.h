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
#include "shell/mathlib.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/projectile.h"
#include "world/steering.h"
#include "world/steering_pending.h"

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
        for (OrderQueue* q = order_queue_table(); q != order_queue_table() + kOrderQueueCount; ++q) *q = OrderQueue{};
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

// One frame of the object's update over dt ms: the motion step turns the speed demand into
// velocity along the nose and moves the working position, the orders step steers, a speed
// demand nobody renewed is dropped, and the position is committed.
inline void frame(DynamicObject& o, int32_t dt, double ground = 0.0) {
    o.prev_position = o.search_point = o.position;
    update_position = update_goal = o.position;
    update_goal_set = false;
    const bool surface = o.region && o.region->surface != 0;
    o.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
    if (o.autopilot != kAutoFixedOrbit) {
        const Vector3d c0 = column_of(o.placement, 0);
        o.velocity.x += c0.x * o.thrust;
        o.velocity.y += c0.y * o.thrust;
        o.velocity.z += c0.z * o.thrust;
        o.thrust = static_cast<float>(vec3d_length(o.velocity));
        // The path bends toward the nose.
        if (o.thrust > 0.5f) {
            const double speed = o.thrust;
            Vector3d bent{o.velocity.x + c0.x * speed * 0.2, o.velocity.y + c0.y * speed * 0.2,
                          o.velocity.z + c0.z * speed * 0.2};
            vec3d_normalise(bent, bent);
            o.velocity = {bent.x * speed, bent.y * speed, bent.z * speed};
        }
        update_position.x += o.velocity.x * dt * 0.001;
        update_position.y += o.velocity.y * dt * 0.001;
        update_position.z += o.velocity.z * dt * 0.001;
        o.state_bits |= kStateClearThrust;
    }
    o.task_timer = std::max(0, o.task_timer - dt);
    UpdateOrders(&o, dt);
    if (o.order_is_area_task()) o.area_task_step();
    if (o.state_bits & kStateClearThrust) o.thrust = 0.0f;
    if (o.placement.dirty) matrix_orthonormalize(o.placement);
    o.position = o.placement.position = update_position;
    if (surface && !o.landed) {
        const double floor = ground + (o.object_data ? o.object_data->ground_offset : 0.0f);
        if (o.position.z <= floor && o.velocity.z <= 0.0) {
            o.landed = 1;
            o.position.z = o.placement.position.z = floor;
            o.velocity.z = 0.0;
        }
    }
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
