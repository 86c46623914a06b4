// Guided weapons, the surface strike, explosions and blasts, and the turning helpers.
#include "world/guided.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/options.h"
#include "core/random.h"
#include "core/view_state.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "world/class.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "world/projectile.h"
#include "world/region_step.h"
#include "world/steer_math.h"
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
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/world_events.h"
#include "world/target_list.h"

using namespace steermath;

// Moves guided weapons and creates the debris of exploding objects. Each weapon step first
// computes a new place in the shared update_position, which the ground check, the homing and the
// surface strike then read and may change before it is committed. A weapon homes on its target
// until it reaches a planet whose surface it was sent to; there it changes region and order, and
// later steps run the strike instead. Thrust worked out in one step is applied at the start of the
// next. Explosions run separately, on the model's own clock, and scatter their pieces once when
// that clock passes a set moment.
float NearestMissileDistance = 1e30f;
Vector3d NearestMissilePosition;
uint8_t RandomWeaponStrikeMark = 0;
uint8_t RandomWeaponResultMark = 0;
float StrikeGroundHeight = 0;

namespace {

constexpr Vector3d kWorldUp{0.0, 0.0, 1.0};
constexpr Vector3d kDown{0.0, 0.0, -1.0};
constexpr Angle kQuarterTurn = 0x40000000u;

const ObjectData& kind_of(const DynamicObject& o) {
    // An object without data gets one shared default record, so callers can read its fields
    // without a null test.
    static const ObjectData none{};
    return o.object_data ? *o.object_data : none;
}

// Turns the whole orientation about the unit axis by angle (one turn = 2^32).
void rotate_about(DynamicObject& o, const Vector3d& axis, Angle angle) {
    Placement r;
    placement_axis_rotation(r, axis.x, axis.y, axis.z, angle);
    // Each new column depends only on its own old value, so the placement can be updated in place.
    for (int c = 0; c < 3; ++c) {
        Vector3d turned;
        vec3d_mul_matrix(turned, column(o.placement, c), r.rot);
        placement_set_column(o.placement, c, turned.x, turned.y, turned.z);
    }
    o.placement.dirty = 1;
}

float ground_at(RegionRecord* region, const Vector3d& p, bool* valid) {
    // An installed ground function takes the place of the terrain lookup and fills in valid
    // itself.
    if (guided_ground()) return guided_ground()(p.x, p.y, valid);
    const float h = ground_height_below(region, p, kDown, nullptr);
    // The map test takes no position, so it has to follow directly after the height lookup it
    // refers to.
    if (valid) *valid = ground_height_on_map();
    return h;
}

// Surface check of a guided weapon's working position: struck when the ground comes up to it.
bool ground_struck(DynamicObject& w) {
    if (!w.region || w.region->surface == 0) return false;
    const float ground = ground_at(w.region, update_position, nullptr);
    // The weapon's radius counts as part of its reach: over ground at 100 a weapon of radius 5 is
    // struck at height 104 but not at 106. The new position is not committed in that case, because
    // both callers return at once.
    if (ground + w.radius <= update_position.z) return false;
    w.lifetime = kLifetimeStruck;
    return true;
}

// The speed change of this step toward the target speed.
float speed_change(const DynamicObject& w, double target_speed, double current, int32_t dt) {
    // The change is proportional to the gap in speed and to the time. Going from 300 toward 500
    // with a factor of 2 over 50 ms gives 200 * 2 * 50 * 0.001 = 20.
    return static_cast<float>((target_speed - current) * kind_of(w).accel_factor * dt * 0.001);
}

// A target under attack by w may switch its decoys on and jink.
void emd_check(DynamicObject& w, DynamicObject& t, double k) {
    // In homing_step k reaches 2.0 at a distance of 3000, so a target farther away than that does
    // not react yet.
    if (!object_weapons_ready(&t) || k >= 2.0) return;
    // The weapon's lifetime must have dropped more than 10000 below its starting value, so a fresh
    // shot draws no reaction.
    if (w.lifetime >= kind_of(w).shot_lifetime - 10000 || w.hit_timer != 0) return;
    if ((t.state_bits & kStateEmd) || t.shield == 0) return;
    // The roll is made on each homing step that gets this far, and about one in ten succeeds, so
    // the target reacts after a varying delay.
    if (kvl::rand() % 10 != 0) return;
    if (&t == PlayerCraft) {
        const FleetCraftRecord* rec = fleet_record(&t);
        // The player's own craft reacts by itself only while this autopilot bit is set; otherwise
        // the choice stays with the player.
        if (!rec || !(rec->autopilot_bits & kAutopilotReviews)) return;
    }
    t.state_bits |= kStateEmd;
    game_log_above(1, "%s EMD enabled\n", object_name_long(&t));
    t.jink();
}

// The player's craft learns of the weapon homing on it.
void missile_warning(DynamicObject& w) {
    DynamicObject* player = PlayerCraft;
    // Only the closest weapon in the player's own region is remembered, and its position is stored
    // together with its distance.
    if (w.region == player->region && w.goal_distance < NearestMissileDistance) {
        NearestMissileDistance = w.goal_distance;
        NearestMissilePosition = update_position;
    }
    FleetCraftRecord* rec = fleet_record(player);
    if (!rec) return;
    ++rec->missile_warnings[0];
    ++rec->missile_warnings[1];
    const int cat = kind_of(w).weapon_category;
    // Categories 1 to 4 and 5 to 9 raise separate warning flags. Other categories are counted
    // above but raise neither.
    if (cat >= 1 && cat <= 4) rec->missile_warning_flags[0] = 1;
    else if (cat >= 5 && cat <= 9) rec->missile_warning_flags[1] = 1;
}

void homing_step(DynamicObject& w, int32_t dt) {
    const ObjectData& d = kind_of(w);
    const double speed = vec3d_length(w.velocity);
    w.thrust = static_cast<float>(speed);
    // With a vector passed in, the helper turns the velocity and leaves the placement alone. The
    // speed test keeps out a velocity too small to have a useful direction.
    if (w.thrust > 0.5f) w.turn_toward(1, column(w.placement, 0), unit(w.velocity), 2000.0f, 0x4000, false, &w.velocity);
    if (!w.order_target) {
        w.thrust = 0;
        w.position_commit();
        return;
    }
    const Vector3d goal = w.destination_position();
    w.goal_distance = static_cast<float>(distance(goal, update_position));
    if (w.order_target == PlayerCraft && PlayerCraft) missile_warning(w);
    // The factor t falls from 1 at a distance of 1000 or more to 0 at the goal, and both the
    // turning and the speed below depend on it.
    const double t = std::min(1.0, w.goal_distance / 1000.0);

    Vector3d aim;
    if (DynamicObject* target = w.order_target->as_dynamic()) {
        const double dist = w.goal_distance;
        // The aim point is shifted along the target's velocity by k seconds. At 1500 it leads by
        // 0.5 s, at 800 it trails by 0.3 s, and within 500 it is the target itself; the clamp
        // limits the lead to 2 s from 3000 outward.
        double k = dist > 1000 ? (dist - 1000) * 0.001 : dist > 500 ? (dist - 500) * -0.001 : 0.0;
        k = std::clamp(k, -1.5, 2.0);
        aim = unit(minus(plus(goal, scaled(target->velocity, k)), update_position));
        emd_check(w, *target, k);
    } else {
        aim = unit(minus(goal, update_position));
    }

    bool faster = false, slower = false;
    if (vec3d_dot(aim, column(w.placement, 0)) < 0) {
        slower = true;
        // With the goal behind it and more than 2000 away, the weapon turns a quarter turn per
        // second, so 100 ms gives 9 degrees. The product needs 64 bits because a quarter turn
        // times dt exceeds 32.
        if (w.goal_distance > 2000) rotate_about(w, column(w.placement, 1), static_cast<Angle>(int64_t{kQuarterTurn} * dt / 1000));
    } else {
        // The turning factor drops from 2000 at the goal to 750 at 1000 and beyond, so the weapon
        // turns harder as it closes in.
        const int32_t e = w.turn_toward(1, column(w.placement, 0), aim, static_cast<float>((1 - t) * 1250 + 750), 0x8000,
                                        false, nullptr);
        if (e < 175) {
            faster = w.goal_distance > 50;
            slower = w.goal_distance > 10;
        }
        if (e >= 301) slower = true;
        w.autopilot = kAutoFollow;
    }
    w.thrust = 0;
    if (faster) w.thrust = speed_change(w, d.cruise_speed + (d.max_thrust - d.cruise_speed) * t, speed, dt);
    // The target speed slides from min_speed at the goal to cruise_speed at 1000. With 100 and 300
    // and the goal 500 away, t is 0.5 and the target speed is 200.
    if (slower) w.thrust = speed_change(w, d.min_speed + (d.cruise_speed - d.min_speed) * t, speed, dt);
    w.position_commit();
}

// The strike weapon reaches its planet: it leaves for the surface region high above its point.
bool planet_entry(DynamicObject& w) {
    RegionObject* planet = w.destination();
    // Entry needs a destination that is a planet and a surface region to go to. Without either the
    // weapon keeps homing.
    if (!planet || planet == &w || !object_is_planet(planet) || !w.dest_region) return false;
    const Vector3d at = planet->is_dynamic() ? planet->position : planet->placement.position;
    if (distance(at, update_position) >= planet->radius + 50000.0 + w.radius) return false;
    const ObjectData& d = kind_of(w);
    w.order_target_set(nullptr);
    // This order sends later steps to strike_step, and it also switches off the ordinary ground
    // check in guided_weapon_step.
    w.order = kOrderOtsTargetLock;
    RegionRecord* to = w.dest_region;
    // An object has a single next link and can stand in just one region's list, so it has to leave
    // the old one before it joins the new one.
    if (w.region) region_object_remove(*w.region, &w, false);
    region_object_insert(*to, &w, nullptr);
    update_position = w.surface_point;
    // The start height lies 15240 above the level of twice max_range where strike_step begins to
    // act, so there is a stretch of plain falling first. For a max_range of 3000 the height is
    // 21240.
    update_position.z = 2.0 * d.max_range + 15240.0;
    w.thrust = 0;
    w.velocity = {10.0, 0.0, 0.0};
    // The orientation is reset before the turn, so the weapon points straight down whatever
    // direction it came from.
    w.placement.rot[0][0] = 1, w.placement.rot[0][1] = 0, w.placement.rot[0][2] = 0;
    w.placement.rot[1][0] = 0, w.placement.rot[1][1] = 1, w.placement.rot[1][2] = 0;
    w.placement.rot[2][0] = 0, w.placement.rot[2][1] = 0, w.placement.rot[2][2] = 1;
    rotate_about(w, {0.0, 1.0, 0.0}, kQuarterTurn);  // nose down
    w.position_commit();
    // The external camera follows the strike down.
    TacOpsRegion = nullptr;
    ViewState = 31;
    ExternalCameraOn = 1;
    ViewTarget = &w;
    CameraZoom = 45.72f;
    CameraSweepTarget = 2.0f * d.max_range;
    CameraSweepState = 1;
    if (d.weapon_category == 10) RandomWeaponStrikeMark = 1;
    world_effect_play("tweet.wav", nullptr, &w, 0.0f, 1.0f);
    return true;
}

// Every other object of the region within reach of the impact point is destroyed.
void strike_destroy_near(DynamicObject& w, const Vector3d& impact, float reach) {
    for (DynamicObject* o = w.region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
        if (o == &w || !o->is_live()) continue;
        // The reach is measured between centres, without adding the radius of the object.
        if (vec3_within(minus(o->position, impact), reach)) dynamic_destroy(o, &fleet_craft(kSlotCommandCraft), 0);
    }
}

// The random weapon leaves nothing but the fleet's wrecks and its own mark.
void random_weapon_clear(DynamicObject& w, const Vector3d& impact) {
    RegionRecord& r = *w.region;
    for (DynamicObject* o = r.objects; o; o = static_cast<DynamicObject*>(o->next)) {
        if (o == &w) continue;
        // Objects with a craft slot or a crew index are destroyed, while everything else in the
        // region simply vanishes.
        if (o->craft_slot >= 0 || o->crew_index >= 0) {
            if (o->is_live()) dynamic_destroy(o, nullptr, 0);
        } else if (o->life_state != kLifeVanished) {
            dynamic_vanish(o);
        }
    }
    for (SurfaceRef* ref = r.surface_refs; ref; ref = ref->next) {
        // The reference is marked even when it has no object at the moment, so the destruction is
        // recorded for it as well.
        ref->flags |= kSurfaceRefDestroyed;
        if (DynamicObject* o = ref->object ? ref->object->as_dynamic() : nullptr; o && o != &w && o->life_state != kLifeVanished)
            dynamic_vanish(o);
    }
    // The purge runs before the mark is created, so the mark is not among the things it looks at.
    region_purge(r, false);
    RegionObject* mark = dynamic_create(&r, kCreateAstern, 0, nullptr, &w, 0, "RANDOMC.3D");
    if (DynamicObject* m = mark ? mark->as_dynamic() : nullptr) {
        m->position_set(impact);
        order_halt(m);
        m->damage_flags = kDamageNeutralised;
        m->stores.clear();
        m->store_count = 0;
        m->home = &fleet_craft(kSlotCommandCraft);
    }
    RandomWeaponResultMark = 1;
}

void strike_step(DynamicObject& w) {
    const ObjectData& d = kind_of(w);
    const Vector3d impact = w.surface_point;
    bool valid = false;
    StrikeGroundHeight = ground_at(w.region, update_position, &valid);
    const double above = update_position.z - impact.z;
    // Off the map, or still at twice max_range or more above the point, the weapon only falls.
    if (!valid || above >= 2.0 * d.max_range) {
        w.position_commit();
        return;
    }
    if (CameraSweepState == 1) CameraSweepState = 2;
    // The recharge time serves here as the pause between blasts and stops at zero.
    w.gun_recharge = std::max(0, w.gun_recharge - Clock.frame_time);
    if (above < d.max_range) {
        // The state bit makes the flash and the change to a barren region happen once per weapon,
        // although this branch runs on each later step.
        if (!(w.state_bits & kStateStrikeFlash)) {
            w.state_bits |= kStateStrikeFlash;
            world_screen_flash(1);
            world_effect_play("EXPLODE_SPACE4.WAV", nullptr, &w, 0.0f, 1.0f);
            if (d.weapon_category == 10) {
                w.region->flags |= kRegionBarren;
                ground_planet_reset();
            }
        }
        if (w.gun_recharge == 0) {
            // A copy of the weapon's own model is created and destroyed at once, which makes it
            // explode at this height while the weapon falls on.
            const std::string model = w.model_group ? w.model_group->name : std::string();
            RegionObject* blast = dynamic_create(w.region, kCreateAstern, 0, nullptr, &w, 0, model);
            world_effect_play("EXPLODE_SPACE4.WAV", nullptr, &w, 0.0f, 1.0f);
            if (DynamicObject* b = blast ? blast->as_dynamic() : nullptr) {
                order_halt(b);
                b->velocity = {};
                rotate_about(*b, {0.0, 1.0, 0.0}, kQuarterTurn);
                dynamic_destroy(b, nullptr, 0);
            }
            if (CameraSweepState == 2) CameraSweepState = 3;
            w.gun_recharge = 100;
            // The reach widens as the weapon comes down: with a max_range of 3000 it is 1000 at
            // height 2000 and 2500 at height 500.
            strike_destroy_near(w, impact, static_cast<float>(d.max_range - above));
        }
        // Near the ground the full range is cleared whatever the recharge time, and the weapon
        // then vanishes without committing its position.
        if (above < 15.24) {
            strike_destroy_near(w, impact, d.max_range);
            if (d.weapon_category == 10) random_weapon_clear(w, impact);
            w.velocity = {};
            w.thrust = 0;
            dynamic_vanish(&w);
            return;
        }
    }
    w.position_commit();
}

// ---- Blasts ----

constexpr float kBlastThreshold[7] = {1, 3, 12, 36, 122, 367, 1224};
// Each entry is the start of a run of five in the shots table, chosen by size step. Step 1 starts
// at 5 and so draws from SHOTM1 to SHOTM5.
constexpr int kBlastFirstShot[7] = {0, 5, 10, 10, 15, 15, 15};

// Holds the kinds found by class name so that a blast need not search for them again. An entry of
// -1 stands for a class that makes no piece.
struct BlastKinds {
    bool looked_up = false;
    int shots[20];
    int fragments[7];
};
BlastKinds blast_kinds;

// The object kind of a class name, -1 when the class is missing or abstract.
int kind_of_class(const char* name) {
    const ClassRecord* c = class_named(name);
    return c && c->concrete_id > 0 && c->concrete_id < objects_kind_count() ? c->concrete_id : -1;
}

void blast_kinds_lookup() {
    if (blast_kinds.looked_up) return;
    blast_kinds.looked_up = true;
    char name[16];
    for (int i = 0; i < 20; ++i) {
        // Five numbers go with each letter, so index 7 has letter 1 and number 3 and gives SHOTM3.
        std::snprintf(name, sizeof name, "SHOT%c%d", "SMLH"[i / 5], i % 5 + 1);
        blast_kinds.shots[i] = kind_of_class(name);
    }
    for (int i = 0; i < 7; ++i) {
        std::snprintf(name, sizeof name, "FRAG%d", i);
        blast_kinds.fragments[i] = kind_of_class(name);
    }
}

}  // namespace

// The reference lets a caller install a ground function. While it is empty, ground_at uses the
// terrain.
std::function<float(double, double, bool*)>& guided_ground() {
    static std::function<float(double, double, bool*)> ground;
    return ground;
}

// ---- Turning helpers ----

int32_t DynamicObject::turn_toward(int kind, const Vector3d& from, const Vector3d& to, float factor, int32_t limit,
                                   bool is_signed, Vector3d* vector) {
    Vector3d axis;
    vec3d_cross(axis, from, to);
    const double len = vec3d_length(axis);
    // The angle is in 65536ths of a turn. For unit vectors len is the sine of the angle between
    // them, so 0.1 with a factor of 2000 gives 200, about 1.1 degrees. When the directions are
    // parallel or opposite there is no axis, and 16 is returned without any turn.
    int32_t angle = len == 0.0 ? 16 : static_cast<int32_t>(std::min<double>(len * factor, limit));
    if (is_signed && kind >= 1 && kind <= 3) {
        Vector3d local;
        vec3d_mul_matrix_t(local, from, placement.rot);
        const double c = kind == 1 ? local.x : kind == 2 ? local.y : local.z;
        // The sign comes from the part of from along the object's own axis of that number. A
        // negative angle wraps in the unsigned cast below and turns the other way.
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

// Kind 0 leaves the angle unsigned. The limit of 1024 is a 64th of a turn and is already reached
// at a sine of 0.00256, so all but tiny errors turn at full rate.
int32_t DynamicObject::level_out() { return turn_toward(0, column(placement, 2), kWorldUp, 400000.0f, 1024, false); }

int32_t DynamicObject::nose_to_velocity() {
    return turn_toward(1, column(placement, 0), unit(velocity), 80000.0f, 1024, true);
}

void DynamicObject::jink() {
    // A nonzero jink_time means a jink is still running, and it is neither restarted nor extended.
    if (!Options.jink || jink_time != 0) return;
    if (!object_data || object_data->type_code != 22) return;
    // The time falls between 500 and 1499 and the mode between 1 and 10, so a chosen mode is never
    // zero.
    jink_time = kvl::rand() % 1000 + 500;
    jink_mode = static_cast<uint8_t>(kvl::rand() % 10 + 1);
    game_log_above(1, "%s performing jink\n", object_name_long(this));
}

// ---- Guided weapons ----

void guided_weapon_step(DynamicObject* w, int32_t dt) {
    if (!w) return;
    if (w->region) w->region->flags |= kRegionShots;
    const Vector3d forward = column(w->placement, 0);
    // This is the thrust left by the previous step; the homing and strike code below sets the
    // value for the next one.
    w->velocity += scaled(forward, w->thrust);
    update_position = plus(w->position, scaled(w->velocity, dt * 0.001));
    // A weapon in its strike is left out because strike_step compares its height with the impact
    // point itself.
    if (w->order != kOrderOtsTargetLock && ground_struck(*w)) return;
    if (!w->is_live()) {
        w->thrust = 0;
        w->position_commit();
        return;
    }
    // After entry the weapon is already placed in its new region, so the rest of this step must
    // not run.
    if (w->order == kOrderEnterAtmosphere && planet_entry(*w)) return;
    if (w->order != kOrderOtsTargetLock) homing_step(*w, dt);
    else strike_step(*w);
}

void guided_weapon_coast(DynamicObject* w, int32_t dt) {
    if (!w) return;
    if (w->region) w->region->flags |= kRegionShots;
    update_position = plus(w->position, scaled(w->velocity, dt * 0.001));
    if (ground_struck(*w)) return;
    const ObjectData& d = kind_of(*w);
    // The move above uses the old velocity, and the thrust found here takes effect from the next
    // step. From rest, a max_thrust of 1000 and a factor of 50 over 100 ms give 50.
    w->thrust = static_cast<float>(dt * (d.max_thrust - w->thrust) * 0.001 * d.accel_factor / 100.0);
    w->velocity += scaled(column(w->placement, 0), w->thrust);
    w->position_set(update_position);
}

bool ray_sphere_intersect(Vector3d* point, float* time, const Vector3d& target_pos, const Vector3d& target_vel,
                          const Vector3d& shooter, float speed) {
    return intercept_point(point, time, target_pos, target_vel, shooter, speed);
}

// ---- Explosions and blasts ----

void DynamicObject::explosion_tick(int32_t dt) {
    if (life_state == kLifeLive || life_state == kLifeVanished || life_state == kLifeHeld) return;
    if (!model || model->breakTime == 0) return;
    const int64_t before = model->breakTime;
    model->AdvanceExplosion(int64_t{dt} * 10);
    const int64_t moment = model->tagClockOrigin;
    // The pieces appear in the one tick that carries breakTime past the moment. With a moment of
    // 1000, going from 900 to 1100 fires and the next tick does not.
    if (before <= moment && model->breakTime > moment) blast_create(this);
    const int64_t age = (model->breakTime - moment) / 1000;
    // The state follows the age of the explosion but stops one short of vanished, so ageing alone
    // never removes the object.
    life_state = static_cast<int8_t>(std::clamp<int64_t>(age, kLifeExploding, kLifeVanished - 1));
}

int blast_size_step(float radius) {
    int s = 0;
    // The last threshold below the diameter wins. A radius of 20 gives 40, which is above 36 but
    // not 122, so the step is 3; very small objects stay at 0.
    for (int i = 0; i < 7; ++i)
        if (kBlastThreshold[i] < 2.0f * radius) s = i;
    return s;
}

// The next blast looks the names up again, which is needed once the object kinds have been
// renumbered.
void blast_kinds_reset() { blast_kinds.looked_up = false; }

void blast_create(DynamicObject* o) {
    if (!o || !o->region) return;
    const ObjectData& d = kind_of(*o);
    if (d.IsWeapon()) return;
    world_effect_play("EXPLODE_SPACE1.WAV", nullptr, o, 0.0f, 1.0f);
    // The sound has already played at this point, so an object without a size class, or one
    // exploding during the strike camera's sweep, is heard but throws no pieces.
    if (CameraSweepState != 0 || d.SizeClass() == 0) return;
    const int step = blast_size_step(o->radius);
    if (game_log()) game_log_printf("%s creating blast\n", object_name_long(o));
    if (!o->region->group) return;  // a region without a model group holds no shots
    blast_kinds_lookup();
    // Three blasts in four share one shot kind and one speed; the rest draw both per piece.
    const bool one_kind = kvl::rand() % 4 != 0;
    int shot_kind = -1;
    double speed = 0.0;
    if (one_kind) {
        shot_kind = blast_kinds.shots[kvl::rand() % 5 + kBlastFirstShot[step]];
        // The speed grows with the object's size: a radius of 20 gives between 10 and 85.
        speed = (kvl::rand() % 16 + 2) * o->radius * 0.25;
    }
    // The number of pieces tried is 40 per size class, so class 3 makes up to 120.
    const int pieces = d.SizeClass() * 40;
    const bool only_shots = (d.behaviour_flags & 0x4000) != 0;
    for (int i = 0; i < pieces; ++i) {
        const Vector3d dir = random_direction();
        if (!one_kind) {
            shot_kind = blast_kinds.shots[kvl::rand() % 5 + kBlastFirstShot[step]];
            speed = (kvl::rand() % 16 + 2) * o->radius * 0.25;
        }
        const bool shot = only_shots || (kvl::rand() & 1) == 0;
        const int kind = shot ? shot_kind : blast_kinds.fragments[step];
        if (kind < 0) continue;  // a missing class makes no piece of its kind
        auto* piece = new Projectile;
        projectile_init(*piece, o->region, kind, o);
        if (!shot) piece->flags |= 0x10000u;
        piece->flags |= kFlagFragment;
        // Each piece starts on the object's bounding sphere, in the same random direction it is
        // launched along.
        launch_place(*o, *piece, scaled(dir, o->radius), dir);
        piece->velocity = minus(o->velocity, scaled(column(piece->placement, 0), speed));
        if (!shot) {
            piece->tumble_rate = kvl::rand() % 200000 + 100000;
            piece->tumble_axis = random_direction();
            // Fragments are turned by a random angle about z and then about x, so they do not all
            // start with the same attitude.
            for (const Vector3d& axis : {Vector3d{0, 0, 1}, Vector3d{1, 0, 0}}) {
                Placement r;
                placement_axis_rotation(r, axis.x, axis.y, axis.z, static_cast<Angle>(kvl::rand()) << 17);
                Placement turned = piece->placement;
                for (int c = 0; c < 3; ++c) {
                    Vector3d v;
                    vec3d_mul_matrix(v, column(piece->placement, c), r.rot);
                    placement_set_column(turned, c, v.x, v.y, v.z);
                }
                piece->placement = turned;
            }
        }
        // The piece joins the region only when it is fully set up, and from then on the region's
        // transient list holds it.
        region_transient_insert(*o->region, piece);
    }
}
