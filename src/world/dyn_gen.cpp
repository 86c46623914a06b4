// Object set-up from the class and the creation of new objects and shots by a launcher.
#include "world/dyn_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/zqModel.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/text_lines.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "core/data_error.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/target_list.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/objects.h"
#include "world/projectile.h"
#include "world/update.h"
#include "world/world_events.h"

namespace {

constexpr int32_t kBeamWeapon = 0x20000;      // weapon behaviour flag: a beam, not a shot
constexpr int32_t kGuidedWeapon = 0x4000;     // behaviour flag of missiles
constexpr double kGunAimDistance = 10000.0;   // where the guns converge without a target
constexpr double kFarAhead = 1048576.0;       // aim point of objects placed beside a launcher

Vector3d operator+(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3d operator-(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3d operator*(const Vector3d& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
// place_at counts on a zero vector giving a zero vector here, since it tests the result for zero.
Vector3d normalised(const Vector3d& v) {
    Vector3d out;
    return vec3d_normalise(out, v);
}
Vector3d cross(const Vector3d& a, const Vector3d& b) {
    Vector3d out;
    return vec3d_cross(out, a, b);
}

}  // namespace

// The output is emptied first, so a caller that ignores a false result sees an empty list and not
// the entries of an earlier call.
bool class_list(const ClassRecord* c, int16_t tag, std::vector<ClassListEntry>& out) {
    out.clear();
    const ClassAttribute* a = c ? c->FindAttribute(tag) : nullptr;
    if (!a || !a->value || a->value->kind != kAttrList) return false;
    for (const auto& e : a->value->elements) {
        ClassListEntry entry;
        if (e && e->kind == kAttrStructure && e->elements.size() >= 2 && e->elements[0] && e->elements[1]) {
            // Each element is a pair: a number, used as a count for ordnance and fighters, and a
            // class reference, whose concrete id becomes the kind.
            entry.value = e->elements[0]->number;
            if (const ClassRecord* ref = e->elements[1]->class_ref) entry.kind = ref->concrete_id;
        }
        // A malformed element is still added, with default values. Skipping it would shift the
        // later entries, and entry i of the weapon lists belongs to mount i.
        out.push_back(entry);
    }
    return true;
}

namespace {

// The class whose concrete id is kind, or null (no fatal exit: creation refuses unknown kinds).
ClassRecord* class_of_kind(int kind) {
    // Kind 0 is refused along with the negative ones, so a list entry whose class reference is
    // missing can be turned away before an object is made.
    if (kind <= 0 || kind >= objects_kind_count()) return nullptr;
    for (auto& c : class_database().classes)
        if (c.concrete_id == kind) return &c;
    return nullptr;
}

ClassRecord* class_named(std::string_view name) {
    for (auto& c : class_database().classes)
        if (c.name && plat::fs_name_equal(*c.name, name)) return &c;
    return nullptr;
}

// A short name of an object for log lines: its first name, else its kind's display name.
std::string object_label(const RegionObject* o) {
    if (!o) return "(none)";
    if (const DynamicObject* d = o->as_dynamic(); d && !d->names[0].empty()) return d->names[0];
    if (o->kind >= 0 && o->kind < objects_kind_count()) return object_kind_names()[static_cast<size_t>(o->kind)].display_name;
    return "(object)";
}

// Model space to object space: (x, y, z) object = (z, x, y) model.
Vector3d model_to_object(const Vector3& v) { return {v.z, v.x, v.y}; }

// Counts once per matching tag, not once per node, and goes down the whole tree.
// model_node_positions must match the same tags, because this count fixes the size of the array it
// fills.
void count_tags(int tag_kind, int& count, const zqModel* node) {
    for (const ModelTag* t = node->tags; t; t = t->next)
        if (t->type == tag_kind) ++count;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (const zqModel* c = node->Child(i)) count_tags(tag_kind, count, c);
}

// Callers test the kind with class_of_kind beforehand, since dynamic_init throws on a kind outside
// the table. The object is not yet in a region; the caller places it and links it.
DynamicObject* new_object(RegionRecord* region, int kind, DynamicObject* launcher) {
    auto* x = new DynamicObject;
    dynamic_init(x, region, kind, launcher, false);
    return x;
}

// Common end of the creation of objects: the launcher's cloak reacts, a spinning kind starts at
// a random roll, and the target list is rebuilt.
RegionObject* creation_end(DynamicObject& launcher, DynamicObject* x) {
    launcher.cloak_fire_check();
    if (x->object_data && x->object_data->spin[0] != 0)
        placement_rotate_x(x->placement, static_cast<Angle>(kvl::rand()) << 16);
    // The list is marked for rebuilding last, when the callers have already linked the new object
    // into its region.
    target_list_invalidate();
    return x;
}

// Links a missile or fighter after its target (at the tail when the target is not in the list)
// and logs the launch.
void launch_link(RegionRecord* region, DynamicObject* x, DynamicObject& launcher, RegionObject* target) {
    region_object_insert(*region, x, target);
    if (!game_log()) return;
    if (target)
        game_log_printf("%s launched from %s at %s\n", object_label(x).c_str(), object_label(&launcher).c_str(),
                        object_label(target).c_str());
    else
        game_log_printf("%s launched from %s\n", object_label(x).c_str(), object_label(&launcher).c_str());
}

// Null is never the player's craft, even while PlayerCraft is null too.
bool is_player_craft(const RegionObject* o) { return o && o == PlayerCraft; }

// The gun sound of the player's craft by its slot kind.
void gun_sound(const DynamicObject& shooter) {
    world_sound_play(shooter.IsCommandCraft()    ? WorldSound::Laser06
                     : shooter.IsVehicleSlot() ? WorldSound::Laser05b
                                               : WorldSound::Laser05,
                     &shooter);
}

// The earliest time t > 0 at which a shot of the given speed from s meets a target at p moving
// with v; false when there is none.
bool lead_time(const Vector3d& s, const Vector3d& p, const Vector3d& v, double speed, double& t) {
    // Solves |d + v * t| = speed * t, a quadratic in t. A resting target 1000 away and a shot
    // speed of 500 give a = -250000, b = 0 and c = 1000000, hence roots of -2 and 2 and a meeting
    // after 2 seconds.
    const Vector3d d = p - s;
    const double a = vec3d_dot(v, v) - speed * speed;
    const double b = 2.0 * vec3d_dot(d, v);
    const double c = vec3d_dot(d, d);
    // With target and shot equally fast the square term vanishes and dividing by it would fail.
    // The linear rest has a positive answer when the target is closing, that is when b is
    // negative.
    if (std::fabs(a) < 1e-9) {
        if (std::fabs(b) < 1e-12) return false;
        t = -c / b;
        return t > 0;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return false;
    const double r = std::sqrt(disc);
    const double t1 = (-b - r) / (2 * a), t2 = (-b + r) / (2 * a);
    // The sign of a decides which root is smaller, so they are sorted before the earlier positive
    // one is taken. t is written even when the result is false; callers may use it only after
    // true.
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    t = lo > 0 ? lo : hi;
    return t > 0;
}

// Frees a shot that is not made after all, with its model.
void shot_discard(Projectile* shot) {
    // For shots not yet linked: once shot_link has succeeded, the region's list holds the pointer.
    delete shot->model;
    delete shot;
}

// The shot lifetime for a weapon range and shot speed, in ms.
int32_t shot_lifetime(int32_t range, float speed) {
    // Time is distance over speed, in milliseconds: a range of 5000 at speed 2500 lasts 2000. The
    // speed loses its fraction first.
    return muldiv_saturate(1000, range, static_cast<int32_t>(speed));
}

// Links a shot into the region's short-lived list; a region without a model group cannot hold
// shots, so the shot is freed and false returned.
bool shot_link(RegionRecord* region, Projectile* shot) {
    // The shot is given up in either case. After false it is already freed, and the caller must
    // not touch it again.
    if (!region || !region->group) {
        shot_discard(shot);
        return false;
    }
    region_transient_insert(*region, shot);
    return true;
}

RegionObject* gunfire(RegionRecord* region, int n, RegionObject* target, DynamicObject& l) {
    ObjectData& od = *l.object_data;
    // The mount number has to fit both the kind's placements and the launcher's own mount records,
    // which can be fewer. A refusal here costs no recharge time.
    if (od.gun_mounts.placements.empty() || n < 0 || n >= od.gun_mounts.count ||
        n >= static_cast<int>(od.gun_mounts.placements.size()) || n >= static_cast<int>(l.gun_mounts.size()))
        return nullptr;
    // Charged ahead of the split into beam and shot, so both kinds of weapon pay the same reload
    // time.
    l.gun_recharge += od.reload_time;
    GunMountRecord& gm = l.gun_mounts[static_cast<size_t>(n)];
    const ObjectData* wd = object_kind_entry(gm.weapon_kind);
    if (!wd) return nullptr;
    // Both points are in the launcher's own space. The direction field holds a second point on the
    // firing line, not a unit vector, so the line itself is b - a.
    const Vector3d a = od.gun_mounts.placements[static_cast<size_t>(n)].position;
    Vector3d b = od.gun_mounts.placements[static_cast<size_t>(n)].direction;
    const Vector3d muzzle = placement_apply(l.placement, a) + l.placement.position;
    if (wd->behaviour_flags & kBeamWeapon) {
        // A beam makes no object: its ends and duration are stored in the mount record and null is
        // returned. Null from this branch therefore does not mean that the gun failed to fire.
        vec3d_zero(gm.beam_offset);
        gm.beam_time = wd->shot_lifetime;
        gm.beam_start = muzzle;
        gm.beam_end = muzzle + placement_apply(l.placement, normalised(b - a) * od.weapon_range);
        return nullptr;
    }
    const FleetCraftRecord* fleet = fleet_record(&l);
    // The command craft with iod_on, and vehicles, fire where aim_rotation turns the mount's line.
    // Other launchers use the convergence point below.
    if (fleet && ((l.IsCommandCraft() && fleet->iod_on) || l.IsVehicleSlot())) {
        b = a + placement_apply(fleet->aim_rotation, b - a);
    } else {
        // The guns converge on the line ahead of the cockpit at the target's distance. A gun 3 to
        // the side of a cockpit at y = 0 aims at y = 0, 10000 ahead, when there is no target; a
        // target that is the player's craft keeps that fixed distance too.
        double dist = kGunAimDistance;
        if (target && !is_player_craft(target)) dist = vec3d_length(target->placement.position - muzzle);
        b = Vector3d{a.x + dist, od.cockpit_point.y, od.cockpit_point.z};
    }
    auto* shot = new Projectile;
    projectile_init(*shot, region, gm.weapon_kind, &l);
    shot->speed = static_cast<float>(wd->max_thrust);
    shot->lifetime = shot_lifetime(od.weapon_range, shot->speed);
    launch_place(l, *shot, a, b);
    const Vector3d forward = placement_column(shot->placement, 0);
    // The launcher's velocity is added unless it is moving backwards. At shot speed 500, flying
    // forward at 100 gives 600, while backing at 100 still gives 500, so the shot does not lag.
    if (vec3d_dot(l.velocity, placement_column(l.placement, 0)) >= 0)
        shot->velocity = l.velocity + forward * shot->speed;
    else
        shot->velocity = forward * shot->speed;
    if (!shot_link(region, shot)) return nullptr;
    // Just mount 0 makes the sound, so a salvo from several mounts is heard once.
    if (is_player_craft(&l) && n == 0) gun_sound(l);
    game_log_above(2, "%s gunfire\n", object_label(&l).c_str());
    l.cloak_fire_check();
    return shot;
}

RegionObject* turret_fire(RegionRecord* region, int type, int n, RegionObject* target, DynamicObject& l) {
    ObjectData& od = *l.object_data;
    // The launcher's turret records and the kind's placements are both checked, as the record
    // gives the weapon and the placement gives the position.
    if (n < 0 || n >= static_cast<int>(l.turrets.size()) || n >= static_cast<int>(od.turrets.placements.size()))
        return nullptr;
    TurretRecord& tr = l.turrets[static_cast<size_t>(n)];
    const ObjectData* wd = object_kind_entry(tr.weapon_kind);
    if (!wd) return nullptr;
    // The pta level and the turret rate apply to the command craft alone; other launchers fire
    // with the plain values of their kind.
    const FleetCraftRecord* fleet = l.IsCommandCraft() ? fleet_record(&l) : nullptr;
    const int pta = fleet ? fleet->pta_level : 0;
    const Vector3d s = placement_apply(l.placement, od.turrets.placements[static_cast<size_t>(n)].position) + l.position;
    auto* shot = new Projectile;
    projectile_init(*shot, region, tr.weapon_kind, &l);
    shot->speed = static_cast<float>(wd->max_thrust);
    if (type == kCreateTurretAim) {
        // The turret's placement is relative to the ship, so its forward axis has to be turned by
        // the ship's rotation to point in region space.
        const Vector3d v = placement_apply(l.placement, placement_column(tr.placement, 0));
        const int rate = fleet ? turret_rate(&l, n) : 100;
        // A turret at rate 0 cannot fire. The shot exists already but is in no list, so it is
        // freed here.
        if (rate == 0) {
            shot_discard(shot);
            return nullptr;
        }
        // The shot starts ahead of the mount, clear of the ship's own hull, but never farther out
        // than the ship's size: a small ship's turret would otherwise fly its shots past a craft
        // that closes on it.
        const double ahead = std::min(1024.0, static_cast<double>(l.radius));
        // A craft given as the target (the one a manned turret's sight holds) is led: the shot
        // leaves the mount for the point where it meets the craft flying straight on, as the
        // automatic turrets' shots do, when it meets it within its lifetime. The ship's own hull
        // never stops its own shot.
        Vector3d tv;
        double t = 0;
        // A target that is neither dynamic nor a projectile is taken as standing still.
        if (target && (target->is_dynamic() || target->is_projectile())) tv = target->velocity;
        // The meeting time is compared with the same lifetime the shot receives below, including
        // the extra 500 ms. If it comes too late, the shot just follows the barrel.
        if (target && lead_time(s, target->placement.position, tv, shot->speed, t) &&
            t * 1000.0 < shot_lifetime(od.weapon_range, shot->speed) + 500)
            place_at(*shot, s, target->placement.position + tv * t);
        else
            place_at(*shot, s + v * ahead, s + v * 65536.0);
        tr.reload = od.reload_time;
        if (fleet) {
            // Power grows with the pta level and the rate: level 10 at rate 100 gives 12 * 100 /
            // 1200, the full payload, and level 0 at the same rate a sixth of it.
            shot->payload = static_cast<int16_t>(muldiv_saturate(shot->payload, (pta + 2) * rate, 1200));
            // The reload time grows with the level as well: a kind's 900 ms becomes 400 at level 0
            // and the full 900 at level 10.
            tr.reload = muldiv_saturate(od.reload_time, pta + 8, 18);
        }
    } else {
        // This type fires at a target by calculation and ignores where the barrel points, so
        // without one there is nothing to do.
        if (!target) {
            shot_discard(shot);
            return nullptr;
        }
        Vector3d tv;
        if (target->is_dynamic() || target->is_projectile()) tv = target->velocity;
        double t = 0;
        // Here the limit is the weapon kind's own shot_lifetime, in milliseconds against t in
        // seconds. A target out of reach costs no reload time, since tr.reload is set further
        // down.
        if (!lead_time(s, target->placement.position, tv, shot->speed, t) || wd->shot_lifetime < t * 1000.0) {
            shot_discard(shot);
            return nullptr;
        }
        place_at(*shot, s, target->placement.position + tv * t);
        if (!fleet) {
            tr.reload = od.reload_time;
        } else {
            shot->payload = static_cast<int16_t>(muldiv_saturate(shot->payload, pta + 2, 12));
            tr.reload = muldiv_saturate(od.reload_time, pta + 8, 18);
            if (is_player_craft(&l) || l.IsCommandCraft()) world_sound_play(WorldSound::Laser06, &l);
        }
        // A kind without a reload time adds no random delay.
        if (od.reload_time > 0) tr.ready_count += kvl::rand() % od.reload_time;
    }
    // The velocity is taken from the forward axis, so the rotation is made orthonormal first;
    // otherwise the shot's speed could differ from shot->speed.
    matrix_orthonormalize(shot->placement);
    // The ship's own velocity is not added, unlike in gunfire. The lead was calculated for a shot
    // that flies at exactly this speed.
    shot->velocity = placement_column(shot->placement, 0) * shot->speed;
    shot->lifetime = shot_lifetime(od.weapon_range, shot->speed) + 500;
    if (!shot_link(region, shot)) return nullptr;
    game_log_above(1, "%s turret open fire\n", object_label(&l).c_str());
    l.cloak_fire_check();
    return shot;
}

// The tube gives just the place and the direction; the missile's kind comes from the caller. The
// tube number and the kind are tested before the object is made.
RegionObject* missile(RegionRecord* region, int n, RegionObject* target, DynamicObject& l, int kind) {
    const MountGroup& tubes = l.object_data->tubes;
    if (tubes.placements.empty() || n < 0 || n >= tubes.count || n >= static_cast<int>(tubes.placements.size()))
        return nullptr;
    if (!class_of_kind(kind)) return nullptr;
    DynamicObject* x = new_object(region, kind, &l);
    const MountPlacement& p = tubes.placements[static_cast<size_t>(n)];
    launch_place(l, *x, p.position, p.direction);
    // The missile keeps its launcher's motion and gains its own minimum speed along its nose.
    x->velocity = l.velocity + placement_column(x->placement, 0) * static_cast<double>(x->object_data->min_speed);
    // This has to come before the warning voice below, which looks at the order target now held by
    // the missile.
    x->order_target_set(target);
    if (is_player_craft(&l)) world_sound_play(WorldSound::MissileLaunch1, &l);
    if (PlayerCraft && PlayerCraft->IsCommandCraft() && x->order_target == PlayerCraft) world_voice_queue("ZQV13.WAV", 4000);
    // Fleet pilots report the missile: the target's that it comes, the launcher's that it left.
    const DynamicObject* t = target ? target->as_dynamic() : nullptr;
    if (t && t->craft_slot >= 0) pilot_voice_message(t->craft_slot, text_lookup("PILOT_DETECT_INCOMING"));
    if (l.craft_slot >= 0) pilot_voice_message(l.craft_slot, text_lookup("PILOT_MISSILE_LAUNCH"));
    launch_link(region, x, l, target);
    return creation_end(l, x);
}

RegionObject* fighter(RegionRecord* region, int n, RegionObject* target, DynamicObject& l) {
    const MountGroup& bays = l.object_data->bays;
    // A bay entry outside the carrier's bay list launches nothing.
    if (bays.placements.empty() || l.bays.empty() || n < 0 || n >= l.fighter_count ||
        n >= static_cast<int>(l.bays.size()))
        return nullptr;
    const int kind = l.bays[static_cast<size_t>(n)].craft_kind;
    if (!class_of_kind(kind)) return nullptr;
    DynamicObject* x = new_object(region, kind, &l);
    // There can be more fighters than bay placements, because one list entry stands for several
    // craft, so they share the placements in turn: with 4 placements, fighter 9 leaves from
    // placement 1.
    const MountPlacement& p = bays.placements[static_cast<size_t>(n) % bays.placements.size()];
    const Vector3d dir = normalised(p.direction - p.position);
    // The distances scale with the fighter's size: a radius of 10 puts it 20 out from the bay,
    // facing a point 60 out on the same line.
    const Vector3d pos = p.position + dir * (2.0 * x->radius);
    const Vector3d aim = p.position + dir * (6.0 * x->radius);
    launch_place(l, *x, pos, aim);
    // Just the rotation is applied here, as aim - pos is a direction and not a point. The fighter
    // leaves at full thrust speed on top of the carrier's velocity.
    x->velocity = l.velocity + normalised(placement_apply(l.placement, aim - pos)) * static_cast<double>(x->object_data->max_thrust);
    x->order_target_set(target);
    x->attack_target = target;
    launch_link(region, x, l, target);
    return creation_end(l, x);
}

RegionObject* escape_pod(RegionRecord* region, int n, DynamicObject& l) {
    const MountGroup& points = l.object_data->escape_points;
    if (points.placements.empty() || n < 0 || n >= l.pod_count || n >= static_cast<int>(points.placements.size()))
        return nullptr;
    std::vector<ClassListEntry> list;
    // The result need not be tested: without the attribute the list is empty, and the bounds check
    // that follows refuses every n.
    class_list(l.class_record, kAttrEscapePods, list);
    if (n >= static_cast<int>(list.size())) {
        game_log_printf("LAUNCH_POD from %s: bounds overflow in class list reference (%d of %d)\n",
                        object_label(&l).c_str(), n, static_cast<int>(list.size()));
        return nullptr;
    }
    const int kind = list[static_cast<size_t>(n)].kind;
    if (!class_of_kind(kind)) return nullptr;
    DynamicObject* x = new_object(region, kind, &l);
    const MountPlacement& p = points.placements[static_cast<size_t>(n)];
    launch_place(l, *x, p.position, p.direction);
    // The pod flies along its own nose at the launcher's speed plus its own. The launcher's
    // direction of flight is not taken over.
    x->velocity = placement_column(x->placement, 0) * (vec3d_length(l.velocity) + x->speed);
    region_object_insert(*region, x, &l);
    game_log_printf("%s launched escape unit\n", object_label(&l).c_str());
    return creation_end(l, x);
}

RegionObject* beside(RegionRecord* region, int type, DynamicObject& l, std::string_view name) {
    int kind = -1;
    // Kinds are searched by model file name from 1 upwards, and the first match wins.
    for (int k = 1; k < objects_kind_count(); ++k)
        if (plat::fs_name_equal(object_kind_names()[static_cast<size_t>(k)].model_file, name)) {
            kind = k;
            break;
        }
    if (kind < 0 || !class_of_kind(kind)) return nullptr;
    DynamicObject* x = new_object(region, kind, &l);
    // The sum of both radii puts the two bounding spheres in contact without overlap: a ship of
    // radius 300 and an object of radius 20 are 320 apart.
    const double d = static_cast<double>(l.radius) + x->radius;
    Vector3d pos, aim;
    switch (type) {
        case kCreateAhead: pos = {d, 0, 0}; aim = {kFarAhead, 0, 0}; break;
        case kCreateAstern: pos = {-d, 0, 0}; aim = {-kFarAhead, 0, 0}; break;
        case kCreatePlusY: pos = {0, d, 0}; aim = {0, kFarAhead, 0}; break;
        // dynamic_create passes four types to this function, so the default is kCreateMinusY.
        default: pos = {0, -d, 0}; aim = {0, -kFarAhead, 0}; break;
    }
    launch_place(l, *x, pos, aim);
    // With the launcher's velocity the new object holds its place beside it.
    x->velocity = l.velocity;
    region_object_insert(*region, x, &l);
    game_log_printf("%s created\n", object_label(x).c_str());
    return creation_end(l, x);
}

RegionObject* cargo_pod(RegionRecord* region, int type, int n, DynamicObject& l) {
    const MountGroup& points = l.object_data->escape_points;
    // Cargo leaves through the escape points and has the same limits as escape pods. pod_count is
    // read and not lowered here.
    if (points.placements.empty() || n < 0 || n >= l.pod_count || n >= static_cast<int>(points.placements.size()))
        return nullptr;
    const ClassRecord* c = class_named(type == kCreateCargo1 ? "CARGO1" : "CARGO2");
    if (!c || !class_of_kind(c->concrete_id)) return nullptr;
    DynamicObject* x = new_object(region, c->concrete_id, &l);
    // Race and caste are set after new_object, so these values replace whatever the set-up gave
    // the object.
    x->race = 0;
    x->caste = 19;
    const MountPlacement& p = points.placements[static_cast<size_t>(n)];
    launch_place(l, *x, p.position, p.direction);
    region_object_insert(*region, x, &l);
    game_log_printf("Cargo units detected\n");
    return creation_end(l, x);
}

// The explosion preset file, read at the first set-up that needs it and kept until shutdown; a
// missing file is looked for again at the next, a refused one (no plain file, too large, written
// in UTF-16) is not.
bool g_explosion_presets = false;
bool g_explosion_presets_refused = false;

// The preset file's text, read once.
std::string g_explosion_preset_text;

void explosion_preset_open() {
    // Either flag ends the call, so the file is read once and a refusal is reported once. Both
    // flags are still false after a missing file, which is why the next call tries again.
    if (g_explosion_presets || g_explosion_presets_refused) return;
    std::string why;
    const plat::FileRead read = plat::fs_read_plain_file("kvlxpl.ini", plat::kSettingsFileLimit, g_explosion_preset_text, &why);
    // The text was read successfully but cannot be used as it is, so it is dropped and the file
    // counts as refused.
    if (read == plat::FileRead::ok && plat::text_is_utf16(g_explosion_preset_text)) {
        why = plat::kUtf16Refused;
        g_explosion_preset_text.clear();
        g_explosion_presets_refused = true;
    } else {
        g_explosion_presets = read == plat::FileRead::ok;
        g_explosion_presets_refused = read != plat::FileRead::ok && read != plat::FileRead::missing;
    }
    if (g_explosion_presets_refused) file_refusal_report("kvlxpl.ini", why);
}

}  // namespace

// ---- Orientation helpers ----

Vector3d placement_column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }

// Turns the vector without moving it. For a point, callers add the placement's position; for a
// direction they must not.
Vector3d placement_apply(const Placement& p, const Vector3d& v) {
    Vector3d out;
    return vec3d_mul_matrix(out, v, p.rot);
}

// Builds forward, side = Z x forward and up = forward x side. The direction (1, 0, 0) gives side
// (0, 1, 0) and up (0, 0, 1), the identity. The direction need not be of unit length; position and
// the dirty flag are left to the caller.
void matrix_from_direction(Placement& p, const Vector3d& direction) {
    const Vector3d c0 = normalised(direction);
    // Near the vertical the cross product with Z gets too short to give a dependable side axis.
    // From about 82 degrees of slope the direction is therefore replaced by exactly up or down.
    if (std::fabs(c0.z) < 0.99) {
        const Vector3d c1 = normalised(cross({0, 0, 1}, c0));
        const Vector3d c2 = normalised(cross(c0, c1));
        placement_set_column(p, 0, c0.x, c0.y, c0.z);
        placement_set_column(p, 1, c1.x, c1.y, c1.z);
        placement_set_column(p, 2, c2.x, c2.y, c2.z);
    } else if (c0.z > 0) {
        // Straight up: forward +Z, side +Y, and up -X so that the frame stays a rotation.
        placement_set_column(p, 0, 0, 0, 1);
        placement_set_column(p, 1, 0, 1, 0);
        placement_set_column(p, 2, -1, 0, 0);
    } else {
        // Straight down: up is +X here, again so that forward x side = up.
        placement_set_column(p, 0, 0, 0, -1);
        placement_set_column(p, 1, 0, 1, 0);
        placement_set_column(p, 2, 1, 0, 0);
    }
}

// facing is a point in region space, not a direction. Forward is the line from position to it.
void place_at(RegionObject& obj, const Vector3d& position, const Vector3d& facing) {
    const Vector3d forward = normalised(facing - position);
    Vector3d side = normalised(cross({0, 0, 1}, forward));
    // Steep directions short of the vertical are kept exactly, without the snapping of
    // matrix_from_direction. A facing point equal to the position has no direction at all, so the
    // object then looks along +X.
    if (side.x == 0 && side.y == 0 && side.z == 0) {
        // Facing straight up or down (or at its own position): no side from world up.
        matrix_from_direction(obj.placement, forward.z == 0 ? Vector3d{1, 0, 0} : forward);
    } else {
        const Vector3d up = normalised(cross(forward, side));
        placement_set_column(obj.placement, 0, forward.x, forward.y, forward.z);
        placement_set_column(obj.placement, 1, side.x, side.y, side.z);
        placement_set_column(obj.placement, 2, up.x, up.y, up.z);
    }
    obj.placement.dirty = 1;
    // Every copy of the position is set, so the new object has no apparent movement from an older
    // place. The target list is not told; creation_end has it rebuilt.
    obj.placement.position = position;
    obj.position = position;
    obj.prev_position = position;
    obj.search_point = position;
}

void launch_place(const DynamicObject& launcher, RegionObject& obj, const Vector3d& position, const Vector3d& aim) {
    // Both points are given in the launcher's space and are turned and shifted in the same way, so
    // the line between them keeps its angle to the launcher.
    const Vector3d at = placement_apply(launcher.placement, position) + launcher.placement.position;
    const Vector3d to = placement_apply(launcher.placement, aim) + launcher.placement.position;
    place_at(obj, at, to);
    matrix_orthonormalize(obj.placement);
}

void DynamicObject::position_set(const Vector3d& v) {
    // The two copies of the position and the entry in the target list must agree, so moving an
    // object that is in the list goes through this method.
    position = v;
    placement.position = v;
    target_list_move(this, v);
}

void DynamicObject::position_commit() {
    if (placement.dirty) matrix_orthonormalize(placement);
    // The previous position is set to the new one and not to the old, so after a commit both are
    // equal.
    prev_position = update_position;
    position_set(update_position);
}

// ---- Mount points from model tags ----

void model_node_count(int tag_kind, int& count, const zqModel* model) {
    if (model) count_tags(tag_kind, count, model);
}

// The cursor is passed by reference, so the recursion goes on filling where the last child
// stopped. end bounds the writes: tags beyond it are passed over.
void model_node_positions(int tag_kind, MountPlacement*& cursor, MountPlacement* end, const zqModel* model,
                          const Matrix4& transform) {
    if (!model) return;
    // Each node's pivot is combined with the transforms of its parents, so tags deep in the tree
    // come out in the space of the whole model.
    const Matrix4 world = model->PivotTM * transform;
    for (const ModelTag* t = model->tags; t; t = t->next) {
        if (t->type != tag_kind || cursor == end) continue;
        // The position is the node's origin, and the direction is the point one unit along its Z
        // axis. Model Z becomes object X, so an unturned node at the origin gives (0, 0, 0) and
        // (1, 0, 0), pointing forward.
        cursor->position = model_to_object(world.Transform(Vector3(0, 0, 0)));
        cursor->direction = model_to_object(world.Transform(Vector3(0, 0, 1)));
        ++cursor;
    }
    for (int i = 0; i < model->ChildCount(); ++i) model_node_positions(tag_kind, cursor, end, model->Child(i), world);
}

void mount_group_take(MountGroup& group, int tag_kind, const zqModel* model) {
    // A count from the file comes without placements: those are taken from the model too.
    if (group.count >= 0 && static_cast<int>(group.placements.size()) >= group.count) return;
    // This is reached by a group without placements for its count, such as a negative count. The
    // result is stored in the kind's shared data, so later objects of the kind return above; a
    // settled count of 0 returns there too.
    int count = 0;
    model_node_count(tag_kind, count, model);
    // The cap keeps the number inside the 16-bit count. The fill below gets the same limit as its
    // end.
    group.count = static_cast<int16_t>(std::min(count, 0x7fff));
    group.placements.assign(static_cast<size_t>(group.count), MountPlacement{});
    if (group.count == 0) return;
    MountPlacement* cursor = group.placements.data();
    model_node_positions(tag_kind, cursor, cursor + group.count, model, Matrix4());
}

// ---- Explosion presets ----

const char* explosion_preset_name(const ObjectData& d) {
    // Kinds of type 0 have a preset just when they are guided. Null means that the kind has none,
    // and dynamic_init then does not open the preset file for it.
    switch (d.type_code) {
        case 0: return (d.behaviour_flags & kGuidedWeapon) ? "missile.xpl1" : nullptr;
        case 2: case 11: case 16: return "ground.xpl1";
        case 3: return "ground.xpl2";
        case 4: case 12: return "generic.xpl1";
        case 6: return "asteroid.xpl1";
        case 10: case 15: return "generic.xpl2";
        case 13: case 14: return "ground.xpl4";
        case 17: return "naval.xpl1";
        case 18: return "ground.xpl3";
        case 19: return "fighter.xpl2";
        case 20: return "shuttle.xpl1";
        case 21: return "transport.xpl1";
        case 22: return "fighter.xpl1";
        case 23: return "cruiser.xpl1";
        case 24: return "carrier.xpl1";
        case 25: return "base.xpl1";
        case 26: return "station.xpl1";
        case 27: return "default.xpl1";
        default: return nullptr;
    }
}

void explosion_presets_close() {
    // With both flags cleared, the next set-up that needs a preset reads the file again, even
    // after an earlier refusal.
    g_explosion_presets = false;
    g_explosion_presets_refused = false;
    g_explosion_preset_text.clear();
}

int explosion_preset_apply(zqModel* model, const ObjectData& d) {
    const char* name = explosion_preset_name(d);
    // A kind without a preset, a missing model and an unread file all give 1 and leave the model
    // as it is.
    if (!name || !model) return 1;
    explosion_preset_open();
    if (!g_explosion_presets) return 1;
    return model->ApplyExplosionPreset(g_explosion_preset_text, name, 1);
}

// ---- Set-up ----

void dynamic_init(DynamicObject* o, RegionRecord* region, int class_kind, DynamicObject* l, bool keep) {
    DynamicObject& obj = *o;
    obj.attached_item = nullptr;
    obj.anomaly = nullptr;
    obj.relations.clear();
    obj.evade_count = 0;
    obj.route_region = 0;
    obj.waypoint_flag = 0;
    obj.item_manager = nullptr;
    obj.class_record = class_find_by_id(class_kind);
    // The class asked for may refer to another one; the concrete id is the index into the object
    // table, so it is checked before that table is touched.
    const int kind = obj.class_record->concrete_id;
    if (kind < 0 || kind >= objects_kind_count())
        throw GameExit("Class kind " + std::to_string(kind) + " is not in the object table\n", 1);
    // This is a reference into the table shared by all objects of the kind. The mount groups and
    // the cockpit point stored through it below serve every later object too.
    ObjectData& od = object_data()[static_cast<size_t>(kind)];
    obj.object_data = &od;

    // The shot set-up lays the common base, so it runs ahead of the steps that read obj.model. The
    // flags then turn the object from a projectile into a dynamic one.
    projectile_init(obj, region, kind, l);
    obj.home_region = region;
    obj.flags &= ~kFlagProjectile;
    obj.flags |= kFlagDynamic;
    if (l) {
        obj.surface_byte = l->surface_byte;
        obj.surface_word = l->surface_word;
    }
    obj.target_entry = -1;
    obj.autopilot = kAutoFollow;
    for (auto& s : obj.steer_state) s = 0;
    if (game_log_level() > 3)
        game_log_printf("Init dynamic:%s(%s)\n", obj.model_group ? obj.model_group->name.c_str() : "(none)",
                        obj.class_record->name ? obj.class_record->name->c_str() : "(unnamed)");
    obj.effect_time = 0;
    // With keep, an object set up again retains its crew index, its craft slot and, further down,
    // its script ids.
    if (!keep) {
        obj.crew_index = -1;
        obj.craft_slot = kSlotNone;
    }

    obj.order = kOrderStrike;
    obj.manoeuvre = kManPursue;
    obj.jink_mode = 0;
    obj.jink_time = obj.order_timer = obj.sos_time = 0;
    obj.order_target = obj.leader = obj.wing_target = obj.attack_target = nullptr;
    obj.contacts.clear();
    obj.orbit_center = obj.route_gate = obj.tractor_target = obj.surface_structure = nullptr;
    obj.tow_target = obj.towed_by = obj.tow_destination = nullptr;
    obj.route_step = obj.route_spare = 0;
    obj.store_count = 0;
    obj.stores.clear();
    obj.retarget_time = 5000;
    obj.retarget_period = 5000;
    obj.hold_time = 0;
    obj.goal_distance = 0;
    obj.ground_height = 76.2f;
    obj.steer_spare = 0;
    vec3d_zero(obj.orbit_point);
    obj.orbit_radius = 0;
    for (auto& s : obj.spin) s = 0;
    for (auto& s : obj.turn_step) s = 0;
    // From here until someone names the object, log lines show the display name of its kind.
    for (auto& n : obj.names) n.clear();
    obj.script.clear();
    obj.script_move = obj.script_action = obj.script_first_handler = nullptr;
    obj.script_length = 0;
    obj.aggression_level = -1;
    obj.integrity = obj.integrity_low = 100;
    obj.attack_count = 0;
    // The base for the contact list. Ordnance, fighters and guns add 2 each, and every turret adds
    // 2: ordnance, guns and 4 turrets make 6 + 2 + 2 + 8 = 18, before the cap below.
    obj.contact_capacity = 6;
    vec3d_zero(obj.formation_offset);
    vec3d_zero(obj.break_point);
    vec3d_zero(obj.surface_point);
    obj.dest_region = nullptr;
    obj.identification = 0x7fffffff;

    if (!keep) obj.script_group = obj.script_id = obj.launcher_script_id = 0;
    if (l) {
        obj.launcher_script_id = l->script_id;
        // Just the launcher's hostile relations are passed on; the others are not copied.
        for (const RelationNode& node : l->relations)
            if (node.hostile == 1) obj.relation_add(node.other, 1);
    }

    obj.cloak = kCloakOff;
    obj.evade_count = 0;
    obj.tubes.clear();
    obj.ordnance.clear();
    obj.ordnance_kinds = obj.ordnance_total = 0;

    // Cockpit control point.
    int cockpits = 0;
    model_node_count(TAG_COCKPIT, cockpits, obj.model);
    // Exactly one cockpit tag sets the point. With none, or with several, the kind keeps the point
    // it already had.
    if (cockpits == 1) {
        MountPlacement point;
        MountPlacement* cursor = &point;
        model_node_positions(TAG_COCKPIT, cursor, cursor + 1, obj.model, Matrix4());
        od.cockpit_point = point.position;
    } else if (cockpits > 1) {
        game_log_printf("Warning: %s has more than one cockpit control object\n", object_label(&obj).c_str());
    }

    std::vector<ClassListEntry> list;

    // Missile tubes.
    mount_group_take(od.tubes, TAG_MISSILE, obj.model);
    if (od.tubes.count > 0) {
        game_log_above(3, "allocate missile tubes for %s\n", object_label(&obj).c_str());
        obj.tubes.assign(static_cast<size_t>(od.tubes.count), TubeRecord{});
    }
    if (class_list(obj.class_record, kAttrOrdnance, list)) {
        obj.contact_capacity += 2;
        obj.ordnance_kinds = static_cast<int16_t>(list.size());
        int total = 0;
        for (const auto& e : list) {
            // Each entry keeps its own full count and kind; the sum is kept apart for
            // ordnance_total.
            obj.ordnance.push_back(OrdnanceEntry{static_cast<int16_t>(e.value), static_cast<int16_t>(e.kind)});
            total += e.value;
        }
        obj.ordnance_total = static_cast<int16_t>(total);
    }
    // Half of the sum is kept, rounded down: 7 rounds give 3. Without a list it stays 0.
    obj.ordnance_total = static_cast<int16_t>(obj.ordnance_total / 2);

    // Bays.
    obj.bay_links.clear();
    obj.bays.clear();
    obj.fighter_count = 0;
    mount_group_take(od.bays, TAG_SHIP, obj.model);
    if (od.bays.count > 0) {
        // One link for each bay placement, -1 standing for none. The fighters are listed
        // separately in obj.bays, whose length may differ.
        obj.bay_links.assign(static_cast<size_t>(od.bays.count), -1);
        if (class_list(obj.class_record, kAttrFighters, list)) {
            obj.contact_capacity += 2;
            game_log_above(3, "allocate fighters for %s\n", object_label(&obj).c_str());
            for (const auto& e : list)
                for (int i = 0; i < e.value && obj.bays.size() < 0x7fff; ++i) {
                    // A list entry with a count of 3 becomes three slots of the same kind. The
                    // bound on the size keeps fighter_count within 16 bits.
                    BaySlot slot;
                    slot.craft_kind = static_cast<int16_t>(e.kind);
                    obj.bays.push_back(slot);
                }
            obj.fighter_count = static_cast<int16_t>(obj.bays.size());
        }
    }

    // Turrets.
    obj.turrets.clear();
    mount_group_take(od.turrets, TAG_TURRET, obj.model);
    if (od.turrets.count > 0) {
        // Weapon i belongs to placement i, so the two counts have to be equal.
        if (class_list(obj.class_record, kAttrTurretWeapons, list) && static_cast<int>(list.size()) == od.turrets.count) {
            game_log_above(3, "allocate turrets for %s\n", object_label(&obj).c_str());
            for (size_t i = 0; i < list.size(); ++i) {
                TurretRecord t;
                const MountPlacement& p = od.turrets.placements[i];
                // The turret starts out facing along its mount, in the ship's space. The mount's
                // direction is a point, hence the subtraction.
                matrix_from_direction(t.placement, p.direction - p.position);
                t.placement.position = p.position;  // the beam leaves from the mount, frame after frame
                t.weapon_kind = static_cast<int16_t>(list[i].kind);
                obj.turrets.push_back(t);
                obj.contact_capacity += 2;
            }
        } else {
            // Without a matching weapon list the whole kind loses its turrets: the data is shared,
            // and the count of 0 stops later objects from taking them from the model again.
            od.turrets.count = 0;
            od.turrets.placements.clear();
        }
    }

    // Gun mounts.
    obj.gun_mounts.clear();
    mount_group_take(od.gun_mounts, TAG_GUN, obj.model);
    // Unlike turrets, guns without any weapon list leave the kind's mounts in place. The object
    // then has no mount records, and gunfire refuses every mount number.
    if (od.gun_mounts.count > 0 && class_list(obj.class_record, kAttrGunWeapons, list)) {
        obj.contact_capacity += 2;
        if (static_cast<int>(list.size()) == od.gun_mounts.count) {
            for (const auto& e : list) {
                GunMountRecord g;
                g.weapon_kind = static_cast<int16_t>(e.kind);
                obj.gun_mounts.push_back(g);
            }
        } else {
            od.gun_mounts.count = 0;
            od.gun_mounts.placements.clear();
        }
    }

    // The cap is applied after all additions, and the list is then made with exactly that many
    // empty places.
    obj.contact_capacity = static_cast<int8_t>(std::min<int>(obj.contact_capacity, kContactCapacityMax));
    obj.contacts.assign(static_cast<size_t>(obj.contact_capacity), nullptr);

    // Escape points.
    mount_group_take(od.escape_points, TAG_POD, obj.model);
    // The count is one byte wide. It limits both the escape pods and the cargo pods that may be
    // created.
    obj.pod_count = static_cast<uint8_t>(od.escape_points.count & 0xff);

    obj.shield_max = od.shield_max;
    // Objects start whole: shield and hull begin at the maximum of their kind.
    obj.shield = obj.shield_max;
    obj.hull_max = od.hull_max;
    obj.hull = obj.hull_max;
    obj.gun_recharge = od.reload_time;
    obj.jump_countdown = 0;
    obj.landed = 0;
    obj.patrol_region_count = obj.patrol_region_index = obj.patrol_point_count = obj.patrol_point_index = 0;
    obj.patrol_regions.clear();
    obj.patrol_points.clear();
    obj.task_timer = 0;
    obj.damage_marks = nullptr;
    obj.damage_flags = 0;
    obj.invulnerable = 0;
    obj.neutral = 0;
    obj.cloak_shimmer = obj.cloak_detect_time = 0;
    obj.kind_flag = (od.type_code == 15 || od.type_code == 26) ? 1 : 0;
    obj.hold_engines = obj.hold_weapons = obj.hold_launches = obj.hold_cloak = 0;
    for (auto& s : obj.system_level) s = 100;
    obj.cloak_mode = 0;
    obj.dest_region_index = -1;
    obj.dock_target = nullptr;
    obj.dock_time = 0;
    obj.order_param = 0;
    // Clears six of the bits and leaves 0x01 and 0x10 as they were.
    obj.state_bits &= static_cast<uint8_t>(~(0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80));
    obj.script_flags = 0;
    obj.reach_id = -1;
    obj.trail_item = nullptr;
    obj.held_item = -1;
    // With -1 person_control plays "None" until a speed or posture call picks an animation.
    obj.person_anim = -1;
    obj.embedded_model = obj.weapon_model = nullptr;
    for (auto& b : obj.person_bytes) b = 0;
    obj.air = 60000;
    obj.air_draining = 0;

    // The file is opened just for kinds that have a preset name, so setting up other kinds reads
    // nothing.
    if (explosion_preset_name(od)) {
        explosion_preset_open();
        if (obj.model) explosion_preset_apply(obj.model, od);
    }
    // A fleet craft's weapon stations follow the turrets its kind now has.
    if (FleetCraftRecord* f = fleet_record(&obj)) fleet_craft_stations_bind(*f);
}

// ---- Creation ----

RegionObject* dynamic_create(RegionRecord* region, int type, int n, RegionObject* target, DynamicObject* launcher,
                             int kind, std::string_view name) {
    // Each creator relies on this check and uses object_data without testing it. Callers must
    // accept null in any case: it stands for a refused launch and also for a beam, which makes no
    // object.
    if (!region || !launcher || !launcher->object_data) return nullptr;
    DynamicObject& l = *launcher;
    switch (type) {
        case kCreateGunfire: return gunfire(region, n, target, l);
        case kCreateTurretAim:
        case kCreateTurretLead: return turret_fire(region, type, n, target, l);
        case kCreateMissile: return missile(region, n, target, l, kind);
        case kCreateFighter: return fighter(region, n, target, l);
        case kCreateEscapePod: return escape_pod(region, n, l);
        case kCreateAhead:
        case kCreateAstern:
        case kCreatePlusY:
        case kCreateMinusY: return beside(region, type, l, name);
        case kCreateCargo1:
        case kCreateCargo2: return cargo_pod(region, type, n, l);
        default: return nullptr;
    }
}
