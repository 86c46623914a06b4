// The arithmetic of the view's mouse handling, apart from the view so that it can be checked case
// by case: camera drags, the rubber bands of the drawing tools, the light pick and the pane under
// the cursor. Screen positions here are window pixels (y down) unless a name says otherwise.
#pragma once

#include <array>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfxmath.h"

// An angle in degrees brought into -180..180: whole turns dropped, then above 180 minus 360, below
// -180 plus 360.
float wrap_degrees(float degrees);

// The camera as a right-button drag changes it.
struct CameraDrag {
    Vector3 angles;           // pitch, yaw, roll (degrees)
    Vector3 position;         // the active viewport's camera position
    bool fly = false;         // fly camera: pan and dolly follow the world matrix's axes
    Matrix4 world;            // the current world matrix (rows: right, up, forward)
    float moveStep = 1.0f;
    float movementSpeed = 0.2f;
    float rotationSpeed = 0.3f;  // degrees per pixel
};

// One right-button drag step of dx, dy pixels (previous position minus new): flags exactly 2
// orbits (yaw -= dx x speed, pitch -= dy x speed), exactly 6 (Shift) pans, exactly 10 (Ctrl)
// dollies; any other flags change nothing. The three angles are wrapped afterwards. True when a
// case applied.
bool camera_drag(int flags, float dx, float dy, CameraDrag& camera);

// The four corners of the rectangle tool's box, in pixels, from the anchor (ax, ay) to the cursor
// (x, y): (ax, ay), (ax + w, ay), (ax + w, ay + h), (ax, ay + h). With flags exactly 4 (Shift) the
// box is a square of the longer side, each side keeping its own sign (a zero side counts as
// positive).
std::array<std::array<int, 2>, 4> box_corners(int flags, int ax, int ay, int x, int y);

// The corners of the polygon tool: centre (ax, ay), the first corner under the cursor (x, y),
// each next one turned by `step` radians; coordinates truncated to whole pixels.
std::vector<std::array<int, 2>> polygon_corners(int ax, int ay, int x, int y, float step, int count);

// The cosine between the view ray (from `start` through `end`) and the direction from `start` to
// `light`; 0 when either direction has no length.
double light_ray_cosine(const Vector3& start, const Vector3& end, const Vector3& light);
// Whether a light at that cosine is hit (1 - cosine below 0.01).
bool light_ray_hits(double cosine);

// The split pane (1 to 4) whose rectangle (y from the bottom) holds the point (x, yUp), or 0.
int pane_at(const Viewport panes[5], int x, int yUp);
// The point held inside a pane (y counted from the window top, the pane's from the bottom).
void clamp_to_pane(const Viewport& pane, int clientHeight, int& x, int& y);

// A move by `move` scene units with the float noise of the camera's axes dropped: each coordinate
// whose part is below 1e-4 of the move's largest is exactly 0, so a drag along a view's plane
// leaves the third coordinate as it was.
Vector3 without_axis_noise(const Vector3& move);
