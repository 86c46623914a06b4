// The region scene: what the flight view and the tactical map draw of one region. Two scene
// lights (the sun, directional; a point light at the viewed point, lit by the planet's average
// colour, only in space), five materials, the planets (the first within 16000000 units as a
// sphere, the others as discs), the terrain of a planet surface, every visible object with its
// model and outline faces, then the effect sprites. And the small view-space tools the other
// drawers share.
//
// Everything works in view space: a world point p lies at V . (p - EyePosition) + t, with V the
// rotation and t the position of the camera placement (hud/view.h). The object matrix of a
// placement maps model axes to the game's (model x = -lateral, y = up, z = forward).
#pragma once

#include <cstdint>

#include "gfx/gfxmath.h"
#include "platform/d3d/d3d.h"
#include "core/types.h"

struct RegionRecord;
struct RegionObject;
struct Bitmap;

// The special-kind byte (life state) of the object being drawn; -128 between objects.
extern int8_t DrawnObjectSpecialKind;
// Diagnostic switches of the region scene (toggled by the diagnostic menu).
extern uint8_t DisableBeamRendering, DisableLaserRendering, DisablePlanetRendering, DisableDynamicRendering,
    DisableShieldAnims;
// The scene materials: [0] objects, [1] planets, [2] terrain, [3] full ambient, [4] weapons;
// rewritten at the start of every scene.
extern plat::d3d::Material SceneMaterials[5];
// Renderer indices of the sun light and the viewed-point light; -1 until the first scene.
extern int SceneSunLight, SceneViewLight;

// Draws the region for the camera placement (the view rotation and offset of draw_all).
void region_scene_draw(RegionRecord* region, const Placement& camera);
// Draws one object with the view placement P (object axes to view space); lit 0 brackets it
// with g2d_begin and g2d_end. draw_meshes and start_effects go to the model drawing.
void object_draw(RegionRecord* region, RegionObject* object, const Placement& view, int lit, int draw_meshes,
                 int start_effects);
// The object matrix of a placement: rows column 1, column 2, column 0 (the model's x, y, z are
// the object's lateral, up and forward axes), and the position.
void placement_to_matrix(Matrix4& out, const Placement& p);
// A world point in view space: V . (p - EyePosition) + t.
Vector3d world_to_view(const Placement& camera, const Vector3d& p);
// View space to screen pixels with the flight view's projection (a point on the view axis lands
// on the screen centre), and back at a given depth.
void view_to_screen(double x, double y, double z, int& sx, int& sy);
void screen_to_view(Vector3d& out, int sx, int sy, double z);
// Screen pixels from the centre at which the flight view's projection draws a point off its axis
// by the tangent given (its share of the distance ahead), across or up alike.
double view_tangent_pixels(double tangent);
// A 3D line between two world points seen through the placement; with far_clamp a line whose
// deeper end lies beyond 50000 is pulled toward the eye (it keeps its screen position).
void line3d_draw(const Placement& p, const Vector3d& p0, const Vector3d& p1, uint32_t colour, int far_clamp);
// A textured panel over three world corners (origin, end of the first edge, end of the second),
// one quad per tile of the bitmap.
void panel3d_draw(const Placement& p, Bitmap* bitmap, const Vector3d corners[3]);
// A wire sphere of radius 1400, 4000 units ahead of the placement, back faces left out.
void wire_globe_draw(const Placement& p, uint32_t colour);
