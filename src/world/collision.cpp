/*
 * Finds and answers the contacts of one region's dynamic objects, projectiles and beams.
 * region_collisions gathers the candidates, can narrow the pairs with a grid, then takes each
 * candidate through pair tests, obstacle avoidance, projectiles and its own beams. collision_test
 * compares swept spheres and, for large targets, goes on to the triangles of the model. The
 * contact is left in contact_point and contact_normal, which the response functions read, so a
 * response must run before the next test. Responses exchange momentum, deal damage and end weapons
 * and shots.
 */
#include "world/collision.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/steer_math.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/world_events.h"

using namespace steermath;

// World position of the latest contact. A test that ends in a miss may have overwritten it too, so
// it counts only straight after a test that returned true.
Vector3d contact_point;
// Normal of the same contact, but in the graphics axes (x, z, -y) and not in the world axes of
// contact_point.
Vector3 contact_normal;
// collision_test fills this and the two values below while pairs are tested, and obstacle_avoid
// reads it once they are done.
DynamicObject* avoid_obstacle = nullptr;
float avoid_range = 1.0f, avoid_clearance = 1.0f;
// Set by each ground_height_below call: the object whose model was met, or null when the terrain
// height was returned.
RegionObject* deck_hit = nullptr;
Vector3d ground_normal{0, 0, 1};
// On: the pass compares only pairs that share a grid cell. Off: it tries each candidate against
// all others. Both ways visit partners in list order.
bool CollisionBroadPhase = true;
uint8_t DisableCollisionDetect = 0;

namespace {

constexpr uint32_t kCandidate = 0x01;  // state bit: collision candidate in this pass

const ObjectData* kind_of(const RegionObject* o) { return object_kind_data(o); }
// An object without kind data counts as having no behaviour flags, so the flag tests below are
// false for it.
int32_t behaviour(const RegionObject* o) {
    const ObjectData* d = kind_of(o);
    return d ? d->behaviour_flags : 0;
}
bool guided(const RegionObject* o) { return (behaviour(o) & 0x4000) != 0; }
bool weapon_kind(const RegionObject* o) {
    const ObjectData* d = kind_of(o);
    return d && d->IsWeapon();
}
// Needs type code 10, and a dynamic object counts only while it has no turrets. Against a dynamic
// object, collision_test gives it 50 units more reach and is content with the spheres.
bool mine_like(const RegionObject* o) {
    if (!o || !(o->flags & (kFlagDynamic | kFlagProjectile)) || object_type_code(o) != 10) return false;
    const DynamicObject* d = o->as_dynamic();
    return !d || d->turrets.empty();
}
bool on_surface(const RegionObject* o) { return o && o->region && o->region->surface != 0; }
bool walking(const DynamicObject* o) {
    return o->manoeuvre == kManWalkAhead || o->manoeuvre == kManWalkRevBack || o->manoeuvre == kManWalkRevLeft ||
           o->manoeuvre == kManWalkRevRight;
}

// A sweep over the frame: objects from the start of the frame to their committed end; shots from
// where the frame began to where they are now.
Vector3d sweep_start(const RegionObject* o) { return o->search_point; }
// Despite its name, prev_position is the end of a dynamic object's sweep here; search_point is the
// start for dynamic objects and projectiles alike.
Vector3d sweep_end(const RegionObject* o) { return o->is_dynamic() ? o->prev_position : o->position; }

// World and model axes.
Vector3d to_object(const Placement& p, const Vector3d& world_offset) {
    Vector3d out;
    return vec3d_mul_matrix_t(out, world_offset, p.rot);
}
Vector3d to_world(const Placement& p, const Vector3d& object_vec) {
    Vector3d out;
    return vec3d_mul_matrix(out, object_vec, p.rot);
}
// The axes are only renamed, with no change of scale: object (1, 2, 3) is model (2, 3, 1), and
// model_to_object turns that back into (1, 2, 3).
Vector3d object_to_model(const Vector3d& v) { return {v.y, v.z, v.x}; }
Vector3d model_to_object(const Vector3d& v) { return {v.z, v.x, v.y}; }
Vector3 graphics_axes(const Vector3d& w) {
    return Vector3(static_cast<float>(w.x), static_cast<float>(w.z), static_cast<float>(-w.y));
}
Vector3d cross(const Vector3d& a, const Vector3d& b) {
    Vector3d out;
    return vec3d_cross(out, a, b);
}
Vector3d vec(const Vector3& v) { return {v.x, v.y, v.z}; }

// A point through a row-vector matrix (x, y, z, 1) x m.
Vector3d transform(const Matrix4& m, const Vector3d& p) {
    // The fourth component of the result is not computed, so this holds only for matrices without
    // a perspective part.
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// Six-bit outcode of p against a box: 1/2/4 below x/y/z, 0x10/0x20/0x40 above.
int outcode(const Vector3d& p, const Vector3& mn, const Vector3& mx) {
    int c = 0;
    if (p.x < mn.x) c |= 1;
    if (p.y < mn.y) c |= 2;
    if (p.z < mn.z) c |= 4;
    if (p.x > mx.x) c |= 0x10;
    if (p.y > mx.y) c |= 0x20;
    if (p.z > mx.z) c |= 0x40;
    return c;
}

// Corner k of triangle i of a mesh: the built index list and vertices when built, else the
// record's triangles and positions.
bool triangle_corners(const zqMesh& m, int i, Vector3d out[3], int& first_index) {
    // Each index is checked before use. A bad one returns false, and the caller then skips that
    // triangle and not the whole mesh. first_index is three times the triangle number in both
    // forms: triangle 2 gives 6.
    if (m.built()) {
        const size_t base = static_cast<size_t>(i) * 3;
        if (base + 2 >= m.indices.size()) return false;
        for (int k = 0; k < 3; ++k) {
            const uint16_t idx = m.indices[base + static_cast<size_t>(k)];
            if (idx >= m.vertices.size()) return false;
            const MeshVertex& v = m.vertices[idx];
            out[k] = {v.x, v.y, v.z};
        }
        first_index = static_cast<int>(base);
        return true;
    }
    if (static_cast<size_t>(i) >= m.triangles.size()) return false;
    for (int k = 0; k < 3; ++k) {
        const uint16_t p = m.triangles[static_cast<size_t>(i)].p[k];
        if (p >= m.positionCount) return false;
        out[k] = vec(m.Position(p));
    }
    first_index = i * 3;
    return true;
}
int triangle_count(const zqMesh& m) {
    return m.built() ? static_cast<int>(m.indices.size() / 3) : static_cast<int>(m.triangles.size());
}

}  // namespace

// ---- Geometry ----

bool model_segment_test(zqModel* node, SegmentHit& hit, const Vector3d& a0, const Vector3d& b0) {
    // The segment goes down the tree: each node takes it into its own space and hands the result
    // to its children. The fraction along the segment survives these transforms, so hit.t values
    // from different nodes can be compared, and one hit record keeps the nearest face of the whole
    // model.
    if (!node) return false;
    Matrix4 inverse;
    inverse.Invert(node->PivotTM);
    const Vector3d a = transform(inverse, a0), b = transform(inverse, b0);
    bool any = false;
    // Two ends that share an outcode bit lie beyond the same side of the box, so the segment
    // cannot touch it. Without a shared bit it may still miss. The children are tested either way,
    // since this box does not decide for them.
    if (!(outcode(a, node->boxMin, node->boxMax) & outcode(b, node->boxMin, node->boxMax))) {
        const zqMesh* mesh = node->GetMesh();
        const int n = mesh ? triangle_count(*mesh) : 0;
        // A mesh flagged with packed positions of the old kind (bit 0 here) is kept only as
        // degenerate triangles at the origin, which can never be hit.
        if (mesh && n > 2 && !(mesh->flags & 1) &&
            !(outcode(a, mesh->boxMin, mesh->boxMax) & outcode(b, mesh->boxMin, mesh->boxMax))) {
            const Vector3d w = minus(b, a);
            for (int i = 0; i < n; ++i) {
                Vector3d p[3];
                int first = 0;
                if (!triangle_corners(*mesh, i, p, first)) continue;
                const Vector3d e0 = minus(p[1], p[0]), e1 = minus(p[2], p[1]), e2 = minus(p[0], p[2]);
                const Vector3d nrm = cross(e0, e1);
                const double k = vec3d_dot(w, nrm);
                if (!(k < 0)) continue;  // faces away, or lies along the segment
                // Fraction at which the segment meets the plane of the face. With a at z = 10, w =
                // (0, 0, -20) and a face in the plane z = 0 with normal (0, 0, 1), k is -20 and s
                // is -10 / -20 = 0.5. The length of the normal cancels out, so it need not be a
                // unit vector.
                const double s = vec3d_dot(nrm, minus(p[0], a)) / k;
                // A positive hit.t is the nearest hit so far, and farther faces are dropped. s has
                // no upper limit here, so a face beyond the segment's end can be reported; a
                // caller that needs the limit must compare hit.t with 1.
                if (s < 0 || (hit.t > 0 && s > hit.t)) continue;
                const Vector3d q = plus(a, scaled(w, s));
                // q lies in the plane of the face. It is inside the triangle when it is on the
                // inner side of all three edges, which shows as cross products that do not point
                // against the normal.
                if (vec3d_dot(nrm, cross(e0, minus(q, p[0]))) < 0) continue;
                if (vec3d_dot(nrm, cross(e1, minus(q, p[1]))) < 0) continue;
                if (vec3d_dot(nrm, cross(e2, minus(q, p[2]))) < 0) continue;
                hit.t = s;
                hit.normal = nrm;
                hit.first_index = first;
                hit.node = node;
                any = true;
            }
        }
    }
    for (int c = 0; c < node->GetChildCount(); ++c)
        if (model_segment_test(node->GetChild(c), hit, a, b)) any = true;
    return any;
}

namespace {

// True when the segment start .. end passes within reach of centre; entry is then the first point
// of the segment that far from it (the start when it starts nearer).
bool sphere_entry(const Vector3d& start, const Vector3d& end, const Vector3d& centre, double reach, Vector3d& entry) {
    // Finds the closest point of the segment to the centre, then steps back to where the distance
    // equals reach. From (0, 0, 0) to (100, 0, 0) with centre (60, 30, 0) and reach 50, t is 0.6
    // and back is sqrt((2500 - 900) / 10000) = 0.4, so entry is at 0.2, the point (20, 0, 0). A
    // segment of zero length is treated as its start point.
    const Vector3d w = minus(end, start);
    const Vector3d rel = minus(centre, start);
    const double ww = vec3d_dot(w, w);
    const double t = ww > 0 ? std::clamp(vec3d_dot(rel, w) / ww, 0.0, 1.0) : 0.0;
    const Vector3d closest = plus(start, scaled(w, t));
    if (!vec3d_near(closest, centre, static_cast<float>(reach))) return false;
    const double off2 = vec3d_dot(minus(closest, centre), minus(closest, centre));
    const double back = ww > 0 ? std::sqrt(std::max(0.0, reach * reach - off2) / ww) : 0.0;
    entry = plus(start, scaled(w, std::max(0.0, t - back)));
    return true;
}

// The world segment from .. to, lengthened by `extend` at both ends, against the target's model
// at target_position. A hit sets contact_point and contact_normal.
bool model_crossed(RegionObject* target, const Vector3d& target_position, const Vector3d& from, const Vector3d& to,
                   double extend) {
    // The segment is taken relative to target_position, but the contact is rebuilt around the
    // target's own position, or prev_position for a projectile.
    const Placement& p = target->placement;
    Vector3d a = object_to_model(to_object(p, minus(from, target_position)));
    Vector3d b = object_to_model(to_object(p, minus(to, target_position)));
    const Vector3d along = unit(minus(b, a));
    // The segment has no thickness, so lengthening it by the probe's radius lets the probe touch a
    // face that its centre has not reached. hit.t then runs over the longer segment: 100 units
    // with an extend of 20 become 140.
    a = minus(a, scaled(along, extend));
    b = plus(b, scaled(along, extend));
    SegmentHit hit;
    if (!model_segment_test(target->model, hit, a, b) || hit.t > 1.0) return false;
    if (game_log()) hit.node->highlight = 25;
    const Vector3d at = plus(a, scaled(minus(b, a), hit.t));
    const Vector3d base = target->is_projectile() ? target->prev_position : target->position;
    contact_point = plus(base, to_world(p, model_to_object(at)));
    contact_normal = graphics_axes(unit(to_world(p, model_to_object(hit.normal))));
    return true;
}

}  // namespace

bool object_segment_test(RegionObject* target, RegionObject* probe, const Vector3d& target_position, bool force) {
    // True here accepts the sphere contact that is already known. The model is asked only for a
    // target of radius 80 or more that is at least four times the probe: for a target of 400, a
    // probe of 100 goes on to the triangles and one of 101 does not. force lifts these limits, but
    // not the need for a model.
    if (!force && (probe->radius * 4 > target->radius || target->radius < 80)) return true;
    if (!target->model) return true;  // nothing finer than the sphere to test against
    return model_crossed(target, target_position, sweep_start(probe), sweep_end(probe), probe->radius);
}

bool own_hull_crossed(RegionObject* ship, const Vector3d& start, const Vector3d& end) {
    // The extend is 0 because a lengthened segment would begin behind the start and could enter a
    // face that the beam itself never meets.
    if (ship->model) return model_crossed(ship, ship->position, start, end, 0.0);
    // Without a model the hull is the ship's sphere, and a beam from inside it never enters it.
    const Vector3d rel = minus(ship->position, start);
    if (vec3d_dot(rel, rel) <= static_cast<double>(ship->radius) * ship->radius) return false;
    if (!sphere_entry(start, end, ship->position, ship->radius, contact_point)) return false;
    contact_normal = graphics_axes(unit(minus(contact_point, ship->position)));
    return true;
}

bool collision_test(RegionObject* a, RegionObject* b, int mode) {
    // Mode 1 stops at the swept spheres, mode 2 goes on to the model, and mode 0 stops at the
    // spheres with three times the reach.
    float r = a->radius + b->radius;
    bool sphere_only = false;
    if ((mine_like(a) && b->is_dynamic()) || (mine_like(b) && a->is_dynamic())) {
        r += 50.0f;
        sphere_only = true;
    }
    if (mode == 0) r *= 3;
    const Vector3d as = sweep_start(a), ae = sweep_end(a), bs = sweep_start(b), be = sweep_end(b);

    // Obstacles ahead on a planet surface (the acceptance bound of 1.0 admits none).
    DynamicObject* da = a->as_dynamic();
    DynamicObject* db = b->as_dynamic();
    if (on_surface(a) && da && db && vec3d_near(ae, be, 4 * r) && !guided(a) && b->attached_item &&
        (b->attached_item->flags & 0x20) && a->position.z - b->position.z < r) {
        const double dx = b->position.x - a->position.x, dy = b->position.y - a->position.y;
        const Vector3d fwd = column(a->placement, 0);
        const double flat = dx * dx + dy * dy;
        const int32_t d = int_from(dx * fwd.x + dy * fwd.y);
        double bound = flat > 0 ? 0.95 - double(r) * r / flat : 0.25;
        if (bound < 0.25) bound = 0.25;
        if (d >= 1 && d > bound) {
            const double k = double(r) * r + flat;
            if (k <= avoid_clearance) {
                avoid_obstacle = db;
                avoid_clearance = static_cast<float>(k);
                avoid_range = static_cast<float>(d);
            }
        }
    }

    // Swept boxes, widened by r, must overlap on every axis.
    const double a_lo[3] = {std::min(as.x, ae.x), std::min(as.y, ae.y), std::min(as.z, ae.z)};
    const double a_hi[3] = {std::max(as.x, ae.x), std::max(as.y, ae.y), std::max(as.z, ae.z)};
    const double b_lo[3] = {std::min(bs.x, be.x), std::min(bs.y, be.y), std::min(bs.z, be.z)};
    const double b_hi[3] = {std::max(bs.x, be.x), std::max(bs.y, be.y), std::max(bs.z, be.z)};
    for (int i = 0; i < 3; ++i)
        if (b_hi[i] < a_lo[i] - r || b_lo[i] > a_hi[i] + r) return false;

    // When b is dynamic the sphere test is stricter than the box test: two radii of 100 must come
    // within 133.2 and not 200. The boxes above were compared with the full reach.
    if (db) r *= 0.666f;
    const Vector3d d0 = minus(as, bs);
    // d0 is a's place relative to b at the start, and v is how that changes over the sweep; a
    // positive vd means they are closing. The offset is taken at the closest approach, at the
    // latest at the end of the sweep. For a going from (0, 0, 0) to (100, 0, 0) past b at rest at
    // (80, 6, 0), vd is 8000, the fraction 0.8 and the offset (0, -6, 0).
    const Vector3d v = minus(minus(ae, be), d0);
    Vector3d offset = d0;
    const double vd = -vec3d_dot(v, d0);
    if (!is_zero(v) && vd > 0) offset = plus(d0, scaled(v, std::min(1.0, vd / vec3d_dot(v, v))));
    if (!vec3d_near(offset, {}, r)) return false;
    // b's centre at the closest approach, seen with a held at the start of its sweep: (0, 6, 0) in
    // the example above. model_crossed replaces it when a triangle is hit.
    contact_point = minus(as, offset);
    contact_normal = graphics_axes(unit(minus(contact_point, as)));
    if (mode != 2 || sphere_only) return true;
    RegionObject* target = a;
    RegionObject* probe = b;
    // Between two dynamic objects the larger one supplies the model and the smaller one the swept
    // line. A projectile passed as b is never the target, whatever its size.
    if (da && db && b->radius > a->radius) std::swap(target, probe);
    return object_segment_test(target, probe, target->position, false);
}

void impulse_exchange(ImpulseBodies& b) {
    // Mass comes from size alone, by cube or, with square_law, by square. Sizes 10 and 20 give
    // 64000 and 512000, a ratio of 1 to 8; under the square law it is 1600 to 6400, or 1 to 4.
    const double s1 = b.size[0], s2 = b.size[1];
    const double m1 = b.square_law ? (4 * s1) * (4 * s1) : (4 * s1) * (4 * s1) * (4 * s1);
    const double m2 = b.square_law ? (4 * s2) * (4 * s2) : (4 * s2) * (4 * s2) * (4 * s2);
    Vector3d n = minus(b.position[1], b.position[0]);
    // The line between the two positions is the direction of impact. Positions less than 10 units
    // apart give no useful direction, so random ones are drawn until one is long enough.
    while (vec3d_near(n, {}, 10.0f)) {
        n.z = kvl::rand() / 8;
        n.y = kvl::rand() / 8;
        n.x = kvl::rand() / 8;
    }
    const double total = m1 + m2;
    if (!(total > 0)) return;  // massless bodies: nothing to exchange
    Placement frame;
    matrix_from_direction(frame, n);
    Vector3d local[2];
    // In this frame x runs along the line of impact. Only the x parts are exchanged below; the
    // sideways motion of both bodies stays as it was, apart from the speed cap at the end.
    for (int i = 0; i < 2; ++i) local[i] = to_object(frame, b.velocity[i]);
    double u1 = local[0].x, u2 = local[1].x;
    if (std::fabs(u2 - u1) < 1000.0) {
        // A slow touch still parts the two: they are given a closing speed of the size sum each.
        u1 = s1 + s2;
        u2 = -(s1 + s2);
    }
    // Total momentum is kept, and the relative speed is reversed and scaled by the restitution.
    // With equal masses, u1 = 1000, u2 = -1000 and a restitution of 0.5, vcm is 0 and the new
    // speeds are -500 and 500.
    const double impulse = -b.restitution * (u2 - u1);
    const double vcm = (u1 * m1 + u2 * m2) / total;
    const double j = impulse / total;
    local[0].x = vcm - m2 * j;
    local[1].x = vcm + m1 * j;
    for (int i = 0; i < 2; ++i) {
        Vector3d v = to_world(frame, local[i]);
        // max_thrust of the kind serves as the speed cap after an impact. An object without kind
        // data gets a cap of 0 and so comes to rest.
        const ObjectData* d = kind_of(b.object[i]);
        const float top = d ? static_cast<float>(d->max_thrust) : 0.0f;
        if (b.object[i] && !vec3d_near(v, {}, top)) v = scaled(unit(v), top);
        // The record receives the result for both bodies. A set keep flag only stops it from being
        // written to the object itself.
        b.velocity[i] = v;
        if (!b.keep[i] && b.object[i]) b.object[i]->velocity = v;
    }
}

// ---- Responses ----

void impact_tumble(DynamicObject* o, float other_radius, const Vector3d& rel) {
    if (o->radius > 1000.0f || !(behaviour(o) & 0x8) || o->landed) return;
    // The cross product is 0 for a push straight through the centre and 1 for a push at right
    // angles to the arm, so off-centre hits spin the object most. At right angles, a radius of 100
    // against one of 50 gives 4096 * 100 / 50 = 8192. The clamp of 0x40000 is reached at a ratio
    // of 64.
    const Vector3d a = cross(unit(minus(contact_point, o->position)), unit(rel));
    const int32_t rate = muldiv_saturate(int_from(vec3d_length(a) * 4096), int_from(other_radius), int_from(o->radius));
    o->tumble_rate = std::clamp(rate, -0x40000, 0x40000);
    o->tumble_axis = unit(a);
    if (o->autopilot == kAutoRollAlign || o->autopilot == kAutoPitchAlign || o->autopilot == kAutoYawAlign)
        o->autopilot = kAutoFollow;
}

namespace {

// True for craft tied by home, tow, wing or leader in either direction, or following the same
// leader. ship_collision lets such a pair bounce off each other but deals them no damage.
bool linked(const DynamicObject* a, const DynamicObject* b) {
    auto one_way = [](const DynamicObject* x, const DynamicObject* y) {
        return x->home == y || x->tow_target == y || x->wing_target == y || x->leader == y;
    };
    return one_way(a, b) || one_way(b, a) || (a->leader && a->leader == b->leader);
}

int32_t collision_damage(int32_t s, float radius) {
    // About one point for each ten radii of speed, so a larger craft suffers less. Radius 50 and
    // speed 2000 give (2000 + 499) / 501 = 4, and speed 1 gives 0. The 1 added to the divisor
    // keeps a radius of 0 from dividing by zero, and 64 bits keep the sum from overflowing.
    const int32_t r10 = int_from(radius * 10.0);
    return static_cast<int32_t>((static_cast<int64_t>(s) + r10 - 1) / (static_cast<int64_t>(r10) + 1));
}

}  // namespace

void ship_collision(DynamicObject* a, DynamicObject* b, bool with_damage, bool keep_a, bool keep_b) {
    // These marks make pair_excluded refuse the pair while they stand. The pass meets a pair once
    // from each side, so without them one touch could be answered twice.
    a->last_hit_by = b;
    b->last_hit_by = a;
    a->hit_timer = b->hit_timer = 2000;
    ImpulseBodies bodies;
    // b enters the exchange at the contact point and not at its own centre, so the line of impact
    // runs from the contact to the centre of a.
    bodies.position[0] = contact_point;
    bodies.velocity[0] = b->velocity;
    bodies.object[0] = b;
    bodies.size[0] = b->radius;
    bodies.position[1] = a->position;
    bodies.velocity[1] = a->velocity;
    bodies.object[1] = a;
    bodies.size[1] = a->radius;
    bodies.square_law = on_surface(a);
    bodies.keep[0] = keep_b;
    bodies.keep[1] = keep_a;
    impulse_exchange(bodies);
    a->cloak_fire_check();
    b->cloak_fire_check();
    int32_t s = 0;
    if (with_damage) {
        // impulse_exchange has already written the new velocities, so tumble and damage follow the
        // speed at which the two part. Moving this block above the exchange would change the
        // damage. Only a craft whose shield is 0 is made to tumble.
        if (a->shield == 0) impact_tumble(a, b->radius, minus(a->velocity, b->velocity));
        if (b->shield == 0) impact_tumble(b, a->radius, minus(b->velocity, a->velocity));
        s = int_from(vec3d_length(minus(a->velocity, b->velocity)));
        if (s != 0 && !linked(a, b)) {
            dynamic_hit(a, collision_damage(s, a->radius), b, "ship/ship", 1);
            dynamic_hit(b, collision_damage(s, b->radius), a, "ship/ship", 1);
        } else {
            s = 0;
        }
        if (PlayerCraft && (PlayerCraft == a || PlayerCraft == b))
            world_effect_play(PlayerCraft->IsAlterEgoSlot() ? "FALL.WAV" : "HIT_SHIELD3.WAV", nullptr, PlayerCraft,
                              0.0f, 1.0f);
    }
    if (game_log())
        game_log_printf("%s:%s and %s collided (dmg:%d)\n", a->region && a->region->name ? a->region->name : "",
                        object_name_long(a), object_name_long(b), s);
}

void shot_impact(DynamicObject* o, RegionObject* w) {
    o->last_hit_by = w;
    o->hit_timer = 2000;
    ImpulseBodies bodies;
    bodies.position[0] = contact_point;
    bodies.velocity[0] = w->velocity;
    bodies.object[0] = w;
    // The weapon's size in the exchange, and so its mass, grows with its payload: with a payload
    // of 500 it counts with its own radius, with 1000 as twice that.
    bodies.size[0] = static_cast<float>(w->payload * w->radius * 0.002);
    bodies.position[1] = o->position;
    bodies.velocity[1] = o->velocity;
    bodies.object[1] = o;
    bodies.size[1] = o->radius;
    bodies.square_law = on_surface(o);
    impulse_exchange(bodies);
    if (o->shield) {
        if (o == PlayerCraft) world_effect_play("HIT_SHIELD3.WAV", nullptr, o, 0.0f, 1.0f);
    } else {
        impact_tumble(o, w->radius, minus(o->velocity, w->velocity));
    }
}

void weapon_impact(DynamicObject* w, RegionObject* t) {
    // Ends weapon w at the contact point and names its home as the culprit. t may be null, as when
    // w is itself shot down or meets another weapon: then no target is hit and w alone is removed.
    world_missile_forget(w);
    w->placement.position = contact_point;
    if (DynamicObject* d = t ? t->as_dynamic() : nullptr) dynamic_hit(d, w->payload, w->home, "weapon", 0);
    else if (t) object_hit(t, w->payload, w->home, "weapon", 0);
    w->velocity = {};
    w->thrust = 0;
    w->position = contact_point;
    const ObjectData* d = kind_of(w);
    if (d && d->SizeClass() != 0) dynamic_destroy(w, nullptr, 1);
    else dynamic_vanish(w);
}

void fragment_hit(DynamicObject* o, RegionObject* p) {
    p->lifetime = kLifetimeExpired;
    // A manned station's shot says so before its hit line: the automatic turrets' beams hit
    // under the same culprit's name.
    if (const auto* shot = dynamic_cast<const Projectile*>(p); shot && shot->station > 0)
        game_log_printf("station %d turret hit %s\n", shot->station, object_name_long(o));
    dynamic_hit(o, p->payload, p->home, "fragment", 0);
    // The sweep now begins and ends at the contact, but the payload stays. A later candidate that
    // reaches this point can therefore still be hit by the same projectile in this pass.
    p->position = contact_point;
    p->search_point = contact_point;
}

void platform_land(DynamicObject* o, RegionObject* f) {
    // A craft that already rests on a structure changes to f only when a probe along its own up
    // axis meets f's model, which ground_height_below reports through deck_hit. A craft resting on
    // nothing lands at once.
    if (o->surface_structure) {
        ground_height_below(o->region, o->position, column(o->placement, 2), f);
        if (deck_hit != f) return;
    }
    o->surface_structure = f;
    o->landed = 1;
}

float ground_height_below(RegionRecord*, const Vector3d& point, const Vector3d& direction, RegionObject* object) {
    // On a hit the result is the world height of the met face, and deck_hit and ground_normal
    // describe it. Otherwise deck_hit stays null, ground_normal keeps its earlier value and the
    // terrain height at the point is returned.
    deck_hit = nullptr;
    if (object && object->model) {
        const Placement& p = object->placement;
        const Vector3d a = object_to_model(to_object(p, minus(point, object->position)));
        const Vector3d b = plus(a, object_to_model(to_object(p, direction)));
        SegmentHit hit;
        if (model_segment_test(object->model, hit, a, b)) {
            deck_hit = object;
            ground_normal = unit(to_world(p, model_to_object(hit.normal)));
            const Vector3d at = plus(a, scaled(minus(b, a), hit.t));
            return static_cast<float>(object->position.z + to_world(p, model_to_object(at)).z);
        }
    }
    return ground_height(point.x, point.y);
}

zqModel* object_segment_node(RegionObject* object, const Vector3d& from, const Vector3d& along) {
    // along is an offset from the start and not an end point. contact_point and contact_normal are
    // left alone. hit.t is not limited, so the node may lie somewhat beyond the end of the
    // segment.
    if (!object || !object->model) return nullptr;
    const Placement& p = object->placement;
    const Vector3d a = object_to_model(to_object(p, minus(from, object->position)));
    const Vector3d b = plus(a, object_to_model(to_object(p, along)));
    SegmentHit hit;
    return model_segment_test(object->model, hit, a, b) ? hit.node : nullptr;
}

bool intercept_point(Vector3d* aim, float* time, const Vector3d& target_pos, const Vector3d& target_vel,
                     const Vector3d& shooter, float speed) {
    // Exact for a target that crosses at right angles to the line of sight. At distance 300, with
    // a shot speed of 500 and a target speed of 300, the root is 400 and t is 0.75: the target
    // moves 225 and the shot flies 375, which is 500 * 0.75. A target as fast as the shot or
    // faster returns false and leaves both outputs untouched.
    const double e = static_cast<double>(speed) * speed - vec3d_dot(target_vel, target_vel);
    if (e <= 0.0) return false;
    const double t = distance(target_pos, shooter) / std::sqrt(e);
    if (time) *time = static_cast<float>(t);
    if (aim) *aim = plus(target_pos, scaled(target_vel, t));
    return true;
}

void vector_scale_float(Vector3d& v, float f) { v = scaled(v, f); }

// ---- The pass ----

namespace {

// Both ends must name each other; a one-sided tow entry does not exempt the pair from collisions.
bool tows(const DynamicObject* a, const DynamicObject* b) {
    return a->tow_target == b && b->towed_by == a;
}

// Pairs whose touch gets no answer: one already marked as the other's last hitter, a craft on the
// collide manoeuvre with its order target, a guided weapon with its home, and a tow with its load.
// The order target rule leaves out guided weapons, so that they can still strike what they were
// sent at.
bool pair_excluded(const DynamicObject* a, const DynamicObject* b) {
    if (a->last_hit_by == b || b->last_hit_by == a) return true;
    const bool ga = guided(a), gb = guided(b);
    if (!ga && a->order_target == b && a->manoeuvre == kManCollide) return true;
    if (!gb && b->order_target == a && b->manoeuvre == kManCollide) return true;
    if ((ga && a->home == b) || (gb && b->home == a)) return true;
    if (tows(a, b) || tows(b, a)) return true;
    return false;
}

// e adds 1 when a is guided and 2 when b is, so two guided weapons arrive as 3 in the default
// case. For two unguided objects the order matters: landing is tried first, then walkers turn
// round, and only what is left becomes an impact.
void pair_respond(DynamicObject* a, DynamicObject* b, int e) {
    switch (e) {
    case 0: {
        if ((behaviour(a) & 0x10000) && (on_surface(a) || b->IsAlterEgoSlot())) {
            platform_land(b, a);
        } else if ((behaviour(b) & 0x10000) && (on_surface(b) || a->IsAlterEgoSlot())) {
            platform_land(a, b);
        } else if (walking(a) || walking(b)) {
            if (walking(a)) a->walk_reverse();
            if (walking(b)) b->walk_reverse();
        } else {
            const bool wa = weapon_kind(a), wb = weapon_kind(b);
            if (!wa && !wb) {
                ship_collision(a, b, true, false, false);
            } else if (wa && wb) {
                ship_collision(a, b, false, false, false);
                ship_collision(a, b, false, false, true);
            } else if (wa) {
                // A weapon kind that is not guided bounces off an ordinary craft without damage.
                // The keep flag is set for the craft, so only the weapon's velocity changes.
                ship_collision(a, b, false, false, true);
            } else {
                ship_collision(a, b, false, true, false);
            }
        }
        break;
    }
    case 1:
        // shot_impact must come first: it takes the weapon's velocity into the exchange, and
        // weapon_impact then sets that velocity to zero.
        shot_impact(b, a);
        weapon_impact(a, b);
        break;
    case 2:
        shot_impact(a, b);
        weapon_impact(b, a);
        break;
    default:
        // Weapons with the same home and the same type code pass through each other; otherwise
        // both end, and neither is given a target.
        if (a->home != b->home || object_type_code(a) != object_type_code(b)) {
            weapon_impact(a, nullptr);
            weapon_impact(b, nullptr);
        }
        break;
    }
}

void pair_step(DynamicObject* a, DynamicObject* b) {
    if (pair_excluded(a, b)) return;
    const int e = (guided(a) ? 1 : 0) + (guided(b) ? 2 : 0);
    // Two guided weapons can meet only when at least one of them has type code 10.
    if (e == 3 && object_type_code(a) != 10 && object_type_code(b) != 10) return;
    if (a->attached_item && b->attached_item && (a->attached_item->flags & 0x20) && (b->attached_item->flags & 0x20))
        return;
    // As soon as one side is guided, the spheres decide; two unguided objects go on to the model
    // test.
    if (!collision_test(a, b, e ? 1 : 2)) return;
    // A craft standing on a structure touches it all the time. Without this line that contact
    // would be answered as a landing or an impact again and again.
    if (a->surface_structure == b || b->surface_structure == a) return;
    pair_respond(a, b, e);
}

// The nearest obstacle ahead steers the object around it.
void obstacle_avoid(DynamicObject* a) {
    DynamicObject* o = avoid_obstacle;
    if (!o) return;
    Vector3d d = minus(o->position, a->position);
    d.z = 0;
    const Vector3d fwd = column(a->placement, 0);
    // Chooses the shorter way round. Heading along +x with the obstacle at a flat offset of (10,
    // 1, 0), the cross product has z = 1, so side points up and cross(d, side) is (1, -10, 0): the
    // break point lies one radius from the obstacle's centre towards -y, away from the side it
    // leans to.
    const Vector3d side = cross(fwd, d).z >= 0 ? Vector3d{0, 0, 1} : Vector3d{0, 0, -1};
    a->break_point = plus(o->position, scaled(unit(cross(d, side)), o->radius));
    a->break_point.z = a->position.z;
    const Vector3d to = minus(o->position, a->position);
    // The autopilot changes only when the way to the break point leads less directly at the
    // obstacle than the present heading does.
    if (vec3d_dot(to, unit(minus(a->break_point, a->position))) < vec3d_dot(to, fwd)) a->autopilot = kAutoAvoidCollision;
}

// True when fire of the shooter passes object a: the shooter's own missiles, and for a
// computer-flown shooter the craft it counts as friends (a wing attacking one target would
// otherwise shoot down its own leader). The player's fire hits whatever else it meets.
bool fire_passes(const DynamicObject* shooter, const DynamicObject* a) {
    // Fire without a known shooter passes nobody. The shooter itself is not exempt here, so
    // callers must deal with that case themselves.
    if (!shooter || a == shooter) return false;
    if (a->home == shooter && guided(a)) return true;
    // The player's craft is never passed: a craft that fires on it means to hit it, whatever
    // the relations say.
    return shooter != PlayerCraft && a != PlayerCraft && shooter->is_live() && shooter->is_friendly(a);
}

// A shot against object a: see fire_passes; the fragments of a blast hit whatever they meet.
bool friendly_line_of_fire(const DynamicObject* a, const RegionObject* p) {
    if (p->flags & kFlagFragment) return false;
    return fire_passes(p->home ? p->home->as_dynamic() : nullptr, a);
}

// Quick rejection of a projectile by the swept boxes (the first test collision_test makes).
bool sweeps_apart(const RegionObject* a, const RegionObject* p) {
    // The extra 50 matches the mine reach in collision_test. A smaller margin here would throw out
    // pairs which that test would accept.
    const double r = a->radius + p->radius + (mine_like(p) ? 50.0 : 0.0);
    const Vector3d as = sweep_start(a), ae = sweep_end(a), ps = sweep_start(p), pe = sweep_end(p);
    return std::max(ps.x, pe.x) < std::min(as.x, ae.x) - r || std::min(ps.x, pe.x) > std::max(as.x, ae.x) + r ||
           std::max(ps.y, pe.y) < std::min(as.y, ae.y) - r || std::min(ps.y, pe.y) > std::max(as.y, ae.y) + r ||
           std::max(ps.z, pe.z) < std::min(as.z, ae.z) - r || std::min(ps.z, pe.z) > std::max(as.z, ae.z) + r;
}

// One projectile against candidate a; true when it hit (its sweep then shrinks to the contact).
bool projectile_step(DynamicObject* a, RegionObject* p) {
    // Cheap refusals come first, before the boxes and the full contact test. A projectile without
    // payload hits nothing, and none hits its own home.
    if (!p->payload || (behaviour(p) & 0x800) || p->home == a) return false;
    if ((p->flags & kFlagFragment) && object_type_code(a) == 4) return false;
    if (friendly_line_of_fire(a, p)) return false;
    if (sweeps_apart(a, p)) return false;
    const bool ga = guided(a);
    if (!collision_test(a, p, ga ? 1 : 2)) return false;
    // The mark, the impact and fragment_hit all read the contact that collision_test has just
    // left. A step added between them must not run another contact test.
    a->damage_mark_add(contact_point, vec(contact_normal));
    if (walking(a)) a->walk_reverse();
    if (ga) weapon_impact(a, nullptr);
    else shot_impact(a, p);
    a->jink();
    fragment_hit(a, p);
    return true;
}

bool takes_projectiles(const DynamicObject* a) { return !guided(a) || object_type_code(a) == 10; }

// The nearest object (to the beam's start) that a beam from start to end meets; self is among
// the candidates when given, met only where the beam crosses its hull.
RegionObject* beam_trace(DynamicObject* objects, DynamicObject* shooter, bool include_self, const Vector3d& start,
                         const Vector3d& end, Vector3d& point, Vector3& normal) {
    // The beam poses as a projectile, so that sweep_start and sweep_end return its two ends. With
    // a radius of 20, both limits in object_segment_test fall at a target radius of 80: smaller
    // objects are judged by their sphere alone.
    Projectile probe;
    probe.flags = kFlagProjectile;
    probe.radius = 20.0f;
    probe.search_point = probe.prev_position = start;
    probe.position = end;
    double best = std::ldexp(1.0, 60);
    RegionObject* found = nullptr;
    for (DynamicObject* o = objects; o; o = static_cast<DynamicObject*>(o->next)) {
        if (!o->is_live() || (o == shooter && !include_self)) continue;
        if (fire_passes(shooter, o)) continue;
        // Nearest means the distance from the start to the object's centre, not to the contact.
        // Objects no closer than the best so far are skipped before the costly tests.
        const Vector3d rel = minus(o->position, start);
        const double d2 = vec3d_dot(rel, rel);
        if (d2 >= best) continue;
        if (o == shooter) {
            // A turret's beam starts at its mount on the hull: only a face it enters stops it.
            if (!own_hull_crossed(o, start, end)) continue;
        } else {
            // The beam must pass within the object's sphere before its model is asked; the
            // contact is where it enters the sphere, unless the model finds a face.
            if (!sphere_entry(start, end, o->position, static_cast<double>(o->radius) + probe.radius, contact_point))
                continue;
            contact_normal = graphics_axes(unit(minus(contact_point, o->position)));
            if (!object_segment_test(o, &probe, o->position, false)) continue;
        }
        best = d2;
        found = o;
        // Copied out only for an accepted object, because a later candidate that fails its test
        // can still overwrite the shared contact.
        point = contact_point;
        normal = contact_normal;
    }
    return found;
}

int32_t beam_damage(int weapon_kind) {
    const int32_t dps = weapon_kind >= 0 && weapon_kind < objects_kind_count()
                            ? object_data()[static_cast<size_t>(weapon_kind)].shot_damage
                            : 0;
    // The frame's share of the damage per second, plus 1 so that a weak beam still counts in a
    // short frame: 20 ms at 100 give 2 + 1 = 3. An unknown weapon kind yields 1.
    return muldiv_saturate(Clock.frame_time, dps, 1000) + 1;
}

// A beam of weapon kind `kind` from a that met another object: its end moves to the contact, the
// object takes the frame's share of the beam's damage, and a hit mark every 50 ms.
template <typename Mount>
void beam_strikes(DynamicObject* a, Mount& m, RegionObject* hit, const Vector3d& point, const Vector3& normal,
                  const char* what) {
    if (!hit || !hit->is_dynamic()) return;
    m.beam_end = point;
    dynamic_hit(hit->as_dynamic(), beam_damage(m.weapon_kind), a, what, 0);
    // Damage falls in each frame, but a mark is added only when the timer is back at 0, so a
    // steady beam does not leave one per frame.
    if (m.timer == 0) {
        m.timer = 50;
        hit->as_dynamic()->damage_mark_add(point, vec(normal));
    }
}

void beams_step(DynamicObject* a, DynamicObject* objects) {
    for (GunMountRecord& g : a->gun_mounts) {
        if (g.beam_time <= 0) continue;
        Vector3d point;
        Vector3 normal;
        RegionObject* hit = beam_trace(objects, a, false, g.beam_start, g.beam_end, point, normal);
        beam_strikes(a, g, hit, point, normal, "beam");
    }
    for (TurretRecord& t : a->turrets) {
        if (t.beam_time <= 0) continue;
        Vector3d point;
        Vector3 normal;
        // Unlike a gun mount's beam, a turret's beam can meet its own craft. It is then cut off,
        // and the turret reloads and loses its target; the craft takes no damage, because
        // beam_strikes is skipped.
        RegionObject* hit = beam_trace(objects, a, true, t.beam_start, t.beam_end, point, normal);
        if (hit == a) {
            t.beam_time = 0;
            const int k = t.weapon_kind;
            t.reload = k >= 0 && k < objects_kind_count() ? object_data()[static_cast<size_t>(k)].reload_time : 0;
            t.target = nullptr;
            t.ready_count = 300;
            continue;
        }
        beam_strikes(a, t, hit, point, normal, "turret beam");
    }
}

bool is_candidate(const DynamicObject* o) {
    if (o->life_state == kLifeHeld || o->manoeuvre == kManBeamUp || o->manoeuvre == kManBeamDown) return false;
    if (o->anomaly && !o->towed_by) return false;  // in hyperspace
    if ((behaviour(o) & 0x800) || o->order == kOrderOtsTargetLock) return false;
    // A guided weapon must be live to take part, while other objects stay solid even when they are
    // not.
    return o->is_live() || !guided(o);
}

// Candidates and projectiles whose widened sweep boxes overlap: per candidate its partners of
// either kind, in list order. The boxes go into a grid of cells as large as the largest box, so
// each box meets at most eight cells and only boxes sharing a cell are compared. Margins cover
// the 4 R reach of the obstacle search and the mine reach. Sweeps stay as they are through the
// pass except a projectile's that hit something: those are tested against every later candidate.
struct BroadPhase {
    std::vector<std::vector<int>> partners, shot_partners;
    std::vector<char> shot_dirty;
    std::vector<int> dirty;  // indices of projectiles that hit, ascending
    struct Box {
        double lo[3], hi[3];
        int index;  // candidates from 0, projectiles from -1 down
    };
    // Kept from pass to pass so that their storage is reused.
    std::vector<Box> boxes;
    std::vector<std::pair<uint64_t, uint32_t>> entries;

    void build(const std::vector<DynamicObject*>& c, const std::vector<RegionObject*>& shots) {
        const size_t n = c.size();
        for (auto* lists : {&partners, &shot_partners}) {
            lists->resize(n);
            for (auto& p : *lists) p.clear();
        }
        shot_dirty.assign(shots.size(), 0);
        dirty.clear();
        boxes.clear();
        double cell = 1.0;
        auto add = [this, &cell](const RegionObject* o, int index) {
            const Vector3d s = sweep_start(o), e = sweep_end(o);
            // Wide enough for the largest reach tested: radii of 10 and 20 add 140 + 180 = 320,
            // which equals four times the mine reach of 10 + 20 + 50. A longer reach in
            // collision_test needs a larger margin here.
            const double m = 4.0 * o->radius + 100.0;
            Box b{{std::min(s.x, e.x) - m, std::min(s.y, e.y) - m, std::min(s.z, e.z) - m},
                  {std::max(s.x, e.x) + m, std::max(s.y, e.y) + m, std::max(s.z, e.z) + m},
                  index};
            for (int k = 0; k < 3; ++k) cell = std::max(cell, b.hi[k] - b.lo[k]);
            boxes.push_back(b);
        };
        for (size_t i = 0; i < n; ++i) add(c[i], static_cast<int>(i));
        for (size_t j = 0; j < shots.size(); ++j) add(shots[j], -1 - static_cast<int>(j));
        // (cell key, box) for every cell a box meets, grouped by key.
        auto key_of = [cell](double v) { return static_cast<int64_t>(std::floor(v / cell)); };
        entries.clear();
        for (size_t b = 0; b < boxes.size(); ++b) {
            const Box& x = boxes[b];
            int64_t lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = key_of(x.lo[k]);
                hi[k] = key_of(x.hi[k]);
            }
            for (int64_t i = lo[0]; i <= hi[0]; ++i)
                for (int64_t j = lo[1]; j <= hi[1]; ++j)
                    for (int64_t k = lo[2]; k <= hi[2]; ++k) {
                        // Each axis keeps 21 bits, so cells far apart can share a key. That costs
                        // only an extra comparison, because the overlap test decides. Negative
                        // cells wrap as well: -1 becomes 0x1FFFFF.
                        const uint64_t key = (static_cast<uint64_t>(i) & 0x1FFFFF) << 42 |
                                             (static_cast<uint64_t>(j) & 0x1FFFFF) << 21 |
                                             (static_cast<uint64_t>(k) & 0x1FFFFF);
                        entries.emplace_back(key, static_cast<uint32_t>(b));
                    }
        }
        // Sorting puts equal keys next to each other, and each run of equal keys is one cell's
        // contents for the loop below.
        std::sort(entries.begin(), entries.end());
        auto overlap = [](const Box& x, const Box& y) {
            for (int k = 0; k < 3; ++k)
                if (x.hi[k] < y.lo[k] || y.hi[k] < x.lo[k]) return false;
            return true;
        };
        for (size_t g = 0; g < entries.size();) {
            size_t end = g;
            while (end < entries.size() && entries[end].first == entries[g].first) ++end;
            for (size_t i = g; i < end; ++i)
                for (size_t j = i + 1; j < end; ++j) {
                    const Box& x = boxes[entries[i].second];
                    const Box& y = boxes[entries[j].second];
                    if ((x.index < 0 && y.index < 0) || !overlap(x, y)) continue;
                    if (x.index >= 0 && y.index >= 0) {
                        // Entered on both sides, since the pass reads only the list of the
                        // candidate it is handling.
                        partners[static_cast<size_t>(x.index)].push_back(y.index);
                        partners[static_cast<size_t>(y.index)].push_back(x.index);
                    } else if (x.index >= 0) {
                        // Undoes the coding of projectile numbers: projectile 2 is stored as -3,
                        // and -1 - (-3) gives 2 again.
                        shot_partners[static_cast<size_t>(x.index)].push_back(-1 - y.index);
                    } else {
                        shot_partners[static_cast<size_t>(y.index)].push_back(-1 - x.index);
                    }
                }
            g = end;
        }
        for (auto* lists : {&partners, &shot_partners})
            for (auto& p : *lists) {
                // Two boxes that share several cells are found once in each, so duplicates must
                // go. The ascending order also keeps the list order of the plain loops and is
                // required by set_union later.
                std::sort(p.begin(), p.end());
                p.erase(std::unique(p.begin(), p.end()), p.end());
            }
    }
    void mark(int shot) {
        if (shot_dirty[static_cast<size_t>(shot)]) return;
        shot_dirty[static_cast<size_t>(shot)] = 1;
        // Inserted at its sorted place because set_union needs ascending input. shot_dirty keeps a
        // projectile that hits again from being entered twice.
        dirty.insert(std::upper_bound(dirty.begin(), dirty.end(), shot), shot);
    }
};

}  // namespace

void region_collisions(DynamicObject* objects, RegionObject* transients) {
    // The static lists keep their storage between passes, so this function must not be entered
    // again while it runs. They hold plain pointers, so no listed object may be freed before the
    // pass ends.
    static std::vector<DynamicObject*> candidates;
    static std::vector<RegionObject*> shots;
    candidates.clear();
    shots.clear();
    for (DynamicObject* o = objects; o; o = static_cast<DynamicObject*>(o->next)) {
        o->state_bits = static_cast<uint8_t>(o->state_bits & ~kCandidate);
        if (is_candidate(o)) {
            o->state_bits |= kCandidate;
            candidates.push_back(o);
        }
    }
    for (RegionObject* p = transients; p; p = p->next) shots.push_back(p);
    static BroadPhase broad;  // the pass runs for one region at a time
    if (CollisionBroadPhase) broad.build(candidates, shots);
    static std::vector<int> order;
    for (size_t i = 0; i < candidates.size(); ++i) {
        DynamicObject* a = candidates[i];
        if (a->manoeuvre != kManWalkPause && a->manoeuvre != kManWalkTurnRight && a->manoeuvre != kManWalkTurnLeft) {
            avoid_obstacle = nullptr;
            avoid_range = avoid_clearance = 1.0f;
            // Avoidance lasts for one pass only: it is dropped here and has to be found again by
            // the pair tests below.
            if (a->autopilot == kAutoAvoidCollision) a->autopilot = kAutoFollow;
        }
        if (CollisionBroadPhase) {
            for (int j : broad.partners[i]) pair_step(a, candidates[static_cast<size_t>(j)]);
        } else {
            for (size_t j = 0; j < candidates.size(); ++j)
                if (j != i) pair_step(a, candidates[j]);
        }
        // Runs after the pair tests, when the nearest obstacle among them is known.
        obstacle_avoid(a);
        if (takes_projectiles(a)) {
            if (CollisionBroadPhase) {
                const std::vector<int>& near = broad.shot_partners[i];
                order.clear();
                // Both inputs are sorted, so each projectile appears once and in list order. The
                // result is a copy, which lets mark change the dirty list while the loop below is
                // still running.
                std::set_union(near.begin(), near.end(), broad.dirty.begin(), broad.dirty.end(), std::back_inserter(order));
                for (int j : order)
                    if (projectile_step(a, shots[static_cast<size_t>(j)])) broad.mark(j);
            } else {
                for (RegionObject* p : shots) projectile_step(a, p);
            }
        }
        // Beams are traced against the whole object list, so they can also meet live objects that
        // are not candidates.
        beams_step(a, objects);
    }
}
