// The arithmetic of the view's camera keys, its orbit, the revolving lights, the view types' turns
// and the camera that frames a scene, apart from the view.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/gfxmath.h"

// S: the move step plus 0.1, back to 0.1 once the sum passes 10. Ctrl+Shift+S: minus 0.1, never
// below 0.1.
float move_step_up(float step);
float move_step_down(float step);
// The one range of the view's clip planes, whatever sets them (Set Clip Planes, the keys, Zoom
// Extents and the view types that run it): kMinNearClip <= near < far <= kMaxFarClip. The depth
// buffer's steps grow with the distance squared over the near plane: a nearer near plane (or a
// farther far one, beyond which float depth keeps no more) leaves the view unable to tell a
// model's near side from its far side. The smallest near plane is the one the view starts with.
constexpr float kMinNearClip = 0.001f, kMaxFarClip = 1.0e6f;
struct ClipPlanes {
    float nearClip = kMinNearClip;
    float farClip = 20000.0f;
};
// Whether the planes are numbers within that range.
bool clip_planes_valid(float nearClip, float farClip);
// The planes brought within it: each to the nearest end of it (a far plane that is not a number to
// kMaxFarClip, a near plane that is not one to kMinNearClip), then the near plane in front of the
// far one.
ClipPlanes clip_planes_within(float nearClip, float farClip);
// Shift+N: the near plane 0.01 farther, unless that would bring it to or past the far plane.
// Ctrl+Shift+N: the near plane 0.01 closer, stopping at kMinNearClip. Shift+F: the far plane 10
// farther, stopping at kMaxFarClip. Ctrl+Shift+F: the far plane 10 closer, unless that would bring
// it to or in front of the near plane (each stays where it was otherwise).
float near_clip_up(float nearClip, float farClip);
float near_clip_down(float nearClip);
float far_clip_up(float farClip);
float far_clip_down(float farClip, float nearClip);
// Degrees the orbiting camera turns in `elapsedMs` at `speed` (6.283 degrees per second at 1).
float orbit_degrees(int64_t elapsedMs, float speed);
// The orbit axis's camera angle after `elapsedMs` at `speed`: angle + orbit_degrees, kept within
// one turn either way (the same direction of view), so that it never grows past what a float
// holds; an angle or turn that is no finite number leaves a finite angle as it was (0 otherwise).
float orbit_angle(float angle, int64_t elapsedMs, float speed);
// Where a revolving light is `elapsedMs` after its start: its base position turned about the axis
// (0 x, 1 y, 2 z) by speed turns per second, keeping the coordinate along the axis.
Vector3 revolve_position(const Vector3& base, int axis, float speed, int64_t elapsedMs);
// The view type (0 Free to 7 Isometric) a View Type or Second Type command sets, or -1.
int view_type_of_command(int id);
int second_type_of_command(int id);
// The angle of a view type's table entry that 2D Rotation Angle edits: 1 (y) for Top and Bottom, 0
// (x) for Left and Right, 2 (z) for Front and Back; -1 for Free and Isometric.
int rotation_angle_axis(int viewType);

// The view types' turns. The eye looks along its +z with +x to the right and +y up (left-handed,
// as the scene). A scene point is first turned half round the y axis, so that with no angles the
// eye faces the model's nose from in front of it (the model's +x on the left), then by the type's
// angles in degrees: Fly about y by -y, then about x by -x; Track about z by z, y by -y, then x by
// -x, except that the in-plane angle of an axis view (y of Top and Bottom, x of Left and Right, z
// of Front and Back) comes first. Rotation only, without the camera's place.
Matrix4 studio_view_rotation(int viewType, const Vector3& angles, bool fly);
// The view matrix of a camera at `camera`: Fly, the eye at that scene point; Track, the turned
// scene moved by -x and -y across the screen and pushed z away from the eye.
Matrix4 studio_view_matrix(int viewType, const Vector3& angles, bool fly, const Vector3& camera);

class zqModel;
// What a view shows of tags besides their pictures: their lines (the tag shapes the view draws
// while Primitives is on), except those of the hidden colour.
struct TagLines {
    bool shown = false;
    uint32_t hiddenColour = 0;
};
// The points of what a view draws of a model, as the scene places and turns it (after the model's
// update), added to out: the corners of every node's mesh box, the corners of the picture of each
// animated tag (ANIMATE, SINGLEFRAME) and, when shown, the points of each tag's lines. Pictures and
// the lines of quads turn toward the eye: `view` is the view matrix they are seen through. Without
// one (null), the tags' own points stand for both.
void model_drawn_points(const zqModel& model, const Matrix4* view, const TagLines& lines, std::vector<Vector3>& out);
// The box along the scene's axes that holds the points.
void points_box(std::span<const Vector3> points, Vector3& lo, Vector3& hi);

// Where a camera of a view type frames the scene's points (the corners of its models' boxes) in a
// viewport of the given aspect (width / height; the perspective's height spans 60 degrees, a
// parallel view's width is 2 x distance x tan 30 degrees): every point inside with a tenth to
// spare, the outermost ones equally far either side of the middle, the nearest in front of the
// eye. The camera as the view matrix takes it, the distance from the eye to the depth of the
// scene's origin (it may be negative when the scene lies far beyond the origin), and the depths of
// the nearest and farthest points.
struct CameraFit {
    Vector3 camera;
    float distance = 0.0f;
    float nearest = 0.0f, farthest = 0.0f;
};
CameraFit studio_fit_camera(std::span<const Vector3> points, int viewType, const Vector3& angles, bool fly,
                            float aspect, bool parallel);
