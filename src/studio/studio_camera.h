// The arithmetic of the view's camera keys, its orbit and the revolving lights, apart from the view.
#pragma once

#include <cstdint>

#include "gfx/gfxmath.h"

// S: the move step plus 0.1, back to 0.1 once the sum passes 10. Ctrl+Shift+S: minus 0.1, never
// below 0.1.
float move_step_up(float step);
float move_step_down(float step);
// Ctrl+Shift+N: the near plane 0.01 closer, never below 0. Ctrl+Shift+F: the far plane 10 closer,
// unless that would bring it to or in front of the near plane (then it stays).
float near_clip_down(float nearClip);
float far_clip_down(float farClip, float nearClip);
// Degrees the orbiting camera turns in `elapsedMs` at `speed` (6.283 degrees per second at 1).
float orbit_degrees(int64_t elapsedMs, float speed);
// Where a revolving light is `elapsedMs` after its start: its base position turned about the axis
// (0 x, 1 y, 2 z) by speed turns per second, keeping the coordinate along the axis.
Vector3 revolve_position(const Vector3& base, int axis, float speed, int64_t elapsedMs);
// The view type (0 Free to 7 Isometric) a View Type or Second Type command sets, or -1.
int view_type_of_command(int id);
int second_type_of_command(int id);
// The angle of a view type's table entry that 2D Rotation Angle edits: 1 (y) for Top and Bottom, 0
// (x) for Left and Right, 2 (z) for Front and Back; -1 for Free and Isometric.
int rotation_angle_axis(int viewType);
