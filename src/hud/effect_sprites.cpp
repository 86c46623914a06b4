// The effect sprites of the region scene.
#include "hud/effect_sprites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"
#include "hud/animate.h"
#include "hud/hud_host.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/info_services.h"
#include "world/model_group.h"
#include "world/navigation.h"
#include "world/objects.h"
#include "world/trail.h"
#include "core/random.h"

namespace d3d = plat::d3d;

namespace {

// Bit of a region item's type that marks it as a trail piece; trails_draw skips items without it.
constexpr uint32_t kTrailItemFlag = 0x100000;
// Remaining lifetime from which a trail shows at full strength; below it colour and alpha fade in
// proportion.
constexpr int32_t kTrailFullMs = 5000;
// This bit and the next are tested in the behaviour flags of an object's kind, while kHostRelative
// is tested in the flags of the single object.
constexpr int32_t kSpriteClass = 0x40000;
constexpr int32_t kElongatedClass = 0x400;
constexpr uint32_t kHostRelative = 0x20000;
constexpr float kMaxUv = 0.998f;
// The cap also keeps the fade in beams_draw in range: alpha drops by 4 per segment, so the 64th
// segment still has 255 - 252 = 3 and the subtraction never wraps.
constexpr int kBeamSegments = 64;
constexpr double kDefaultBeamLength = 10.0;

Vector3d add(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3d sub(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3d mul(const Vector3d& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
// A zero vector stays zero instead of dividing by zero, so a degenerate direction gives a quad
// without width rather than NaN corners.
Vector3d unit(const Vector3d& v) {
    const double l = vec3d_length(v);
    return l > 0.0 ? mul(v, 1.0 / l) : Vector3d{};
}
Vector3d cross(const Vector3d& a, const Vector3d& b) {
    Vector3d out;
    return vec3d_cross(out, a, b);
}

// Takes a world point to view space: relative to the eye, turned by the camera, then shifted by
// camera.position, which therefore acts as an offset along the view axes. Directions and side
// vectors must go through rotate instead, since they may not pick up either offset.
Vector3d to_view(const Placement& camera, const Vector3d& p) {
    Vector3d q;
    vec3d_mul_matrix(q, sub(p, EyePosition), camera.rot);
    return add(q, camera.position);
}
Vector3d rotate(const float m[3][3], const Vector3d& v) {
    Vector3d q;
    return vec3d_mul_matrix(q, v, m);
}

SpriteVertex vertex(const Vector3d& p, float u, float v, uint32_t colour = 0xFFFFFFFF) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), colour, u, v};
}

// The quad q1..q4 as (q1, q2, q3) and (q1, q3, q4), coordinates 0..u1 across and 0..v1 along.
void quad_draw(const Vector3d& q1, const Vector3d& q2, const Vector3d& q3, const Vector3d& q4,
               uint32_t colour = 0xFFFFFFFF, float u1 = kMaxUv, float v1 = kMaxUv) {
    // The corners must run around the outline, because both triangles share the diagonal q1 to q3;
    // swapping two neighbours would fold the quad over itself.
    const SpriteVertex a[3] = {vertex(q1, 0, 0, colour), vertex(q2, u1, 0, colour), vertex(q3, u1, v1, colour)};
    const SpriteVertex b[3] = {vertex(q1, 0, 0, colour), vertex(q3, u1, v1, colour), vertex(q4, 0, v1, colour)};
    sprite_triangle_draw(a);
    sprite_triangle_draw(b);
}

// Loads (through the named texture cache) and binds a sprite texture; a failed bind is tried once
// more. False when the picture is missing or cannot be bound.
bool sprite_texture_bind(const std::string& name) {
    if (name.empty()) return false;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The lower-case copy serves only this extension test, so ".BMP" counts too; the texture is
    // loaded under the name as given. Type 2 goes with .bmp files, type 1 with everything else.
    const int type = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".bmp") == 0 ? 2 : 1;
    Bitmap* b = texture_load(name.c_str(), type, 0x22B8);
    if (!b) return false;
    return surface_cache_bind(b, &FullAmbientMaterial) || surface_cache_bind(b, &FullAmbientMaterial);
}

// The objects of the region's object list.
template <typename F>
void each_object(RegionRecord& region, F f) {
    for (DynamicObject* o = region.objects; o; o = static_cast<DynamicObject*>(o->next)) f(*o);
}

}  // namespace

// Draws with whatever texture was bound last, so callers bind theirs first. Without a renderer or
// a device nothing is drawn.
void sprite_triangle_draw(const SpriteVertex v[3]) {
    GfxD3D* r = hud_renderer();
    if (!r) return;
    r->ApplyStates();
    if (r->pd3dDevice) r->pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfLVertex, v, 3, 0);
}

// Finds a kind's sprite texture through its model file and keeps the answer in the kind's record.
// It also fills the record's beam_length, so it has to run before beam_segment_length is asked
// about the same kind. An empty name means the kind has no sprite.
const std::string& sprite_texture_name(int kind) {
    static const std::string none;
    auto& data = object_data();
    auto& kinds = object_kind_names();
    if (kind < 0 || static_cast<size_t>(kind) >= data.size()) return none;
    ObjectData& record = data[static_cast<size_t>(kind)];
    if (record.sprite_texture_found) return record.sprite_texture;
    // Set before the lookup, so a kind whose model or tag is missing is not searched for again on
    // later frames.
    record.sprite_texture_found = true;
    if (static_cast<size_t>(kind) >= kinds.size() || kinds[static_cast<size_t>(kind)].model_file.empty())
        return record.sprite_texture;
    ModelGroup* g = group_find(kinds[static_cast<size_t>(kind)].model_file.c_str());
    if (!g || !g->model) return record.sprite_texture;
    record.beam_length = g->model->beamLength;
    // There is no early exit: when several single-frame tags carry a name, the last one wins.
    for (int i = 0; i < g->model->GetTagCount(); ++i) {
        const ModelTag* t = g->model->GetTag(i);
        if (t && t->type == TAG_SINGLEFRAME && t->AnimName()[0]) {
            std::string name = std::string(t->AnimName()) + ".tga";
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            record.sprite_texture = name;
        }
    }
    return record.sprite_texture;
}

// Reads what sprite_texture_name stored from the model; the default applies only to a kind without
// an entry.
float beam_segment_length(int kind) {
    const ObjectData* record = object_kind_entry(kind);
    return record ? record->beam_length : static_cast<float>(kDefaultBeamLength);
}

int hit_frame(int32_t remaining) {
    // The frames run forward as the time runs out: with half of kDamageMarkTime left this is 15 -
    // 8 = 7, and with 0 left it is 15. At exactly the full time it is -1, so the mark shows from
    // just below that. The product is taken in 64 bits so that a large time cannot overflow.
    const int frame = 15 - static_cast<int>(16LL * remaining / kDamageMarkTime);
    return frame >= 0 && frame <= 15 ? frame : -1;
}

uint32_t trail_colour(int32_t remaining, int colour_index) {
    // Above the trail's full time the alpha would overflow its byte.
    const int64_t r = std::clamp<int64_t>(remaining, 0, kTrailFullMs);
    const uint8_t* p = palette[colour_index & 0xFF];
    // Palette components are scaled by 4, so values up to 63 stay within a byte (63 gives 252).
    // With 2500 of 5000 left, a component of 63 becomes 126 and the alpha 127: the trail darkens
    // and turns transparent together.
    auto channel = [r](int component) { return static_cast<uint32_t>(r * (component * 4) / kTrailFullMs); };
    return static_cast<uint32_t>(r * 255 / kTrailFullMs) << 24 | channel(p[0]) << 16 | channel(p[1]) << 8 |
           channel(p[2]);
}

// Rounds the beam length up to whole segments of L * 128, at most kBeamSegments. With L = 10 a
// segment is 1280 long, so a length of 3000 takes 3 and exactly 2560 takes 2.
int beam_segment_count(double length, double L) {
    const double step = L * 128.0;
    // Written as negated comparisons so that NaN also gives 0 segments.
    if (!(length > 0.0) || !(step > 0.0)) return 0;
    int n = 1;
    while (n < kBeamSegments && n * step < length) ++n;
    return n;
}

void trails_draw(RegionRecord* region, const Placement& camera) {
    if (!region) return;
    bool bound = false;
    for (RegionItem* item = region->items; item; item = item->next) {
        if (!(item->type & kTrailItemFlag) || item->lifetime <= 0) continue;
        // The texture is bound at the first live trail, so a region without trails loads nothing;
        // if the bind fails, the whole pass ends.
        if (!bound && !(bound = sprite_texture_bind("trail.tga"))) return;
        const TrailMarker m = trail_marker_read(*item);
        const uint32_t c = trail_colour(item->lifetime, static_cast<int>(m.colour & 0xFF));
        const SpriteVertex v[3] = {vertex(to_view(camera, m.corners[1]), 0, kMaxUv, c),
                                   vertex(to_view(camera, m.corners[0]), 0, 0, c),
                                   vertex(to_view(camera, m.corners[2]), kMaxUv, 0, c)};
        sprite_triangle_draw(v);
    }
}

// Draws in two passes over the objects, first the beams of gun mounts and turrets, then the flares
// at the gun mounts' muzzles, so that the flare texture is bound once instead of alternating with
// the beam textures.
void beams_draw(RegionRecord* region, const Placement& camera) {
    if (!region) return;
    std::string bound;
    auto beam = [&](int weapon_kind, const Vector3d& start, const Vector3d& end) {
        const std::string& name = sprite_texture_name(weapon_kind);
        if (name.empty()) return;
        // Consecutive beams with the same texture share one bind.
        if (name != bound) {
            if (!sprite_texture_bind(name)) return;
            bound = name;
        }
        // Valid only after the sprite_texture_name call above, which loads the length from the
        // model.
        const double L = beam_segment_length(weapon_kind);
        Vector3d s = to_view(camera, start);
        const Vector3d d = sub(to_view(camera, end), s);
        // Each segment is L wide and 128 L long. The texture therefore repeats about 128 times
        // along it (127.744 = 128 x 0.998) and keeps its proportions.
        const Vector3d step = mul(unit(d), L * 128.0);
        const Vector3d half = mul(unit(cross(d, {0, 1, 0})), L * 0.5);
        const int n = beam_segment_count(vec3d_length(d), L);
        for (int j = 0; j < n; ++j) {
            // Only the top byte, the alpha, changes: 255 for the first segment, 251 for the
            // second, and so on, which makes the beam fade with distance from its start.
            const uint32_t colour = 0xFFFFFFFFu - static_cast<uint32_t>(j) * 0x04000000u;
            const Vector3d e = add(s, step);
            quad_draw(sub(s, half), add(s, half), add(e, half), sub(e, half), colour, kMaxUv, 127.744f);
            s = e;
        }
    };
    each_object(*region, [&](DynamicObject& o) {
        for (const GunMountRecord& g : o.gun_mounts)
            if (g.beam_time > 0) beam(g.weapon_kind, g.beam_start, g.beam_end);
        for (const TurretRecord& t : o.turrets)
            if (t.beam_time > 0) beam(t.weapon_kind, t.beam_start, t.beam_end);
    });
    bool flare = false;
    each_object(*region, [&](DynamicObject& o) {
        for (const GunMountRecord& g : o.gun_mounts) {
            if (g.beam_time <= 0) continue;
            // This return leaves the lambda for the current object only; the next object with a
            // live beam tries the bind again.
            if (!flare && !(flare = sprite_texture_bind("flare7.bmp"))) return;
            // The flare is a square facing the viewer, its half side 3% of the firing object's
            // radius: 6 for a radius of 200.
            const double s = 0.03 * o.radius;
            const Vector3d c = to_view(camera, g.beam_start);
            quad_draw(add(c, {-s, -s, 0}), add(c, {s, -s, 0}), add(c, {s, s, 0}), add(c, {-s, s, 0}));
        }
    });
}

// Sorts the damage marks of all objects by kind and animation frame before drawing, so each of the
// 64 possible textures is bound at most once per call, however many marks use it.
void hits_draw(RegionRecord* region, const Placement& camera) {
    if (!region) return;
    struct Hit {
        Vector3d centre, a1, a2;
    };
    std::vector<Hit> buckets[4][16];
    each_object(*region, [&](DynamicObject& o) {
        for (DamageMark* m = o.damage_marks; m; m = m->next) {
            const int frame = hit_frame(m->remaining);
            // The kind and frame index the buckets below, so anything outside 0..3 and 0..15 must
            // be dropped here.
            if (frame < 0 || m->kind < 0 || m->kind > 3) continue;
            Hit h;
            // Marks are stored in the object's own axes, so they are turned with the object and
            // then moved to its position; a mark thus stays on its spot of the hull as the object
            // rotates.
            h.centre = to_view(camera, add(o.position, rotate(o.placement.rot, m->position)));
            if (m->kind <= 1) {
                // Kinds 0 and 1 lie along the two stored side vectors and tilt with the hull.
                // These are directions, so they are rotated twice but never translated.
                h.a1 = rotate(camera.rot, rotate(o.placement.rot, m->side[0]));
                h.a2 = rotate(camera.rot, rotate(o.placement.rot, m->side[1]));
            } else {
                // Kinds 2 and 3 are set up directly in the view's X and Y axes, so they face the
                // viewer whatever the object's attitude.
                h.a1 = {0, m->size, 0};
                h.a2 = {m->size, 0, 0};
            }
            buckets[m->kind][frame].push_back(h);
        }
    });
    static const char* const kPrefixes[4] = {"shield1_", "shield2_", "impact1_", "impact2_"};
    for (int kind = 0; kind < 4; ++kind)
        for (int frame = 0; frame < 16; ++frame) {
            if (buckets[kind][frame].empty()) continue;
            char name[32];
            // Kind 2 at frame 7, for example, gives "impact1_07.tga".
            std::snprintf(name, sizeof name, "%s%02d.tga", kPrefixes[kind], frame);
            if (!sprite_texture_bind(name)) continue;
            // a1 and a2 are half diagonals, not half sides: the corners lie at the centre plus and
            // minus each, so a mark of size 10 is a diamond 20 across.
            for (const Hit& h : buckets[kind][frame])
                quad_draw(add(h.centre, h.a1), add(h.centre, h.a2), sub(h.centre, h.a1), sub(h.centre, h.a2));
        }
}

// Draws the transients whose kind has the sprite flag: elongated kinds as a strip from the current
// to the previous position, others as a diamond facing the viewer. The object's radius is the
// strip's half width or the diamond's half diagonal.
void laser_sprites_draw(RegionRecord* region, const Placement& camera) {
    if (!region) return;
    std::string bound;
    auto& data = object_data();
    for (RegionObject* o = region->transients; o; o = o->next) {
        if (o->kind < 0 || static_cast<size_t>(o->kind) >= data.size()) continue;
        const ObjectData& d = data[static_cast<size_t>(o->kind)];
        if (!(d.behaviour_flags & kSpriteClass)) continue;
        const std::string& name = sprite_texture_name(o->kind);
        if (name.empty()) continue;
        if (name != bound) {
            if (!sprite_texture_bind(name)) continue;
            bound = name;
        }
        const double r = o->radius;
        if (d.behaviour_flags & kElongatedClass) {
            Vector3d p = o->position, q = o->prev_position;
            // These positions are relative to the home object. Both ends get the home's current
            // position, so the strip shows the bolt's own movement and is not stretched by that of
            // its home.
            if ((o->flags & kHostRelative) && o->home) {
                p = add(p, o->home->position);
                q = add(q, o->home->position);
            }
            const Vector3d s = to_view(camera, p), e = to_view(camera, q);
            if (vec3d_length(sub(e, s)) == 0.0) continue;  // a bolt that has not moved shows nothing
            const Vector3d side = mul(unit(cross(sub(e, s), {0, 1, 0})), r);
            quad_draw(sub(s, side), add(s, side), add(e, side), sub(e, side));
        } else {
            const Vector3d c = to_view(camera, o->position);
            quad_draw(add(c, {r, 0, 0}), add(c, {0, r, 0}), sub(c, {r, 0, 0}), sub(c, {0, r, 0}));
        }
    }
}

namespace {

// Visits a node and its children with their rest transforms (the node's matrix and pivot, then
// its parent's, unless the node starts a chain of its own), then `outer`.
template <typename F>
void each_node_vertex(const zqModel& node, const Matrix4* parent, const Matrix4& outer, F f) {
    const Matrix4 local = node.userMatrix * node.PivotTM;
    const Matrix4 chain = parent && !(node.displayFlags & DISPLAY_NEW_CHAIN) ? local * *parent : local;
    if (const zqMesh* mesh = node.GetMesh()) {
        // The outer matrix is applied here and not put into the chain passed to the children, so
        // it affects each vertex exactly once at any depth. A node without a mesh still hands its
        // transform down.
        const Matrix4 m = chain * outer;
        for (int i = 0; i < mesh->positionCount; ++i) f(m.Transform(mesh->Position(i)));
    }
    for (int i = 0; i < node.GetChildCount(); ++i) each_node_vertex(*node.GetChild(i), &chain, outer, f);
}

// The locks whose beams the game log has named (level 2): per tug and towed object, the hull
// points named so far. A lock missing from its region's pass is forgotten, so a lock taken again
// is named again.
struct NamedLock {
    const RegionRecord* region;
    const DynamicObject* tug;
    const DynamicObject* towed;
    unsigned named;  // bit i: hull point i
    bool seen;
};

// The list lives across frames, which is what keeps a beam from being logged again on each draw.
std::vector<NamedLock>& named_locks() {
    static std::vector<NamedLock> locks;
    return locks;
}

// The named-lock record of tug and towed, made when the lock is new; marked as seen.
NamedLock& named_lock(const RegionRecord* region, const DynamicObject& tug, const DynamicObject& towed) {
    // The returned reference points into the vector, so it holds only until the next new lock is
    // inserted; the caller finishes with one tug before asking for another.
    std::vector<NamedLock>& locks = named_locks();
    auto it = std::find_if(locks.begin(), locks.end(),
                           [&](const NamedLock& l) { return l.tug == &tug && l.towed == &towed; });
    if (it == locks.end()) it = locks.insert(locks.end(), NamedLock{region, &tug, &towed, 0u, false});
    it->seen = true;
    return *it;
}

// Names hull point i of the lock once: the towed object and the point in its own game axes.
void beam_name_once(NamedLock& lock, int i, const Vector3d& p) {
    if (lock.named & (1u << i)) return;
    lock.named |= 1u << i;
    const std::string tug_name = object_name_long(lock.tug);
    game_log_printf("tractor beam: %s tows %s, hull point %d at %.2f %.2f %.2f\n", tug_name.c_str(),
                    object_name_long(lock.towed), i, p.x, p.y, p.z);
}

}  // namespace

// Finds the hull vertices furthest along each axis, in the order +x, -x, +y, -y, +z, -z, and
// stores them in the model group, where all objects sharing it see them. Without a matrix, a group
// already computed is left alone; with one, the points are computed anew and overwrite the stored
// ones.
void object_extremes_compute(RegionObject& object, const zqModel* model, const Matrix4* matrix) {
    ModelGroup* shape = object.model_group;
    if (!shape || !model) return;
    if (!matrix && shape->extremes_computed) return;
    Vector3d points[6];
    bool first = true;
    each_node_vertex(*model, nullptr, matrix ? *matrix : Matrix4(), [&](const Vector3& v) {
        // A model vertex (1, 2, 3) becomes (3, -1, 2).
        const Vector3d p{v.z, -v.x, v.y};  // game axes
        if (first) {
            // Seeding all six slots from a real vertex, not from zero, keeps the result right for
            // a model that lies wholly on one side of its origin.
            for (Vector3d& q : points) q = p;
            first = false;
            return;
        }
        // Each slot keeps the first vertex that holds its extreme.
        if (p.x > points[0].x) points[0] = p;
        if (p.x < points[1].x) points[1] = p;
        if (p.y > points[2].y) points[2] = p;
        if (p.y < points[3].y) points[3] = p;
        if (p.z > points[4].z) points[4] = p;
        if (p.z < points[5].z) points[5] = p;
    });
    std::copy(points, points + 6, shape->extremes);
    shape->extremes_computed = true;
}

// Draws flickering beams from each tug to the hull of the object it tows, and at log level 2 names
// each hull point once per lock. The records are marked unseen first, marked seen as locks are
// met, and the rest are swept at the end.
void tractor_beams_draw(RegionRecord* region, const Placement& camera) {
    if (!region) return;
    const bool naming = game_log_level() >= 2;
    std::vector<NamedLock>& locks = named_locks();
    for (NamedLock& l : locks)
        if (l.region == region) l.seen = false;
    bool bound = false;
    each_object(*region, [&](DynamicObject& t) {
        DynamicObject* x = t.tow_target ? t.tow_target->as_dynamic() : nullptr;
        // Both sides must agree on the tow; a tug whose target is not held by it draws nothing.
        if (!x || x->towed_by != &t) return;
        // Done before the returns below, so a lock that still holds is kept even when its texture
        // or shape is missing.
        NamedLock* lock = naming ? &named_lock(region, t, *x) : nullptr;
        if (!bound && !(bound = sprite_texture_bind("flare_blue_contrail.tga"))) return;
        ModelGroup* shape = x->model_group;
        if (!shape) return;
        // Computed on first use and without a matrix, so the points are in the model's rest pose
        // and are reused on later frames.
        if (!shape->extremes_computed) object_extremes_compute(*x, shape->model ? shape->model : x->model, nullptr);
        if (!shape->extremes_computed) return;
        // The beams end on the towed object's hull: its six extreme points.
        for (const Vector3d& p : shape->extremes) {
            // Each beam is left out at random about half the time, so on average three of the six
            // show per frame. A point left out now is named in the log when it is first drawn.
            if (kvl::rand() & 1) continue;
            if (lock) beam_name_once(*lock, static_cast<int>(&p - shape->extremes), p);
            // The extreme is in the towed object's own axes, so it is turned and moved with that
            // object before going to view space.
            const Vector3d a = to_view(camera, add(x->placement.position, rotate(x->placement.rot, p)));
            const Vector3d b = to_view(camera, t.position);
            const Vector3d d = sub(b, a);
            const Vector3d side = std::fabs(d.y) < std::fabs(d.x) ? cross(d, {1, 0, 0}) : cross(d, {0, 1, 0});
            // The half width follows the towed object's size: a radius of 200 gives 5 on each side
            // of the centre line.
            const Vector3d w = mul(unit(side), 0.025 * x->radius);
            quad_draw(sub(a, w), add(a, w), add(b, w), sub(b, w));
        }
    });
    // Only this region's records are swept, since other regions' locks were not visited. With
    // naming off none are marked seen, so they all go, and turning the log level up again names
    // the beams afresh.
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [&](const NamedLock& l) { return l.region == region && !l.seen; }),
                locks.end());
}
