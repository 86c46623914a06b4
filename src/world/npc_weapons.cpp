/*
 * Decides whether an object's guns, missile tubes and turrets shoot in this step, and makes each
 * shot through one creation hook. Three separate paths lead there: npc_weapons_step works on the
 * order target, while tube_fire_step and turret_fire_step pick their own targets from the contact
 * list and remember them in the tube or turret record. Locks, reloads and beams run over many
 * steps; these functions only start and test the timers, so each call does a small part of the
 * work. A missile launch also sets the gun recharge, spends a round and updates the stored
 * loadout, which ties missiles to guns.
 */
#include "world/npc_weapons.h"

#include <algorithm>
#include <cmath>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "regions/region.h"
#include "core/types.h"
#include "world/collision.h"
#include "regions/script_handlers.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "world/alliance.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "core/types.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/steer_math.h"
#include "world/update.h"

using namespace steermath;

CockpitWarningCounts& cockpit_warning_counts() {
    static CockpitWarningCounts counts;
    return counts;
}

NpcWeaponsServices& npc_weapons_services() {
    static NpcWeaponsServices services;
    return services;
}

namespace {

// Shots and missiles of this code are made here, so an installed recorder sees them all with the
// same arguments dynamic_create would get.
RegionObject* create(RegionRecord* region, int type, int n, RegionObject* target, DynamicObject* launcher, int kind) {
    auto& s = npc_weapons_services();
    if (s.create) return s.create(region, type, n, target, launcher, kind);
    return dynamic_create(region, type, n, target, launcher, kind, {});
}

const ObjectData* kind_of(const RegionObject* o) { return object_kind_data(o); }
bool guided(const RegionObject* o) {
    const ObjectData* d = kind_of(o);
    return d && (d->behaviour_flags & 0x4000);
}

double surface_distance(const RegionObject& a, const RegionObject& b) {
    return distance(a.position, b.position) - a.radius - b.radius;
}

// Passed as the second argument of is_hostile, so that a strike order against exactly this object
// can weigh in the answer; any other object gives 0.
uint8_t strike_flag(const DynamicObject& o, const RegionObject* t) {
    return o.order == kOrderStrike && o.attack_target == t ? 1 : 0;
}

void warn_if_player(const RegionObject* t) {
    if (t && t == PlayerCraft) ++cockpit_warning_counts().warnings;
}

void lock_warn_if_player(const RegionObject* t) {
    if (!t || t != PlayerCraft) return;
    // The count stops at 255 instead of growing further while a lock is held.
    if (FleetCraftRecord* rec = fleet_record(PlayerCraft); rec && rec->missile_lock_warnings < 255)
        ++rec->missile_lock_warnings;
}

bool missiles_allowed(const DynamicObject& o) {
    const int16_t bit = object_type_code(&o) == 24 ? kRegionManyGuided24 : kRegionManyGuided;
    return !o.region || !(o.region->flags & bit);
}

// A guided weapon of o already flies at t.
bool missile_in_flight(const DynamicObject& o, const RegionObject* t) {
    if (!o.region) return false;
    // Only a weapon whose home is o and whose target is t counts, so a missile of another shooter,
    // or one of o's own flying at something else, does not hold back a launch.
    for (DynamicObject* m = o.region->objects; m; m = static_cast<DynamicObject*>(m->next))
        if (m->is_live() && m->home == &o && m->order_target == t && guided(m)) return true;
    return false;
}

// A mount's direction in world axes (mount placements hold a position and a point it faces).
Vector3d mount_direction(const DynamicObject& o, const MountPlacement& p) {
    // The difference of the two points is a pure direction, so it is only turned by the placement;
    // the object's position, which mount_position adds, must stay out of it.
    return unit(placement_apply(o.placement, minus(p.direction, p.position)));
}
Vector3d mount_position(const DynamicObject& o, const MountPlacement& p) {
    return plus(placement_apply(o.placement, p.position), o.position);
}

void guns_fire(DynamicObject& o, RegionObject* t) {
    for (size_t n = 0; n < o.gun_mounts.size(); ++n) create(o.region, kCreateGunfire, static_cast<int>(n), t, &o, 0);
    // Counted once for the whole volley, however many mounts fire.
    if (t == PlayerCraft) ++cockpit_warning_counts().hit_warnings;
}

// The launch that ends a tube's lock: the count of the entry falls and the tube reloads.
void launch(DynamicObject& o, int tube, OrdnanceEntry& entry, RegionObject* t) {
    // The order matters at the end: the count must fall before ordnance_slots_sync runs, as that
    // looks for entries with no rounds left. The recharge of 3000 is the guns' own timer, so
    // npc_weapons_step fires no guns in the step of a launch or until it has run down.
    create(o.region, kCreateMissile, tube, t, &o, entry.kind);
    o.gun_recharge = 3000;
    o.tubes[static_cast<size_t>(tube)].reload_timer = o.object_data ? o.object_data->tube_reload_time : 0;
    --entry.count;
    ordnance_slots_sync(&o);
}

bool weapons_ready(const DynamicObject& o) {
    return o.is_live() && !o.disabled && !o.anomaly && !(o.hold_weapons & 1);
}

}  // namespace

uint8_t DisableMissileTracking = 0;
uint8_t DisableTurretTracking = 0;
uint8_t DisableGunTracking = 0;

bool weapon_kind_usable_in(const RegionRecord* region, int weapon_kind, uint16_t shooter_flags) {
    const uint16_t f = object_kind_flags(weapon_kind);
    if (region && region->surface != 0) {
        // The first surface flag decides alone: a kind carrying both is refused to a shooter that
        // has only the second. A null region is treated like space.
        if (f & kKindSurfaceA) return (shooter_flags & kKindSurfaceA) != 0;
        if (f & kKindSurfaceB) return (shooter_flags & kKindSurfaceB) != 0;
        return false;
    }
    if (f & kKindSurfaceA) return false;
    return (f & kKindSpace) != 0;
}

bool weapon_kind_usable(int weapon_kind, const DynamicObject* shooter) {
    return shooter && weapon_kind_usable_in(shooter->region, weapon_kind, object_kind_flags(shooter->kind));
}

void npc_missile_decision(DynamicObject* obj, RegionObject* t, int32_t d) {
    DynamicObject& o = *obj;
    // Any cloak mode without bit 0x04 forbids launching; with that bit the other bits do not
    // matter here.
    if ((o.cloak_mode && !(o.cloak_mode & 0x04)) || (o.state_bits & kStateEmd)) return;
    for (size_t i = 0; i < o.tubes.size(); ++i) {
        TubeRecord& tube = o.tubes[i];
        if (tube.reload_timer != 0) continue;
        for (OrdnanceEntry& e : o.ordnance) {
            const ObjectData* k = object_kind_entry(e.kind);
            if (e.count <= 0 || !k || !weapon_kind_usable(e.kind, &o)) continue;
            if (!(d > k->min_range && d < k->max_range)) continue;
            // A lock time of 0 means no lock has begun, so 1 starts it. The launch needs a value
            // above the kind's lock_time: with 2000, a tube at 2000 still waits and one at 2001 is
            // ready.
            if (tube.lock_time == 0) tube.lock_time = 1;
            if (tube.lock_time <= k->lock_time) continue;
            // Ends the whole decision rather than this entry, but keeps the lock times, so a ready
            // tube can launch as soon as the earlier missile is gone.
            if (missile_in_flight(o, t)) return;
            launch(o, static_cast<int>(i), e, t);
            // The other tubes keep half their progress, 1800 becoming 900, which spaces out the
            // launches. This tube is halved too and then set to 0, so it starts its next lock from
            // the beginning.
            for (TubeRecord& other : o.tubes) other.lock_time /= 2;
            tube.lock_time = 0;
            break;
        }
    }
}

// Ends in one of three ways: a return that keeps the tube's target while acquiring or maturing, a
// launch, or no fitting entry. The last two fall through to clear, so a tube whose target leaves
// range or arc loses its lock at once.
void tube_engage(DynamicObject* obj, int i, RegionObject* t, bool acquire) {
    DynamicObject& o = *obj;
    if (i < 0 || i >= static_cast<int>(o.tubes.size())) return;
    TubeRecord& tube = o.tubes[static_cast<size_t>(i)];
    auto clear = [&tube] {
        tube.lock_time = 0;
        tube.target = nullptr;
    };
    if (!t || !t->is_live() || t->disabled) return clear();
    const MountGroup* mounts = o.object_data ? &o.object_data->tubes : nullptr;
    const bool placed = mounts && i < static_cast<int>(mounts->placements.size());
    const double d = surface_distance(o, *t);
    for (OrdnanceEntry& e : o.ordnance) {
        const ObjectData* k = object_kind_entry(e.kind);
        if (e.count <= 0 || !k || !weapon_kind_usable(e.kind, &o)) continue;
        if (d < k->min_range || d > k->max_range) continue;
        // A tube without a placement in the kind's data looks along the object's forward axis.
        const Vector3d dir = placed ? mount_direction(o, mounts->placements[static_cast<size_t>(i)])
                                    : column(o.placement, 0);
        int side = 0;
        if (vec3d_pseudo_angle(side, dir, unit(minus(t->position, o.position)), column(o.placement, 2)) >= 1024) continue;
        // Only the target is noted here. The lock starts at the next call without acquire, which
        // tube_fire_step makes in a later step.
        if (acquire) {
            tube.target = t;
            tube.lock_time = 0;
            return;
        }
        if (tube.lock_time == 0) tube.lock_time = 1;
        lock_warn_if_player(t);
        if (tube.lock_time <= k->lock_time) return;  // the lock matures over the next frames
        launch(o, i, e, t);
        // Unlike npc_missile_decision, which halves them, a launch here sends the other tubes'
        // locks back to the start; their targets stay.
        for (TubeRecord& other : o.tubes)
            if (&other != &tube) other.lock_time = 0;
        break;
    }
    clear();
}

void tube_fire_step(DynamicObject* obj) {
    DynamicObject& o = *obj;
    // Either of the two region flags stops all tubes, whatever the object's own type.
    if (o.region && (o.region->flags & (kRegionManyGuided | kRegionManyGuided26))) return;
    if (!weapons_ready(o)) return;
    for (size_t i = 0; i < o.tubes.size(); ++i) {
        TubeRecord& tube = o.tubes[i];
        if (tube.reload_timer != 0) continue;
        if (tube.target) {
            // A tube with a target does not search in the same step, even if tube_engage has just
            // cleared it.
            tube_engage(&o, static_cast<int>(i), tube.target, false);
            continue;
        }
        for (RegionObject* c : o.contacts) {
            DynamicObject* dc = c ? c->as_dynamic() : nullptr;
            if (!dc || guided(dc)) continue;
            const int tc = object_type_code(dc);
            if (tc == 12 || tc == 10 || tc == 20 || dc->is_cloaked() || (dc->cloak_mode & 0x04)) continue;
            if (!o.is_hostile(dc, 0)) continue;
            warn_if_player(dc);
            tube_engage(&o, static_cast<int>(i), dc, true);
            // The target stays null when no ordnance entry fits this contact by count, range or
            // arc, and the search then goes on to the next one.
            if (tube.target) break;
        }
    }
}

bool turret_target_valid(DynamicObject* obj, RegionObject* t, int i) {
    DynamicObject& o = *obj;
    const DynamicObject* dt = t ? t->as_dynamic() : nullptr;
    if (!dt || !dt->is_live() || dt->is_cloaked() || dt->disabled) return false;
    const ObjectData* k = o.object_data;
    if (!k || i < 0 || i >= static_cast<int>(k->turrets.placements.size())) return false;
    // Targets are held out to twice the weapon range, while turret_fire_one shoots only inside it.
    // With a range of 1000, a craft at 1500 is tracked without a shot.
    if (surface_distance(o, *t) >= 2.0 * k->weapon_range) return false;
    if (!o.is_hostile(t, strike_flag(o, t))) return false;
    const MountPlacement& p = k->turrets.placements[static_cast<size_t>(i)];
    // Both vectors have unit length, so the product is the cosine of the angle between them. The
    // limits accept targets between 60 and 90 degrees from the mount's direction.
    const double c = vec3d_dot(mount_direction(o, p), unit(minus(t->position, mount_position(o, p))));
    return c > 0.0 && c < 0.5;
}

// The object's kind data must be set and n must index an existing turret, as turret_fire_step
// ensures. A turn either uses the held target or looks for a new one, so a freshly taken target is
// not shot at before a later turn.
RegionObject* turret_fire_one(DynamicObject* obj, int n, bool fire) {
    DynamicObject& o = *obj;
    const ObjectData& k = *o.object_data;
    TurretRecord& tr = o.turrets[static_cast<size_t>(n)];
    if (turret_target_valid(&o, tr.target, n)) {
        RegionObject* t = tr.target;
        if (!fire) return nullptr;
        warn_if_player(t);
        if (surface_distance(o, *t) >= k.weapon_range) return nullptr;
        const ObjectData* w = object_kind_entry(tr.weapon_kind);
        // A weapon kind without flag 0x20000, or without data, fires a shot object; the flag
        // selects the beam, which lives in the turret record and creates no object.
        if (!w || !(w->behaviour_flags & 0x20000)) return create(o.region, kCreateTurretLead, n, t, &o, 0);
        if (!o.IsCommandCraft() || turret_rate(&o, n) != 0) {
            Vector3d side;
            vec3d_cross(side, Vector3d{0, 0, 1}, column(t->placement, 0));
            tr.aim_offset = scaled(unit(side), t->radius);
            // The cross product with the world's vertical gives a level direction across the
            // target's heading, scaled to the target's radius.
            tr.beam_time = w->shot_lifetime;
            tr.beam_start = mount_position(o, k.turrets.placements[static_cast<size_t>(n)]);
            // The beam reaches the full weapon range along the line to the target, so it ends
            // beyond the target's position.
            tr.beam_end = plus(tr.beam_start, scaled(unit(minus(t->placement.position, tr.beam_start)), k.weapon_range));
            // Turrets count from 1 in the log, as the weapon stations that man them do.
            game_log_above(1, "%s turret %d beam at %s\n", object_name_long(&o), n + 1, object_name_long(t));
        }
        return nullptr;
    }
    tr.target = nullptr;
    RegionObject* last = nullptr;
    for (RegionObject* c : o.contacts) {
        if (!turret_target_valid(&o, c, n)) continue;
        // Turrets spread over the contacts: with A and B valid, the first takes A and the second
        // B. If other turrets hold every valid contact, the last one seen is shared.
        last = c;
        bool taken = false;
        for (size_t j = 0; j < o.turrets.size(); ++j)
            if (j != static_cast<size_t>(n) && o.turrets[j].target == c) taken = true;
        if (!taken) {
            tr.target = c;
            break;
        }
    }
    if (!tr.target) tr.target = last;
    if (!tr.target) tr.ready_count = 300;
    return nullptr;
}

// Turret axes are stored in the object's frame, so they are turned by its placement before being
// compared with world positions.
RegionObject* turret_sight_target(const DynamicObject& o, size_t n, const RegionObject* selected) {
    const ObjectData* k = o.object_data;
    if (!k || n >= o.turrets.size() || n >= k->turrets.placements.size()) return nullptr;
    const Vector3d from = mount_position(o, k->turrets.placements[n]);
    const Placement& turret = o.turrets[n].placement;
    const Vector3d aim = unit(placement_apply(o.placement, column(turret, 0)));
    const Vector3d side = unit(placement_apply(o.placement, column(turret, 1)));
    const Vector3d up = unit(placement_apply(o.placement, column(turret, 2)));
    RegionObject* best = nullptr;
    double best_off = kSightHalfWidth;
    // The view marks the turrets' targets that the target list holds (the scanner's filter may
    // leave some out), but the selected target and the navigation objects.
    target_list_build(o.region);
    for (const TurretRecord& t : o.turrets) {
        RegionObject* c = t.target;
        if (!c || c == selected || !c->is_live() || !c->is_dynamic()) continue;
        if (!target_list_holds(c) || (object_class_flags(c) & kClassNavigation)) continue;
        const Vector3d to = minus(c->position, from);
        const double along = vec3d_dot(to, aim);
        // Leaves out targets behind or level with the turret, and keeps the division below from a
        // zero or negative distance.
        if (!(along > 0)) continue;
        // Off the aim, as a share of the distance ahead: the place on the view's square.
        const double off = std::max(std::fabs(vec3d_dot(to, side)), std::fabs(vec3d_dot(to, up))) / along;
        // At 1000 ahead, 43 to the side gives 0.043 and fits, while 44 does not. An equal offset
        // replaces the earlier find, so the later turret's target wins a tie.
        if (off <= best_off) best = c, best_off = off;
    }
    return best;
}

bool turret_manned(const DynamicObject& o, size_t n) {
    const FleetCraftRecord* rec = fleet_record(&o);
    // Stations count from 1 and turrets from 0. The test for above 0 comes first, so that a
    // negative station is not turned into a huge index.
    return rec && rec->view.turret_station > 0 && static_cast<size_t>(rec->view.turret_station) == n + 1;
}

void turret_fire_step(DynamicObject* obj) {
    DynamicObject& o = *obj;
    if ((o.cloak_mode && !(o.cloak_mode & 0x04)) || !weapons_ready(o) || o.turrets.empty() || !o.object_data) return;
    for (size_t i = 0; i < o.turrets.size(); ++i) {
        const TurretRecord& tr = o.turrets[i];
        // A turret still resting, reloading or showing its beam gets no turn, so its target is not
        // checked again until these timers are 0.
        if (tr.ready_count || tr.reload || tr.beam_time) continue;
        // A manned turret keeps taking targets (its station's view marks them) but fires only
        // at the player's release.
        turret_fire_one(&o, static_cast<int>(i), !turret_manned(o, i));
    }
}

void npc_weapons_step(DynamicObject* obj) {
    DynamicObject& o = *obj;
    if (!weapons_ready(o) || (o.cloak_mode && !(o.cloak_mode & 0x04))) return;
    RegionObject* t = o.order_target;
    if (!t || !t->is_live()) return;
    if (!o.is_hostile(t, strike_flag(o, t))) return;

    const bool missiles = missiles_allowed(o);
    // Weighs missiles only; the guns below do not read it. It starts true for a target that is no
    // dynamic object. For others it holds when the type pairing is not allowed, or when missiles
    // are allowed and ordnance_total is below the rounds left, such as 4 against 3 + 2. A target
    // slower than 10 turns it off again.
    bool engage = true;
    if (DynamicObject* dt = t->as_dynamic()) {
        // A target that has cloaked is forgotten altogether, both as attack and as order target,
        // unless the shooter is itself a guided weapon.
        if (dt->is_cloaked() && !guided(&o)) {
            o.attack_target = nullptr;
            o.order_target_set(nullptr);
            return;
        }
        const bool allowed = target_type_allowed(object_type_code(&o), object_type_code(dt)) != 0;
        engage = !allowed;
        if (allowed && missiles) {
            int sum = 0;
            for (const OrdnanceEntry& e : o.ordnance) sum += e.count;
            if (o.ordnance_total < sum) engage = true;
        }
        if (engage && vec3d_length(dt->velocity) < 10.0) engage = false;
    }
    warn_if_player(t);

    const Vector3d goal = update_goal_set ? update_goal : t->position;
    int side = 0;
    const int a = vec3d_pseudo_angle(side, column(o.placement, 0), unit(minus(goal, o.position)), column(o.placement, 2));
    const double rsum = static_cast<double>(o.radius) + t->radius;
    double d = distance(goal, o.position) - rsum;
    // Overlapping objects get the sum of the radii as distance. With radii 50 and 30 and centres
    // 60 apart, -20 becomes 80, which the aimed rule rejects because it needs more than 80.
    if (d < 0) d = rsum;
    const ObjectData* k = o.object_data;
    const double range = k ? k->weapon_range : 0.0;

    if (a < 1024 && !(o.cloak_mode & 0x02)) {
        // An integrity below 80 releases missiles even when engage is false. This runs before the
        // gun rules, so a launch's recharge silences the guns in the same step.
        if (!o.tubes.empty() && missiles && (engage || o.integrity < 80)) npc_missile_decision(&o, t, int_from(d));
        // A kind that does not fly on all axes (behaviour 0x8) fires at anything roughly ahead
        // within range, and only a shot ends the step here: everything else goes on to the aimed
        // rule below. Ending the step whether or not it fired would leave the 0x8 kinds (every
        // computer-flown fighter) without guns, as the aimed rule would then only see aims of
        // 1024 or more, and a target's angular size (1024 x its radius / distance) stays below
        // 1024 while it lies farther off than its own radius.
        if (o.gun_recharge == 0 && !(k && (k->behaviour_flags & 0x8)) && d < range) {
            guns_fire(o, t);
            return;
        }
    } else {
        // Turning away from the goal, or cloak bit 0x02, throws away all lock progress.
        for (TubeRecord& tube : o.tubes) tube.lock_time = 0;
    }
    const double r = (o.cloak_mode & 0x02) ? range / 2 : range;
    if (o.gun_recharge != 0 || o.gun_mounts.empty()) return;
    if (!(d < r && d > rsum)) return;
    // The allowed aiming error shrinks with distance: a target of radius 50 gives about 51 at
    // distance 1000 and about 102 at 500.
    const int32_t h = muldiv_saturate(1024, int_from(t->radius), int_from(d));
    if (a >= h) return;
    // A fleet craft fires only while its guns may be released.
    if (fleet_record(&o) && !guns_release_allowed(&o)) return;
    o.cloak_fire_policy();
    guns_fire(o, t);
}

void ordnance_slots_sync(DynamicObject* craft) {
    if (!craft) return;
    constexpr int16_t kEmptyPlace = 9999;
    const bool command = craft->IsCommandCraft() && gamer;
    const bool places = craft->IsFighterSlot() || craft->IsVehicleSlot();
    if (!command && !places) return;
    // A place matches a spent entry when its item launches the entry's kind.
    auto spent = [craft](int item) {
        // The empty mark is sorted out first, so it is never looked up as an item.
        if (item == kEmptyPlace) return false;
        const int kind = item_table_index(item);
        if (kind < 0) return false;
        for (const OrdnanceEntry& e : craft->ordnance)
            if (e.count <= 0 && e.kind == kind) return true;
        return false;
    };
    // The command craft's places are in the player record and the others' in the craft store, so
    // this branch returns before the second loop. In both, every place holding a spent kind is
    // emptied, not just one.
    if (command) {
        for (int16_t& item : gamer->WeaponPodSlot)
            if (spent(item)) item = kEmptyPlace;
        return;
    }
    for (int p = 0; p < 10; ++p)
        if (spent(craft_store_place(craft->craft_slot, p))) craft_store_place_set(craft->craft_slot, p, kEmptyPlace);
}
