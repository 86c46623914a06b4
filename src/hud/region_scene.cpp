/*
 * Draws the 3D view of one region and supplies the projections and helpers that go with it.
 * region_scene_draw sets the materials and lights, draws either terrain or planets and structures,
 * then the remaining objects, and ends with an unlit blended pass for trails, beams, hits and
 * laser sprites. Models go through object_draw_as, which publishes the object's life state for
 * object_draw to read. World points have EyePosition subtracted in double before they are rotated,
 * so EyePosition, the camera and FrameProjection must belong to the same frame. Without a renderer
 * the public draw functions return at once.
 */
#include "hud/region_scene.h"

#include <algorithm>
#include <cmath>

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/horizon.h"
#include "hud/zqplanet.h"
#include "hud/effect_sprites.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "controls/info.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/terrain_pass.h"
#include "hud/view.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace d3d = plat::d3d;

// Holds the life state of the object being drawn; object_draw_as sets it and puts the old value
// back. object_draw compares it with 126, so a caller that goes there directly leaves it at its
// resting value.
int8_t DrawnObjectSpecialKind = -128;
// A nonzero value leaves that kind of drawing out. The laser switch works in two places: it drops
// the projectile objects and also their sprites.
uint8_t DisableBeamRendering = 0, DisableLaserRendering = 0, DisablePlanetRendering = 0, DisableDynamicRendering = 0,
        DisableShieldAnims = 0;
// Refilled at the start of each region_scene_draw, so a change made elsewhere lasts until the next
// scene at most. Entry 0 is the usual one, 4 is for weapons and 3, with full ambient, serves unlit
// drawing.
d3d::Material SceneMaterials[5];
// Handles of lights made on the first scene and reused afterwards; a negative view light means
// there is none, and its uses test for that.
int SceneSunLight = -1, SceneViewLight = -1;

namespace {

constexpr float kLightRange = 1.8446744e19f;  // the square root of the largest float
// Must match what the light was last given, because object_draw skips the renderer call when the
// new colour equals this one.
uint32_t g_view_diffuse = 0;  // the viewed-point light's current diffuse
// Set once a planet has had its full drawing in this scene; those after it become flat discs.
int g_planet_drawn = 0;
int g_gridwork = -2;          // the grid-work texture handle; -2 until first asked for

d3d::Material material(float diffuse, float ambient) {
    d3d::Material m;
    m.diffuse = {diffuse, diffuse, diffuse, 1};
    m.ambient = {ambient, ambient, ambient, 1};
    return m;
}

void materials_fill() {
    SceneMaterials[0] = material(1.5f, 0.3f);
    SceneMaterials[1] = material(1.0f, 0.1f);
    SceneMaterials[2] = material(1.0f, 0.3f);
    SceneMaterials[3] = material(1.0f, 1.0f);
    SceneMaterials[4] = material(1.0f, 0.4f);
}

// A float has about seven digits, so near 16000000 its steps are one whole unit. Scene positions
// are therefore narrowed only once they are in view space.
Vector3 to_vector3(const Vector3d& v) {
    return Vector3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}


void lights_set_up(GfxD3D& r, RegionRecord& region, const Placement& camera) {
    if (SceneSunLight < 0) {
        SceneSunLight = r.AddLight();
        if (SceneViewLight < 0) SceneViewLight = r.AddLight();
    }
    const int a = SceneSunLight, b = SceneViewLight;
    if (b >= 0) {
        r.SetLightType(b, 0);
        r.SetLightPosition(b, to_vector3(camera.position));
        r.SetLightRange(b, kLightRange);
        r.SetLightAmbient(b, 0xFF000000);
        // The light starts at the planet's full average colour; object_draw then adjusts it for
        // each dynamic object with a model.
        g_view_diffuse = 0xFF000000 | planet_average_colour();
        r.SetLightDiffuse(b, g_view_diffuse);
        r.SetLightSpecular(b, 0);
        r.SetLightAttenuation(b, 1, 0, 0);
        r.SetLightFalloff(b, 0);
        // Regions with a surface are lit by the sun light alone.
        r.EnableLight(b, region.surface == 0);
    }
    r.SetLightType(a, 2);
    // Negated because a light's direction is the way it shines, while the vector points toward the
    // sun.
    r.SetLightDirection(a, Vector3(static_cast<float>(-sun_view_direction.x), static_cast<float>(-sun_view_direction.y),
                                   static_cast<float>(-sun_view_direction.z)));
    r.SetLightRange(a, kLightRange);
    r.SetLightAmbient(a, 0xFF7F7F7F);
    r.SetLightDiffuse(a, 0xFFFFFFFF);
    r.SetLightSpecular(a, 0);
    r.SetLightAttenuation(a, 1, 0, 0);
    r.SetLightPosition(a, Vector3(0, 0, 0));
    r.SetLightFalloff(a, 0);
    r.EnableLight(a, true);
}

// A static structure is an object of the region's model group whose kind numbers one of the
// group's structures; a craft's kind numbers its class, which may fall in the same range.
bool is_static_structure(const RegionRecord& region, const RegionEntry& e) {
    const RegionObject* o = e.object();
    if (!o || e.phase != 0) return false;
    // With a base of 100 and a count of 5, kinds 100 to 104 are structures. The last test also
    // holds the slot inside the vector, which lets callers index it without a check of their own.
    const int slot = o->kind - region.structure_base;
    return slot >= 0 && slot < region.structure_count && slot < static_cast<int>(region.structures.size());
}

// The view placement of an object: the camera composed with the object's placement moved by
// -EyePosition.
Placement view_placement(const Placement& camera, const RegionObject& o) {
    Placement local = o.placement;
    vec3d_sub(local.position, o.placement.position, EyePosition);
    Placement p;
    placement_compose(p, camera, local);
    return p;
}

// Life state 127 or a missing model group draws nothing. The saved value is put back in either
// case, so nested draws do not disturb each other.
void object_draw_as(RegionRecord& region, RegionObject& o, const Placement& camera, int draw_meshes) {
    const int8_t saved = DrawnObjectSpecialKind;
    DrawnObjectSpecialKind = o.life_state;
    if (o.life_state != 127 && o.model_group) object_draw(&region, &o, view_placement(camera, o), 1, draw_meshes, 1);
    DrawnObjectSpecialKind = saved;
}

// Runs only for regions without a surface. Structure kinds 1 to 3 are drawn as a planet or a disc,
// the others as models.
void planets_and_structures(GfxD3D& r, RegionRecord& region, const Placement& camera) {
    for (RegionEntry e = region_iter_first(region); e; e = region_iter_next(region)) {
        RegionObject* o = e.object();
        if (!o || !(o->flags & 0x80000000u) || !is_static_structure(region, e)) continue;
        const StaticStructure& s = region.structures[static_cast<size_t>(o->kind - region.structure_base)];
        if (s.kind >= 1 && s.kind <= 3) {
            const Vector3d q = world_to_view(camera, o->position);
            // The point is already in view space, hence the identity matrix.
            if (!r.IsSphereVisible(Matrix4(), to_vector3(q), o->radius, 0)) continue;
            // The first such body in region order, not the nearest, gets the full drawing if it is
            // closer than 16000000. The mark is set even with planet drawing disabled, so later
            // bodies still become discs.
            if (!g_planet_drawn && vec3d_length(q) < 16000000.0) {
                if (!DisablePlanetRendering) planet_draw(camera, o);
                material_set(&SceneMaterials[0]);
                g_planet_drawn = 1;
            } else if (q.z > 0) {
                int sx = 0, sy = 0;
                view_to_screen(q.x, q.y, q.z, sx, sy);
                g2d_disc(sx, sy, static_cast<int>(512.0 * o->radius / q.z), s.kind == 2 ? 0x20 : 0x69, 255);
            }
            continue;
        }
        // This kind shows only while the game log is open or in view state 32.
        if (s.kind == 10 && !game_log() && ViewState != 32) continue;
        object_draw_as(region, *o, camera, 1);
    }
}

void objects(RegionRecord& region, const Placement& camera) {
    DynamicObject* pc = flight_player_craft();
    CraftViewFields* f = craft_view_fields(pc);
    const int station = f ? f->turret_station : 0;
    for (RegionEntry e = region_iter_first(region); e; e = region_iter_next(region)) {
        RegionObject* o = e.object();
        if (!o) continue;
        // Done ahead of the tests below, so the bit is cleared on hidden and skipped objects too.
        o->flags &= ~1u;
        if (!(o->flags & 0x80000000u)) continue;
        if (o->is_dynamic() && DisableDynamicRendering) continue;
        if (o->is_projectile()) {
            const ObjectData* d = o->object_data_p;
            if (DisableLaserRendering || (d && (d->behaviour_flags & 0x40000))) continue;
        }
        // object_draw enters and leaves 2D mode by itself only for unlit draws. The draws here are
        // lit, so the mode has to be on beforehand.
        if (!G2dMode) g2d_begin();
        // These belong to planets_and_structures; drawing them here as well would show them twice.
        if (is_static_structure(region, e)) continue;
        // Seen from its own cockpit the player craft still goes through object_draw, but with its
        // meshes switched off.
        const bool own_cockpit = o == pc && !ExternalCameraOn && !TacOpsRegion && station == 0 && ViewState != 32;
        object_draw_as(region, *o, camera, own_cockpit ? 0 : 1);
    }
}

// The far end of a line beyond 50000 pulls both ends toward the eye.
void view_line_draw(Vector3d a, Vector3d b, uint32_t colour, int far_clamp) {
    GfxD3D* r = hud_renderer();
    if (!r) return;
    if (far_clamp) {
        // Both ends are scaled by one factor about the eye, so each keeps its direction: with a
        // largest depth of 200000 the factor is 0.25, and x 40000 at that depth becomes x 10000 at
        // 50000.
        const double d = std::max(std::fabs(a.z), std::fabs(b.z));
        if (d > 50000.0) {
            const double k = 50000.0 / d;
            a = {a.x * k, a.y * k, a.z * k};
            b = {b.x * k, b.y * k, b.z * k};
        }
    }
    r->DrawLineXYZ(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z), static_cast<float>(b.x),
                   static_cast<float>(b.y), static_cast<float>(b.z), colour);
}

// Reads whichever of the two vertex arrays the flag names. The index is not checked here;
// outline_faces does that for the whole face first.
Vector3d group_vertex(const ModelGroup& g, int i) {
    if (g.vertices.flags & MeshVertexArray::kFloatForm) {
        const MeshVertexFloat& v = g.vertices.floats[static_cast<size_t>(i)];
        return {v.x, v.y, v.z};
    }
    const MeshVertexDouble& v = g.vertices.doubles[static_cast<size_t>(i)];
    return {v.x, v.y, v.z};
}

void outline_faces(const RegionObject& o, const Placement& p) {
    const ModelGroup& g = *o.model_group;
    Vector3d e;
    // Turns the view offset back into the model's axes. Adding it to a vertex gives the vector
    // from the eye in those axes, so the facing test can use the stored normals without rotating
    // each one.
    vec3d_mul_matrix_t(e, p.position, p.rot);
    const int vertices = static_cast<int>((g.vertices.flags & MeshVertexArray::kFloatForm) ? g.vertices.floats.size()
                                                                                          : g.vertices.doubles.size());
    auto to_view = [&](const Vector3d& v) {
        Vector3d q;
        vec3d_mul_matrix(q, v, p.rot);
        q += p.position;
        return q;
    };
    for (const GroupFace& f : g.faces) {
        // Only faces with bit 0x100 set and the top bit clear are outlined.
        if ((f.flags & 0x80000000u) || !(f.flags & 0x100) || f.points.empty()) continue;
        bool inside = true;
        // One index out of range drops the whole face, since group_vertex would read past its
        // array.
        for (int16_t i : f.points) inside = inside && i >= 0 && i < vertices;
        if (!inside) continue;
        // Flag 8 outlines a face whichever way it is turned; the others are dropped when the
        // product with their normal is negative.
        if (!(f.flags & 8)) {
            Vector3d v = group_vertex(g, f.points[0]);
            v += e;
            const Vector3d n{f.normal[0], f.normal[1], f.normal[2]};
            if (vec3d_dot(n, v) < 0) continue;
        }
        const uint32_t colour = 0xFF000000u | (palette_argb(f.colour & 0xFF) & 0xFFFFFF);
        // Joins neighbouring points without closing the shape: four points give three lines, and
        // the loop closes only if the last point repeats the first.
        for (size_t k = 1; k < f.points.size(); ++k)
            view_line_draw(to_view(group_vertex(g, f.points[k - 1])), to_view(group_vertex(g, f.points[k])), colour, 1);
    }
}

// The planet light's level for an object on the sun's side of the world origin: three quarters
// of each channel in full sun, less toward the far side, black beyond it.
uint32_t view_light_diffuse(const RegionObject& o) {
    Vector3d u;
    vec3d_normalise(u, o.position);
    // Fixed point with 0x10000000 as one. At a cosine of 0 or more the level is three units out of
    // about four, so a channel of 200 becomes 150; at -0.5 it becomes 75, and at -1 black.
    const int32_t k = static_cast<int32_t>(vec3d_dot(u, sun_direction) * 0x10000000);
    if (k <= -0x10000000) return 0xFF000000;
    const int32_t level = 3 * std::min(k + 0x10000000, 0x10000000);
    const uint32_t c = planet_average_colour();
    const auto ch = [&](int sh) {
        return static_cast<uint32_t>(muldiv_saturate(static_cast<int32_t>((c >> sh) & 0xFF), level, 0x3FFFFFFF)) << sh;
    };
    return 0xFF000000 | ch(16) | ch(8) | ch(0);
}

}  // namespace

// V . (p - EyePosition) + t.
Vector3d world_to_view(const Placement& camera, const Vector3d& p) {
    Vector3d d, q;
    vec3d_sub(d, p, EyePosition);
    vec3d_mul_matrix(q, d, camera.rot);
    q += camera.position;
    return q;
}

// Rows 0, 1 and 2 of the matrix take columns 1, 2 and 0 of the rotation, so a mesh's z axis lies
// along the placement's first axis. Code that gives offsets in mesh space depends on this order.
void placement_to_matrix(Matrix4& out, const Placement& p) {
    float* m = out.m;
    for (int j = 0; j < 3; ++j) {
        m[0 + j] = p.rot[j][1];
        m[4 + j] = p.rot[j][2];
        m[8 + j] = p.rot[j][0];
    }
    m[3] = m[7] = m[11] = 0;
    m[12] = static_cast<float>(p.position.x);
    m[13] = static_cast<float>(p.position.y);
    m[14] = static_cast<float>(p.position.z);
    m[15] = 1;
}

// The caller must keep z + p32 away from zero. With m[0] = 1, p32 = 0 and a 640-wide screen, x =
// 100 at z = 200 lands on 320 + 160 = 480. Truncating before the centre is added rounds alike on
// both sides of it, and y is flipped because screen rows grow downward.
void view_to_screen(double x, double y, double z, int& sx, int& sy) {
    const int hw = hud_screen_width() / 2, hh = hud_screen_height() / 2;
    const double p00 = FrameProjection.m[0], p11 = FrameProjection.m[5], p32 = FrameProjection.m[14];
    sx = static_cast<int>(std::trunc(p00 * x * hw / (p32 + z))) + hw;
    sy = hh - static_cast<int>(std::trunc(p11 * y * hh / (p32 + z)));
}

// Uses the vertical scale: with m[5] = 2 on a 480-line screen a tangent of 0.1 covers 48 pixels.
double view_tangent_pixels(double tangent) { return tangent * FrameProjection.m[5] * (hud_screen_height() / 2); }

// The inverse of view_to_screen at a chosen depth, up to its truncation: pixel 480 at z = 200 in
// the same setup gives x = 160 * 200 / 320 = 100.
void screen_to_view(Vector3d& out, int sx, int sy, double z) {
    const double hw = hud_screen_width() / 2, hh = hud_screen_height() / 2;
    const double p00 = FrameProjection.m[0], p11 = FrameProjection.m[5], p32 = FrameProjection.m[14];
    out.x = (sx - hw) * (z + p32) / (hw * p00);
    out.y = (hh - sy) * (z + p32) / (hh * p11);
    out.z = z;
}

void line3d_draw(const Placement& p, const Vector3d& p0, const Vector3d& p1, uint32_t colour, int far_clamp) {
    GfxD3D* r = hud_renderer();
    if (!r) return;
    r->PushWorld();
    // The ends are turned into view space here, so the world matrix must add nothing.
    r->LoadWorldIdentity();
    view_line_draw(world_to_view(p, p0), world_to_view(p, p1), colour, far_clamp);
    r->PopWorld();
}

// The view placement must already be relative to the eye. An unlit call enters 2D mode at the
// start, so every return after that point has to leave it again.
void object_draw(RegionRecord* region, RegionObject* object, const Placement& view, int lit, int draw_meshes,
                 int start_effects) {
    GfxD3D* r = hud_renderer();
    if (!r || !object) return;
    if (!lit) g2d_begin();
    DynamicObject* d = object->as_dynamic();
    bool grid_work = false;
    if (d) {
        // With start_effects 0 any cloak state other than off, an anomaly or a beaming manoeuvre
        // hides the object altogether.
        if (start_effects == 0 && (d->anomaly || d->cloak != kCloakOff || d->manoeuvre == kManBeamUp ||
                                   d->manoeuvre == kManBeamDown)) {
            if (!lit) g2d_end();
            return;
        }
        // With start_effects 1 only a craft that is fully cloaked and has no effect time left is
        // skipped; one still in its effect is drawn.
        if (start_effects == 1 && d->effect_time == 0 && d->cloak == kCloakOn) {
            if (!lit) g2d_end();
            return;
        }
        if (d->attached_item) d->attached_item->Touch();
        // Lets a craft under construction through the life state test below, which would otherwise
        // refuse 126.
        grid_work = d->build_minutes > 0 && DrawnObjectSpecialKind == 126;
    }
    (void)region;
    Matrix4 m;
    placement_to_matrix(m, view);
    r->PushWorld();
    r->LoadWorldIdentity();
    r->LoadWorld(m);

    // A positive life state suppresses the model only; the outlines further down are still drawn.
    if (object->model && (object->life_state <= 0 || grid_work)) {
        if (d) {
            const ObjectData* data = object->object_data_p;
            material_set(&SceneMaterials[data && data->IsWeapon() ? 4 : 0]);
            if (SceneViewLight >= 0) {
                // The planet light is shared by all objects, so it is set for each one before its
                // model is drawn, and only when the colour differs.
                const uint32_t diffuse = view_light_diffuse(*object);
                if (diffuse != g_view_diffuse) {
                    g_view_diffuse = diffuse;
                    r->SetLightDiffuse(SceneViewLight, diffuse);
                }
            }
        } else {
            material_set(&SceneMaterials[0]);
        }
        // Flag 0x10000 turns lighting on even for a projectile or an unlit call; other projectiles
        // are never lit.
        const int lighting = (object->flags & 0x10000) ? 1 : (object->is_projectile() ? 0 : lit);
        r->PushState(RS_LIGHTING, lighting);
        r->PushState(RS_ALPHABLENDENABLE, 0);
        // The object's own model borrows the world matrix held by the group's shared model for
        // this draw, and is given its view matrix afterwards.
        if (object->model_group && object->model_group->model) {
            Matrix4 lent;
            object->model_group->model->GetWorldMatrix(lent);
            object->model->SetWorldMatrix(lent);
        }
        // The model's front faces show clockwise: the counter-clockwise ones are its backs.
        r->PushState(RS_CULLMODE, 2);
        const bool overlay = d && d->build_countdown != 0;
        if (overlay) {
            // Any result but -2 is kept, so a failed load that returns another value is not tried
            // again for each object.
            if (g_gridwork == -2) g_gridwork = r->LoadTexture("gridwork.tga", 0, 0);
            r->SetTexture(g_gridwork, 1);
            // The countdown runs against build_minutes in milliseconds: 60000 left of 5 minutes
            // gives an alpha of 51, so the grid fades as the work nears its end. The minimum of
            // one minute prevents a division by zero.
            const int32_t total = std::max(1, d->build_minutes) * 60000;
            r->SetTextureFactor(static_cast<uint32_t>(muldiv_saturate(255, d->build_countdown, total)) << 24);
            r->SetTextureStageState(1, static_cast<int>(d3d::TextureStageState::ColorOp), 14);
            r->SetTextureStageState(1, static_cast<int>(d3d::TextureStageState::ColorArg1), d3d::kTaTexture);
            r->SetTextureStageState(1, static_cast<int>(d3d::TextureStageState::ColorArg2), d3d::kTaCurrent);
            r->SetTextureStageState(1, static_cast<int>(d3d::TextureStageState::TexCoordIndex), 0);
        }
        object->model->Draw(start_effects, draw_meshes);
        if (overlay) {
            // Stage 1 is reset at once, or the grid would carry over to the next model drawn.
            r->SetTexture(-1, 1);
            r->SetTextureStageState(1, static_cast<int>(d3d::TextureStageState::ColorOp), 1);
        }
        r->PopState(RS_CULLMODE);
        object->model->SetWorldMatrix(m);
        r->PopState(RS_ALPHABLENDENABLE);
        r->PopState(RS_LIGHTING);
    }
    if (object->model_group) outline_faces(*object, view);
    r->PopWorld();
    if (!lit) g2d_end();
}

void region_scene_draw(RegionRecord* region, const Placement& camera) {
    GfxD3D* r = hud_renderer();
    if (!r || !region) return;
    CurrentMaterial = nullptr;
    materials_fill();
    material_set(&SceneMaterials[0]);
    r->PushState(RS_LIGHTING, 1);
    r->SetState(RS_AMBIENT, 0x3F3F3F3F);
    // Must come before any object is drawn, as it creates the light handles and sets the colour
    // that object_draw compares with.
    lights_set_up(*r, *region, camera);
    surface_cache_forget_bound();
    g_planet_drawn = 0;

    if (region->surface) {
        terrain_polygons_draw(region, camera);
        // Brings back the usual material for the objects, whatever the terrain pass left set.
        material_set(&SceneMaterials[0]);
    } else {
        planets_and_structures(*r, *region, camera);
    }
    objects(*region, camera);

    // Both lights are switched off when the solid objects are done; lights_set_up enables them
    // again for the next scene.
    r->EnableLight(SceneSunLight, false);
    if (SceneViewLight >= 0) r->EnableLight(SceneViewLight, false);
    r->PopState(RS_LIGHTING);
    material_set(&SceneMaterials[3]);

    r->PushState(RS_LIGHTING, 0);
    r->PushState(RS_CULLMODE, 0);
    r->PushState(RS_ALPHABLENDENABLE, 1);
    r->PushState(RS_SRCBLEND, 4);
    r->PushState(RS_DESTBLEND, 1);
    // Depth is tested but not written, so solid objects hide the effects while the effects do not
    // hide one another.
    r->PushState(RS_ZENABLE, 1);
    r->PushState(RS_ZWRITEENABLE, 0);
    r->PushWorld();
    r->LoadWorldIdentity();
    if (!G2dMode) g2d_begin();
    trails_draw(region, camera);
    if (!DisableBeamRendering) beams_draw(region, camera);
    if (!DisableShieldAnims) hits_draw(region, camera);
    if (!DisableLaserRendering) laser_sprites_draw(region, camera);
    tractor_beams_draw(region, camera);
    r->PopWorld();
    r->PopState(RS_ZWRITEENABLE);
    r->PopState(RS_ZENABLE);
    r->PopState(RS_DESTBLEND);
    r->PopState(RS_SRCBLEND);
    r->PopState(RS_ALPHABLENDENABLE);
    r->PopState(RS_LIGHTING);
    r->PopState(RS_CULLMODE);
}

// The corners are the origin, the end of the across edge and the end of the down edge; the fourth
// follows from them. With the depth test off the panel covers whatever was drawn before it.
void panel3d_draw(const Placement& p, Bitmap* bitmap, const Vector3d corners[3]) {
    GfxD3D* r = hud_renderer();
    if (!r || !bitmap) return;
    r->PushState(RS_CULLMODE, 2);
    r->PushState(RS_LIGHTING, 0);
    r->PushState(RS_ALPHABLENDENABLE, 0);
    r->PushState(RS_ZENABLE, 0);
    r->PushState(RS_ZWRITEENABLE, 0);
    r->PushWorld();
    r->LoadWorldIdentity();
    if (!G2dMode) g2d_begin();
    r->ApplyStates();
    const Vector3d o = world_to_view(p, corners[0]);
    const Vector3d a = world_to_view(p, corners[1]);
    const Vector3d b = world_to_view(p, corners[2]);
    // A bitmap without tiles is treated as a single one. Otherwise the edges are divided evenly:
    // with 4 tiles across, s1 is a quarter of the top edge.
    const int across = bitmap->tileCount > 0 ? std::max(1, bitmap->tilesAcross) : 1;
    const int down = bitmap->tileCount > 0 ? std::max(1, bitmap->tilesDown) : 1;
    const Vector3d s1{(a.x - o.x) / across, (a.y - o.y) / across, (a.z - o.z) / across};
    const Vector3d s2{(b.x - o.x) / down, (b.y - o.y) / down, (b.z - o.z) / down};
    for (int row = down - 1; row >= 0; --row) {
        for (int col = 0; col < across; ++col) {
            Bitmap* tile = bitmap->tileCount > 0 ? bitmap->tiles[static_cast<size_t>(row * across + col)] : bitmap;
            if (!tile) continue;
            // A failed bind gets one more try; if that fails too, the tile is left out and the
            // others are still drawn.
            if (!surface_cache_bind(tile, &SceneMaterials[3]) && !surface_cache_bind(tile, &SceneMaterials[3])) continue;
            const double bx = o.x + col * s1.x + row * s2.x, by = o.y + col * s1.y + row * s2.y,
                         bz = o.z + col * s1.z + row * s2.z;
            const float p0[3] = {float(bx), float(by), float(bz)};
            const float p1[3] = {float(bx + s1.x), float(by + s1.y), float(bz + s1.z)};
            const float p2[3] = {float(bx + s1.x + s2.x), float(by + s1.y + s2.y), float(bz + s1.z + s2.z)};
            const float p3[3] = {float(bx + s2.x), float(by + s2.y), float(bz + s2.z)};
            // Stops just short of the tile's far edge, where a wrapping texture would blend in the
            // opposite side.
            const float u = 0.998f, v = 0.998f;
            const float t0[2] = {0, 0}, t1[2] = {u, 0}, t2[2] = {u, v}, t3[2] = {0, v};
            r->DrawTriangle(p0, p1, p2, t0, t1, t2);
            r->DrawTriangle(p0, p2, p3, t0, t2, t3);
        }
    }
    r->PopWorld();
    r->PopState(RS_ZWRITEENABLE);
    r->PopState(RS_ZENABLE);
    r->PopState(RS_ALPHABLENDENABLE);
    r->PopState(RS_LIGHTING);
    r->PopState(RS_CULLMODE);
}

void wire_globe_draw(const Placement& p, uint32_t colour) {
    GfxD3D* r = hud_renderer();
    if (!r) return;
    // Built on the first call and kept. The nine rings run from -85 to 85 degrees in steps of
    // 21.25, leaving the poles open, and the seventeenth column repeats the first at 360 degrees
    // so that the last quad closes the ring.
    static Vector3 points[9][17];
    static Vector3 normals[8][16];
    static bool built = false;
    if (!built) {
        for (int la = 0; la < 9; ++la)
            for (int lo = 0; lo < 17; ++lo) {
                Matrix4 m;
                m.RotateY(-85.0f + 21.25f * la);
                m.RotateZ(22.5f * lo);
                points[la][lo] = m.Transform(Vector3(1400, 0, 0));
            }
        for (int la = 0; la < 8; ++la)
            for (int lo = 0; lo < 16; ++lo) {
                const Vector3 e1 = points[la + 1][lo] - points[la][lo];
                const Vector3 e2 = points[la][lo + 1] - points[la][lo];
                Vector3 n = e1.Cross(e2);
                n.Normalize();
                normals[la][lo] = n;
            }
        built = true;
    }
    // The lines are drawn outside 2D mode. The mode is on when the function returns, even if it
    // was off at the call.
    g2d_end();
    r->PushWorld();
    r->LoadWorldIdentity();
    Matrix4 m;
    placement_to_matrix(m, p);
    Matrix4 ahead;
    ahead.SetTranslation(Vector3(0, 0, 4000));
    // The shift applies before the placement. Mesh z is the placement's first axis, so the globe's
    // centre lies 4000 along it and, with a radius of 1400, its nearest point is 2600 from the
    // placement's position.
    const Matrix4 world = ahead * m;
    r->LoadWorld(world);
    for (int la = 0; la < 8; ++la)
        for (int lo = 0; lo < 16; ++lo) {
            Vector3 centre = world.Transform(points[la][lo]);
            // Subtracting the transformed origin removes the translation, which leaves the normal
            // rotated only.
            Vector3 n = world.Transform(normals[la][lo]) - world.Transform(Vector3(0, 0, 0));
            if (n.Dot(centre) > 0) continue;  // faces away from the eye at the origin
            // Each visible quad draws all four sides, so the edge of the visible half stays
            // complete though the quads beyond it are skipped.
            r->DrawLine(points[la][lo], points[la + 1][lo], colour);
            r->DrawLine(points[la + 1][lo], points[la + 1][lo + 1], colour);
            r->DrawLine(points[la + 1][lo + 1], points[la][lo + 1], colour);
            r->DrawLine(points[la][lo + 1], points[la][lo], colour);
        }
    r->PopWorld();
    g2d_begin();
}
