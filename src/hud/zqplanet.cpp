/*
 * Builds a single textured sphere with a ring and draws it for whichever planet is in view,
 * changing its picture and ring size as needed. planet_init makes the ring picture and the mesh;
 * planet_draw then loads a new image when the body differs from the last one, reshapes the ring if
 * its zones differ, and hands the faces to mesh_draw. The mesh is shaped in double form with world
 * axes and drawn in float form with permuted axes, so changes to its points are made between
 * mesh_to_double and mesh_to_float. Because mesh, picture and ring size are shared, the remembered
 * body and ring values must match what the mesh holds.
 */
#include "hud/zqplanet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/random.h"
#include "core/view_state.h"
#include "world/dynamic.h"
#include "world/model_group.h"

namespace d3d = plat::d3d;

ModelGroup* planet_mesh = nullptr;
// Also held in slot 1 of the mesh. planet_free releases the two together, so no slot is left
// pointing at a freed picture.
Bitmap* ring_texture = nullptr;
// Red, green, blue, scaled so that the strongest channel is 255. They describe the image last
// accepted by planet_image_prepare.
int planet_average_rgb[3] = {0, 0, 0};
// The surface region whose image was last asked for. Comparing against it keeps planet_draw from
// loading the picture again each frame.
RegionRecord* planet_current_region = nullptr;

namespace {

// Slot 1 holds the ring picture and slots 2 to 9 the eight surface tiles. A face's texture number
// is its slot plus one.
constexpr int kSlots = 10;
constexpr int kRingFirst = kPlanetSpherePoints;
constexpr int kRingCount = 48;
// kPaged marks faces that take their picture from a slot, and kTranslucent separates the ring's
// pass from the sphere's. kOpen and kClosed are set by face_normals.
constexpr uint32_t kLit = 2, kPaged = 4, kTranslucent = 8, kOpen = 0x100, kClosed = 0x400;

// Inner and outer ring edge in percent of the planet's radius, as last written into the mesh.
int g_ring_inner = 120, g_ring_outer = 180, g_ring_radius = 0;
int g_image_loads = 0;
// The body without a surface region whose own picture was last asked for (none after a surface's
// image is loaded and after planet_current_clear).
const StaticStructure* g_current_body = nullptr;

// Takes an angle of 65536 steps to the turn. The shift drops higher bits, so larger values wrap
// round.
void sincos16(int32_t& c, int32_t& s, uint32_t angle16) { fixed_sincos(c, s, static_cast<Angle>(angle16 << 16)); }

float bits_float(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Reads either form, but the float form has its axes permuted, so results from the two forms must
// not be mixed.
Vector3d point_of(const ModelGroup& g, int i) {
    if (g.vertices.flags & MeshVertexArray::kFloatForm) {
        const MeshVertexFloat& v = g.vertices.floats[static_cast<size_t>(i)];
        return {v.x, v.y, v.z};
    }
    const MeshVertexDouble& v = g.vertices.doubles[static_cast<size_t>(i)];
    return {v.x, v.y, v.z};
}

// The normal is stored as the bit patterns of three floats in integer fields; FaceRun turns them
// back with bits_float.
void set_normal(MeshVertexDouble& v, double x, double y, double z) {
    v.v[0] = float_bits(static_cast<float>(x));
    v.v[1] = float_bits(static_cast<float>(y));
    v.v[2] = float_bits(static_cast<float>(z));
}

Bitmap* ring_build() {
    Bitmap* b = bitmap_create(128, 128, "RING", kBitmapOpaque, 0);
    int prev = 0, target = kvl::rand() % 32;
    for (int i = 0; i < 128; ++i) {
        // Within a band of eight rows the shade goes at most 7/16 of the way to the target, then
        // the next band starts at the target itself. From 0 towards 16 the rows are 0 to 7,
        // followed by a jump to 16, which gives the ring visible edges. With the 16 added, the
        // stored bytes lie between 16 and 47.
        const int value = prev + muldiv_saturate(i % 8, target - prev, 16);
        std::memset(b->rows[static_cast<size_t>(i)], value + 16, 128);
        if (i % 8 == 7) {
            prev = target;
            target = kvl::rand() % 32;
        }
    }
    return b;
}

GroupFace triangle(int a, int b, int c, const int16_t (&t)[3][2], uint32_t flags) {
    GroupFace f;
    f.flags = flags;
    // The first corner is repeated at the end, which face_normals recognises as a closed outline.
    f.points = {static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c), static_cast<int16_t>(a)};
    f.texels = {{t[0][0], t[0][1]}, {t[1][0], t[1][1]}, {t[2][0], t[2][1]}, {t[0][0], t[0][1]}};
    return f;
}

void sphere_build(ModelGroup& g, int32_t R, std::vector<int16_t>& u_of) {
    auto& pts = g.vertices.doubles;
    u_of.assign(kPlanetSpherePoints, 0);
    // A pole is four points in one place that differ only in their texture column, so that each
    // triangle of the cap has its own. Divisor 3 spreads them over 0 to 1023, divisor 4 gives 0,
    // 256, 512 and 768.
    auto cap = [&](int first, double z, int divisor) {
        for (int j = 0; j < 4; ++j) {
            MeshVertexDouble& p = pts[static_cast<size_t>(first + j)];
            p.x = p.y = 0;
            p.z = z;
            u_of[static_cast<size_t>(first + j)] = static_cast<int16_t>(std::min(muldiv_saturate(1024, j, divisor), 1023));
        }
    };
    cap(0, R, 3);
    int ring_start[21] = {0};
    int cursor = 4, n = 1;
    for (int k = 1; k <= 19; ++k) {
        // The rings have 5, 9 and so on up to 41 points at the tenth, then fall back to 5. With
        // the four north pole points this makes 423, the index at which the south cap starts.
        n += k <= 10 ? 4 : -4;
        int32_t c = 0, s = 0;
        // The angle starts a quarter turn on, at the north pole, and advances by about a twentieth
        // of a half turn. The cosine is negative over this range, so the radius is too, and
        // longitude 0 lies on the negative x side.
        sincos16(c, s, 0x4000u + static_cast<uint32_t>(k) * 0x666u);
        const int32_t radius = fixed_mul(c, R), z = fixed_mul(s, R);
        ring_start[k] = cursor;
        for (int j = 0; j < n; ++j) {
            int32_t lc = 0, ls = 0;
            // Dividing by n - 1 makes the last point fall on or very near the first. That
            // duplicate closes the sphere while carrying texture column 1023 instead of 0.
            sincos16(lc, ls, static_cast<uint32_t>(j) * static_cast<uint32_t>(65536 / (n - 1)));
            MeshVertexDouble& p = pts[static_cast<size_t>(cursor)];
            p.x = fixed_mul(lc, radius);
            p.y = fixed_mul(ls, radius);
            p.z = z;
            u_of[static_cast<size_t>(cursor)] = static_cast<int16_t>(std::min(muldiv_saturate(1024, j, n - 1), 1023));
            ++cursor;
        }
    }
    ring_start[20] = cursor;  // 423: the south cap
    cap(cursor, -R, 4);
    for (int b = 0; b < 20; ++b) {
        // A band's triangles equal the segments of its two rings together: band 1 joins 4 segments
        // to 8 and has 12.
        const int count = b <= 9 ? 4 + 8 * b : 4 + 8 * (19 - b);
        // Twenty bands share 512 rows, so bands 9 and 10 meet at exactly 256. No triangle
        // therefore crosses from the upper row of tiles to the lower.
        const int16_t vu = static_cast<int16_t>(std::min(512 * b / 20, 512));
        const int16_t vl = static_cast<int16_t>(std::min(512 * (b + 1) / 20, 512));
        int U = ring_start[b], L = ring_start[b + 1];
        const int quarter = std::max(1, count / 4);
        bool lower = b <= 9;
        for (int t = 0; t < count; ++t) {
            // The alternation restarts in each quarter with the kind that has its edge on the
            // longer ring. Band 1 goes lower, upper, lower per quarter, using two lower segments
            // and one upper. Without the restart the kinds would come out equal in number and the
            // rings would not end together.
            if (b >= 1 && b <= 18 && t % quarter == 0) lower = b <= 9;
            const bool lower_kind = b == 0 ? true : b == 19 ? false : lower;
            // A lower kind has two corners on the lower ring, the other kind two on the upper
            // ring. The ring that supplied the edge is the one whose index advances.
            const int third = lower_kind ? L + 1 : U + 1;
            const int16_t tex[3][2] = {{u_of[static_cast<size_t>(U)], vu},
                                       {u_of[static_cast<size_t>(L)], vl},
                                       {u_of[static_cast<size_t>(third)], lower_kind ? vl : vu}};
            GroupFace f = triangle(U, L, third, tex, kLit | kPaged);
            f.colour = 40;
            g.faces.push_back(std::move(f));
            if (lower_kind) ++L;
            else ++U;
            // At a pole both indices advance, because each cap triangle uses a pole point of its
            // own.
            if (b == 0) ++U;
            if (b == 19) ++L;
            if (b >= 1 && b <= 18) lower = !lower;
        }
    }
    game_log_printf("Planet points %d:(%d)\n", cursor + 1, kPlanetSpherePoints);
}

void pages_assign(ModelGroup& g) {
    for (size_t i = 0; i < kPlanetSphereTriangles && i < g.faces.size(); ++i) {
        GroupFace& f = g.faces[i];
        int maxu = 0, maxv = 0, minu = 1 << 30, minv = 1 << 30;
        for (const auto& t : f.texels) {
            maxu = std::max<int>(maxu, t[0]);
            maxv = std::max<int>(maxv, t[1]);
            minu = std::min<int>(minu, t[0]);
            minv = std::min<int>(minv, t[1]);
        }
        // The comparisons are strict so that a face ending exactly on a tile's right edge, such as
        // 256, stays in that tile.
        const int c = maxu > 768 ? 3 : maxu > 512 ? 2 : maxu > 256 ? 1 : 0;
        const int r = maxv > 256 ? 1 : 0;
        // A face reaching into the tile on its left cannot be drawn from one picture. It is logged
        // and loses kPaged, so it gets no tile.
        if (c >= 1 && minu < 256 * c) {
            f.flags = kLit;
            game_log_printf("planet map failed %d:%3d,%3d,%3d,%3d", f.texture, minu, minv, maxu - minu + 1, maxv - minv + 1);
            for (const auto& t : f.texels) game_log_printf("[%3d,%3d] ", t[0], t[1]);
            game_log_printf("\n");
        } else if (f.flags & kPaged) {
            // For u up to 640 and v up to 281 the column is 2 and the row 1, so the texture number
            // is 9 and the slot 8. The corner (640, 281) then becomes (128, 25) within that tile.
            f.texture = static_cast<int16_t>(c + 4 * r + 3);
            for (auto& t : f.texels) {
                t[0] = static_cast<int16_t>(t[0] - 256 * c);
                t[1] = static_cast<int16_t>(t[1] - 256 * r);
            }
        }
        // Faces given a tile are already within 256; the limit acts on those that kept
        // whole-picture coordinates.
        for (auto& t : f.texels) {
            t[0] = std::min<int16_t>(t[0], 256);
            t[1] = std::min<int16_t>(t[1], 256);
        }
    }
    game_log_printf("Planet triangles %d\n", kPlanetSphereTriangles);
}

void ring_polygons(ModelGroup& g, int W, int H) {
    // The inner edge of a segment is shorter than the outer one, so its texels are trimmed on both
    // sides in the same proportion. For a width of 128, d is 85 and t is 21, and the inner edge
    // runs from 21 to 107.
    const int d = muldiv_saturate(W, 120, 180), t = (W - d) / 2;
    for (int h = 0; h < kRingCount; ++h) {
        // The last segment joins back to point 0.
        const int h1 = (h + 1) % kRingCount;
        const int in0 = kRingFirst + h, in1 = kRingFirst + h1, out0 = kRingFirst + kRingCount + h,
                  out1 = kRingFirst + kRingCount + h1;
        const int16_t a[3][2] = {{int16_t(t), int16_t(H - 1)}, {int16_t(W - 1), 0}, {0, 0}};
        const int16_t b[3][2] = {{int16_t(t), int16_t(H - 1)}, {int16_t(W - t), int16_t(H - 1)}, {int16_t(W - 1), 0}};
        for (GroupFace f : {triangle(in0, out1, out0, a, kLit | kPaged | kTranslucent),
                            triangle(in0, in1, out1, b, kLit | kPaged | kTranslucent)}) {
            f.texture = 2;
            f.colour = 41;
            g.faces.push_back(std::move(f));
        }
    }
}

void polygon_centres(ModelGroup& g) {
    // Call this while the points are in double form: mesh_draw converts the centres with
    // float_axes, which expects world axes.
    for (GroupFace& f : g.faces) {
        if (f.points.size() < 3) continue;
        const Vector3d p0 = point_of(g, f.points[0]), p1 = point_of(g, f.points[1]), p2 = point_of(g, f.points[2]);
        f.centre = Vector3d{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
        Vector3d d;
        vec3d_sub(d, p0, f.centre);
        f.radius = static_cast<float>(vec3d_length(d));
    }
}

void face_normals(ModelGroup& g) {
    for (GroupFace& f : g.faces) {
        if (f.flags & 0x80000000u) continue;
        // A repeated first point marks a closed outline. Faces that are not closed, or have fewer
        // than three points, are flagged open.
        if (!f.points.empty() && f.points.front() == f.points.back()) f.flags |= kClosed;
        if (f.points.size() < 3 || !(f.flags & kClosed)) f.flags |= kOpen;
        if (f.points.size() < 3) continue;
        Vector3d a, b, n;
        // The normal is the cross product of the first two edges, so the order of a face's points
        // decides which side it faces.
        vec3d_sub(a, point_of(g, f.points[1]), point_of(g, f.points[0]));
        vec3d_sub(b, point_of(g, f.points[2]), point_of(g, f.points[1]));
        vec3d_normalise(a, a);
        vec3d_normalise(b, b);
        vec3d_cross(n, a, b);
        vec3d_normalise(n, n);
        f.normal[0] = static_cast<float>(n.x);
        f.normal[1] = static_cast<float>(n.y);
        f.normal[2] = static_cast<float>(n.z);
    }
}

ModelGroup* mesh_build(int32_t radius) {
    auto* g = new ModelGroup;
    g->vertex_count = kPlanetSpherePoints + kPlanetRingPoints;
    g->vertices.count = g->vertex_count;
    g->vertices.doubles.resize(static_cast<size_t>(g->vertex_count));
    g->slot_count = kSlots;
    g->slots.assign(kSlots, nullptr);
    // Null if the ring picture was not built first, which is why planet_init calls ring_build
    // before this.
    g->slots[1] = ring_texture;
    g->radius = static_cast<float>(radius);
    std::vector<int16_t> u_of;
    sphere_build(*g, radius, u_of);
    pages_assign(*g);
    ring_polygons(*g, ring_texture ? ring_texture->width : 128, ring_texture ? ring_texture->height : 128);
    for (int i = 0; i < kPlanetSpherePoints; ++i) {
        MeshVertexDouble& p = g->vertices.doubles[static_cast<size_t>(i)];
        // On a sphere about the origin the normal is the point's own direction.
        const double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0) set_normal(p, p.x / len, p.y / len, p.z / len);
        p.tail = 0;
    }
    for (int i = kPlanetSpherePoints; i < g->vertex_count; ++i) set_normal(g->vertices.doubles[static_cast<size_t>(i)], 0, 0, 1);
    // Must be set before the next call, which works on the global mesh and returns at once without
    // one. The ring points must then exist before the centres are taken, and the conversion to
    // float comes last because both passes above it need world axes.
    planet_mesh = g;
    planet_ring_vertices(radius, 120, 180);
    polygon_centres(*g);
    face_normals(*g);
    mesh_to_float(g->vertices);
    return g;
}

// The view rotation with p as translation. The mesh keeps the world's axes: its float points hold
// (world y, world z, world x), so row i of the matrix is view column (i + 1) mod 3 (no mirror).
Matrix4 planet_world(const Placement& view, const Vector3d& p) {
    Matrix4 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[4 * i + j] = view.rot[j][(i + 1) % 3];
    // The translation goes in the fourth row, so points are taken as row vectors.
    m.m[12] = static_cast<float>(p.x);
    m.m[13] = static_cast<float>(p.y);
    m.m[14] = static_cast<float>(p.z);
    return m;
}

// A world-axes point in the float form's axes.
Vector3 float_axes(const Vector3d& c) { return Vector3(float(c.y), float(c.z), float(c.x)); }

// Passed to DrawPrimitive as raw memory, so the order of fields must match the vertex format given
// there: position, normal, colour, one texture pair.
struct PlanetVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// The faces of one pass, each run of faces with one picture drawn as one triangle list: the same
// triangles in the same order as a draw each, without the device's set-up for every triangle.
class FaceRun {
public:
    FaceRun(GfxD3D& r, uint32_t colour, const d3d::Material* material) : r_(r), colour_(colour), material_(material) {}
    // Draws the last run. The callers end the object's scope before changing texture or blend
    // states, so this still happens under the states of its pass.
    ~FaceRun() { flush(); }

    void add(const GroupFace& f) {
        const ModelGroup& g = *planet_mesh;
        const int slot = f.texture - 1;
        Bitmap* b = slot >= 0 && slot < static_cast<int>(g.slots.size()) ? static_cast<Bitmap*>(g.slots[static_cast<size_t>(slot)]) : nullptr;
        // started_ makes the first face set up the device even when it has no picture, as bitmap_
        // also starts as null.
        if (!started_ || b != bitmap_) {
            // The waiting vertices belong to the previous picture and must be drawn before another
            // is bound.
            flush();
            if (b) {
                // A failed bind is tried once more; the second result is not examined.
                if (!surface_cache_bind(b, material_)) surface_cache_bind(b, material_);
            } else {
                r_.SetTexture(-1, 0);  // no picture: the body is drawn in its vertex colour
            }
            bitmap_ = b;
            started_ = true;
        }
        // The fallback of 256 serves faces without a picture and avoids a division by zero.
        const float w = b && b->width > 0 ? static_cast<float>(b->width) : 256.0f;
        const float h = b && b->height > 0 ? static_cast<float>(b->height) : 256.0f;
        // The fourth point repeats the first and is not needed for a triangle. The factor 0.998
        // keeps texture coordinates just short of the far edge: 256 of 256 gives 0.998.
        for (int k = 0; k < 3; ++k) {
            const MeshVertexFloat& p = g.vertices.floats[static_cast<size_t>(f.points[static_cast<size_t>(k)])];
            vertices_.push_back({p.x, p.y, p.z, bits_float(p.v[0]), bits_float(p.v[1]), bits_float(p.v[2]), colour_,
                                 f.texels[static_cast<size_t>(k)][0] * 0.998f / w, f.texels[static_cast<size_t>(k)][1] * 0.998f / h});
        }
    }

    // Draws what was added since the last flush; a pass flushes before changing the device's states.
    void flush() {
        if (vertices_.empty()) return;
        r_.ApplyStates();
        if (r_.pd3dDevice)
            r_.pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfXyz | d3d::kFvfNormal | d3d::kFvfDiffuse | d3d::kFvfTex1,
                                         vertices_.data(), static_cast<uint32_t>(vertices_.size()), 0);
        vertices_.clear();
    }

private:
    GfxD3D& r_;
    uint32_t colour_;
    const d3d::Material* material_;
    Bitmap* bitmap_ = nullptr;
    bool started_ = false;
    std::vector<PlanetVertex> vertices_;
};

void mesh_draw(GfxD3D& r, const Placement& view, const RegionObject& object, bool ring) {
    Vector3d rel, p;
    // The subtraction is done in doubles before anything is narrowed to float, so large world
    // coordinates do not cost precision near the camera.
    vec3d_sub(rel, object.position, EyePosition);
    vec3d_mul_matrix(p, rel, view.rot);
    p += view.position;
    const Matrix4 world = planet_world(view, p);
    r.PushWorld();
    r.LoadWorldIdentity();
    r.LoadWorld(world);
    const uint32_t rgb = palette_argb(255) & 0xFFFFFF;
    r.PushState(RS_LIGHTING, 1);
    r.PushState(RS_ALPHABLENDENABLE, 0);
    r.PushState(RS_ZENABLE, 1);
    r.PushState(RS_ZWRITEENABLE, 1);
    r.PushState(RS_CULLMODE, 1);
    material_set(&SceneMaterials[1]);
    // Clamping keeps filtering at a tile's border from picking up the opposite border, which would
    // show as lines between tiles.
    r.SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::Address), d3d::kTaddressClamp);
    {
        FaceRun run(r, 0xFF000000u | rgb, &SceneMaterials[1]);
        // The opaque sphere is drawn first, so its depth is in place when the blended ring is
        // tested against it.
        for (const GroupFace& f : planet_mesh->faces) {
            if (f.flags & kTranslucent) continue;
            if (!r.IsSphereVisible(world, float_axes(f.centre), f.radius, 0)) continue;
            run.add(f);
        }
    }
    r.SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::MagFilter), d3d::kTfLinear);
    r.SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::Address), d3d::kTaddressWrap);
    if (ring) {
        // Changes the state pushed before the sphere pass, so the final PopState for it restores
        // the caller's value.
        r.SetState(RS_ALPHABLENDENABLE, 1);
        r.PushState(RS_SRCBLEND, 4);
        r.PushState(RS_DESTBLEND, 1);
        r.PushState(RS_CULLMODE, 0);
        {
            // The same colour as the sphere's, but with 0x80 in the alpha byte.
            FaceRun run(r, 0x80000000u | rgb, &SceneMaterials[1]);
            for (const GroupFace& f : planet_mesh->faces) {
                if (!(f.flags & kTranslucent)) continue;
                if (!r.IsSphereVisible(world, float_axes(f.centre), f.radius, 0)) continue;
                run.add(f);
            }
        }
        r.PopState(RS_CULLMODE);
        r.PopState(RS_DESTBLEND);
        r.PopState(RS_SRCBLEND);
    }
    r.SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::ColorOp), d3d::kTopModulate);
    r.PopState(RS_CULLMODE);
    r.PopState(RS_ZWRITEENABLE);
    r.PopState(RS_ZENABLE);
    r.PopState(RS_ALPHABLENDENABLE);
    r.PopState(RS_LIGHTING);
    r.PopWorld();
}

// The picture "<name>.bmp" as the planet's surface; false with the file and the reason in why.
bool load_named(const char* name, std::string& why) {
    // Leaves why untouched, so the caller's own default text, such as "no name", appears in the
    // message.
    if (!name || !*name) return false;
    const std::string file = std::string(name) + ".bmp";
    Bitmap* b = texture_load(file.c_str(), 2, 0x22B8);
    if (planet_image_prepare(b)) return true;
    why = file + " (" + (b ? "not a 24-bit picture" : texture_load_error()) + ")";
    return false;
}

}  // namespace

uint32_t planet_average_colour() {
    // Packed as 0x00RRGGBB, with the top byte 0.
    return static_cast<uint32_t>(planet_average_rgb[0]) << 16 | static_cast<uint32_t>(planet_average_rgb[1]) << 8 |
           static_cast<uint32_t>(planet_average_rgb[2]);
}

bool point_outside_sphere(const Vector3d& p, float radius) {
    const double r = radius;
    // A quick answer: if the three components each reach the radius, the point must lie outside.
    // Other points need the full test, where a point exactly on the sphere counts as outside, as
    // (3, 4, 0) does for radius 5.
    if (std::fabs(p.x) >= r && std::fabs(p.y) >= r && std::fabs(p.z) >= r) return true;
    return p.x * p.x + p.y * p.y + p.z * p.z >= r * r;
}

void planet_init(int32_t radius) {
    if (!ring_texture) ring_texture = ring_build();
    // An existing mesh is kept and the radius is then ignored; planet_free has to come first for a
    // new size to take effect.
    if (!planet_mesh) mesh_build(radius);
}

void planet_free() {
    if (ring_texture) bitmap_free(ring_texture);
    ring_texture = nullptr;
    delete planet_mesh;
    planet_mesh = nullptr;
    planet_current_region = nullptr;
}

// Makes the next planet_draw ask for its picture again, even for the same body. The tiles already
// in the mesh stay there.
void planet_current_clear() {
    planet_current_region = nullptr;
    g_current_body = nullptr;
}

int planet_image_loads() { return g_image_loads; }

void planet_ring_dimensions(int& inner, int& outer, int& radius) {
    inner = g_ring_inner;
    outer = g_ring_outer;
    radius = g_ring_radius;
}

// Works on the double form, so planet_draw converts the mesh first. An early return leaves the
// remembered sizes alone, and planet_draw will then try again.
void planet_ring_vertices(int32_t radius, int inner, int outer) {
    if (!planet_mesh) return;
    auto& pts = planet_mesh->vertices.doubles;
    if (pts.size() < static_cast<size_t>(kRingFirst + 2 * kRingCount)) return;
    const uint32_t step = 65536 / kRingCount;
    // Sizes are percentages: radius 200000 with 120 and 180 gives edges at 240000 and 360000.
    const int32_t ri = muldiv_saturate(radius, inner, 100), ro = muldiv_saturate(radius, outer, 100);
    for (int j = 0; j < kRingCount; ++j) {
        int32_t c = 0, s = 0;
        sincos16(c, s, static_cast<uint32_t>(j) * step);
        MeshVertexDouble& a = pts[static_cast<size_t>(kRingFirst + j)];
        MeshVertexDouble& b = pts[static_cast<size_t>(kRingFirst + kRingCount + j)];
        a.x = fixed_mul(c, ri), a.y = fixed_mul(s, ri), a.z = 0;
        b.x = fixed_mul(c, ro), b.y = fixed_mul(s, ro), b.z = 0;
    }
    g_ring_inner = inner;
    g_ring_outer = outer;
    g_ring_radius = radius;
}

// The bitmap is passed by reference because scaling may replace it. When the function returns
// false, the mesh keeps its tiles and the average colour is unchanged.
bool planet_image_prepare(Bitmap*& b) {
    if (!b || !planet_mesh) return false;
    if (b->width != 1024 || b->height != 512 || b->bytes_per_pixel() != 4) {
        if (b->bytes_per_pixel() != 4) return false;
        b = bitmap_scale(1024, 512, b);  // the mesh's texel mapping needs eight 256 x 256 tiles
    }
    const int W = b->width, H = b->height;
    int64_t sum[3] = {0, 0, 0};  // blue, green, red
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = b->rows[static_cast<size_t>(y)];
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += row[4 * x + c];
    }
    const int64_t m = std::max({sum[0], sum[1], sum[2]});
    // The index 2 - c turns the blue, green, red order of the pixels into red, green, blue. Sums
    // of 200, 100 and 50 give blue 255, green 127 and red 63; a black picture gives zeros. The
    // multiplication by 255 needs the 64-bit sums for a picture of this size.
    for (int c = 0; c < 3; ++c) planet_average_rgb[2 - c] = m > 0 ? static_cast<int>(255 * sum[c] / m) : 0;
    auto blend = [](uint8_t* a, uint8_t* c) {
        for (int k = 0; k < 4; ++k) a[k] = c[k] = static_cast<uint8_t>((a[k] + c[k]) >> 1);
    };
    // Rows 255 and 256 meet where the upper and lower tiles join. Giving both the average colour
    // hides the join, and the column pairs below get the same treatment. It has to happen before
    // the picture is cut into tiles.
    for (int x = 0; x < W; ++x) blend(b->rows[255] + 4 * x, b->rows[256] + 4 * x);
    for (int y = 0; y < H; ++y) {
        uint8_t* row = b->rows[static_cast<size_t>(y)];
        for (int c : {256, 512, 768}) blend(row + 4 * (c - 1), row + 4 * c);
        blend(row, row + 4 * (W - 2));
    }
    bitmap_tile(b, 256);
    // Tile k goes to slot k + 2, matching the numbers from pages_assign. A missing tile leaves its
    // slot null and those faces in plain vertex colour.
    for (int k = 0; k < 8; ++k)
        planet_mesh->slots[static_cast<size_t>(k + 2)] = k < static_cast<int>(b->tiles.size()) ? b->tiles[static_cast<size_t>(k)] : nullptr;
    ++g_image_loads;
    return true;
}

int planet_texture_load(RegionRecord* region) {
    surface_cache_root_free();
    const char* name = region ? region->name : nullptr;
    const char* other = region ? region->body_picture : nullptr;
    std::string why_name = "no name", why_other = "no picture";
    // The region's own name is tried first and body_picture only if that fails. When both fail the
    // exception carries both reasons, so the function returns no value but 1.
    if (load_named(name, why_name) || load_named(other, why_other))
        return 1;
    throw GameExit("Error opening the planet's surface picture: " + why_name + " nor " + why_other + "\n", 1);
}

void planet_draw(const Placement& view, RegionObject* planet) {
    GfxD3D* r = hud_renderer();
    if (!r || !planet || !planet_mesh) return;
    if (point_outside_sphere(view.position, 1073741824.0f)) return;
    bool ring = false;
    RegionRecord* home = planet->region;
    // A structure's kind counts from the region's structure_base, so the difference is its index.
    // The range is checked before use.
    const int slot = home ? planet->kind - home->structure_base : -1;
    if (home && slot >= 0 && slot < static_cast<int>(home->structures.size())) {
        const StaticStructure& s = home->structures[static_cast<size_t>(slot)];
        // The first link, if there is one, is taken as the body's surface region and decides which
        // picture it wears.
        RegionRecord* surface = s.links.empty() ? nullptr : s.links[0];
        if (surface && surface != planet_current_region) {
            planet_current_region = surface;
            // Forgetting the other kind of body makes its picture load again when it is next
            // drawn, since the tiles are about to be replaced.
            g_current_body = nullptr;
            planet_texture_load(surface);
        } else if (!surface && &s != g_current_body) {
            // A body without a surface region (a moon nobody lands on) wears the picture named
            // after the body, "<name>.bmp"; without one it keeps the image that is loaded (none
            // at all would leave the sphere a blank white).
            g_current_body = &s;
            planet_current_region = nullptr;
            surface_cache_root_free();
            std::string why;
            if (!load_named(s.name, why) && s.name)
                game_log_above(1, "planet %s has no picture: %s\n", s.name, why.c_str());
        }
        // Equal zones mean a body without a ring.
        if (s.inner_zone != s.outer_zone) {
            ring = true;
            // The ring is reshaped only when its size differs from the one in the mesh. The
            // centres are recomputed before the return to float form, because visibility is tested
            // with them.
            if (s.inner_zone != g_ring_inner || s.outer_zone != g_ring_outer) {
                mesh_to_double(planet_mesh->vertices);
                planet_ring_vertices(200000, s.inner_zone, s.outer_zone);
                polygon_centres(*planet_mesh);
                mesh_to_float(planet_mesh->vertices);
            }
        }
    }
    DrawnObjectSpecialKind = -128;
    mesh_draw(*r, view, *planet, ring);
}
