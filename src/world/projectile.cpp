/*
 * Sets up shots from the object table and carries them through one motion step at a time.
 * projectile_init leaves velocity and tumble at zero, so a shot's flight comes from what is
 * written into it afterwards. projectile_move turns the shot first and then advances it along its
 * velocity; a tumble is built as a matrix by placement_axis_rotation and squared up by
 * matrix_orthonormalize. Lifetimes are set here but not counted down.
 */
#include "world/projectile.h"

#include <cmath>

#include "regions/region.h"
#include "core/game_exit.h"
#include "core/mathlib.h"
#include "world/model_group.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

constexpr double kAxisEpsilon = 1.0 / 2097152.0;  // 2^-21
constexpr double kGravity = 1219.2;               // units per second squared on a surface
constexpr int32_t kKindStill = 0x800;             // behaviour flag: the motion step leaves it

Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }

}  // namespace

void placement_axis_rotation(Placement& p, double x, double y, double z, Angle angle) {
    if (angle == 0 || (std::fabs(x) <= kAxisEpsilon && std::fabs(y) <= kAxisEpsilon && std::fabs(z) <= kAxisEpsilon)) {
        placement_identity(p);
        return;
    }
    int32_t ci, si;
    fixed_sincos(ci, si, angle);
    // Full scale, 1073741823 (2^30 - 1), becomes 1.0.
    const double c = ci / 1073741823.0;
    const double s = si / 1073741823.0;
    const double t = 1.0 - c;
    // Axis (0, 0, 1) and a quarter turn give c = 0, s = 1, t = 1 and the rows (0, -1, 0), (1, 0,
    // 0), (0, 0, 1): x turns into y. An axis longer than 1 would stretch the result.
    const double m[3][3] = {
        {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
        {t * x * z - s * y, t * y * z + s * x, t * z * z + c},
    };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) p.rot[r][k] = static_cast<float>(m[r][k]);
    p.dirty = 1;
}

void matrix_orthonormalize(Placement& p) {
    Vector3d c0, c1, c2, tmp;
    // Column 0 keeps its direction and the old column 1 is dropped. The columns are all read
    // before the first is written back.
    vec3d_normalise(c0, column(p, 0));
    vec3d_normalise(c1, vec3d_cross(tmp, column(p, 2), c0));
    vec3d_normalise(c2, vec3d_cross(tmp, c0, c1));
    placement_set_column(p, 0, c0.x, c0.y, c0.z);
    placement_set_column(p, 1, c1.x, c1.y, c1.z);
    placement_set_column(p, 2, c2.x, c2.y, c2.z);
    p.dirty = 0;
}

void projectile_move(RegionObject& shot, int32_t dt) {
    const ObjectData* d = shot.object_data_p;
    if ((shot.flags & kFlagShotHeld) || (d && (d->behaviour_flags & kKindStill))) return;
    if (shot.flags & kFlagFragment) {
        // Gravity enters before the move, so this step already flies with it: dt = 50 takes 60.96
        // off velocity.z.
        if (shot.region && shot.region->surface != 0) shot.velocity.z -= kGravity * dt * 0.001;
    } else if (shot.region) {
        shot.region->flags |= kRegionShots;
    }
    if (shot.tumble_rate == 0) {
        if (d) {
            // A spin is an angle per call, whatever dt is, in 1/65536 turns: 16384 << 16 is a
            // quarter turn.
            if (d->spin[0]) placement_rotate_x(shot.placement, static_cast<Angle>(d->spin[0]) << 16);
            if (d->spin[1]) placement_rotate_y(shot.placement, static_cast<Angle>(d->spin[1]) << 16);
            if (d->spin[2]) placement_rotate_z(shot.placement, static_cast<Angle>(d->spin[2]) << 16);
        }
    } else {
        Placement r;
        // The rate counts 1/65536 turns per second: 16384 over 500 ms gives 8192, an eighth of a
        // turn.
        const Angle angle = static_cast<Angle>(muldiv_saturate(shot.tumble_rate, dt, 1000)) << 16;
        placement_axis_rotation(r, shot.tumble_axis.x, shot.tumble_axis.y, shot.tumble_axis.z, angle);
        Placement& o = shot.placement;
        for (int c = 0; c < 3; ++c) {
            Vector3d turned;
            vec3d_mul_matrix(turned, column(o, c), r.rot);
            placement_set_column(o, c, turned.x, turned.y, turned.z);
        }
        // Each turn rounds the axes to float; without this they would slowly drift out of square.
        matrix_orthonormalize(o);
    }
    Vector3d step;
    const double f = dt * 0.001;
    vec3d_set(step, shot.velocity.x * f, shot.velocity.y * f, shot.velocity.z * f);
    shot.placement.position += step;
    shot.position = shot.placement.position;
    // The start of this step's path survives only in search_point, which shots_step fills before
    // the call.
    shot.prev_position = shot.placement.position;
}

void projectile_init(RegionObject& shot, RegionRecord* region, int kind, RegionObject* shooter) {
    if (kind < 0 || kind >= objects_kind_count())
        throw GameExit("Object kind " + std::to_string(kind) + " is not in the object table\n", 1);
    const ObjectData& d = object_data()[static_cast<size_t>(kind)];
    ModelGroup* record = group_find(object_kind_names()[static_cast<size_t>(kind)].model_file.c_str());
    if (shooter)
        shot.Construct(region, static_cast<int16_t>(kind), record, shooter->race, shooter->caste);
    else
        shot.Construct(region, static_cast<int16_t>(kind), record, region ? static_cast<uint8_t>(region->shot_race) : 0, 0);
    dynamic_model_create(&shot);
    shot.attached_item = nullptr;
    shot.home = shooter;
    shot.flags |= kFlagProjectile;
    // The shot points into the shared table, so a write through this pointer would change the kind
    // for every object using it.
    shot.object_data_p = const_cast<ObjectData*>(&d);
    shot.speed = static_cast<float>(d.cruise_speed);
    shot.lifetime = d.shot_lifetime;
    shot.waypoint_flag = 0;
    shot.payload = d.shot_damage;
    shot.thrust = static_cast<float>(d.min_speed * 0.001);
    if (shooter) shot.thrust += shooter->thrust;
    shot.hit_timer = 3000;
    // shots_step clears this once hit_timer runs below 0; home keeps naming the shooter.
    shot.last_hit_by = shot.home;
    vec3d_zero(shot.tumble_axis);
    shot.tumble_rate = 0;
    vec3d_zero(shot.velocity);
    shot.walk_speed = 0;
    shot.prev_position = shot.position;
    shot.search_point = shot.prev_position;
}
