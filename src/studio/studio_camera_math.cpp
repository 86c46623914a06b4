// The arithmetic of the camera keys, the orbit, the revolving lights, the view types' turns and the
// camera that frames a scene.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/zqModel.h"
#include "studio/resource.h"
#include "studio/studio_camera.h"
#include "studio/studio_tags.h"

float move_step_up(float step) {
    const float next = step + 0.1f;
    return next > 10.0f ? 0.1f : next;
}

float move_step_down(float step) {
    const float next = step - 0.1f;
    return next < 0.1f ? 0.1f : next;
}

bool clip_planes_valid(float nearClip, float farClip) {
    return nearClip >= kMinNearClip && nearClip < farClip && farClip <= kMaxFarClip;
}

ClipPlanes clip_planes_within(float nearClip, float farClip) {
    const float lowestFar = std::nextafter(kMinNearClip, kMaxFarClip);
    ClipPlanes p;
    p.farClip = std::isnan(farClip) ? kMaxFarClip : std::clamp(farClip, lowestFar, kMaxFarClip);
    p.nearClip = std::isnan(nearClip) ? kMinNearClip
                                      : std::clamp(nearClip, kMinNearClip, std::nextafter(p.farClip, 0.0f));
    return p;
}

float near_clip_up(float nearClip, float farClip) {
    const float next = nearClip + 0.01f;
    return clip_planes_valid(next, farClip) ? next : nearClip;
}

float near_clip_down(float nearClip) { return std::max(nearClip - 0.01f, kMinNearClip); }

float far_clip_up(float farClip) { return std::min(farClip + 10.0f, kMaxFarClip); }

float far_clip_down(float farClip, float nearClip) {
    const float next = farClip - 10.0f;
    return next > nearClip ? next : farClip;
}

float orbit_degrees(int64_t elapsedMs, float speed) {
    return static_cast<float>(static_cast<double>(elapsedMs) * 2.0 * speed * 0.00314159);
}

float orbit_angle(float angle, int64_t elapsedMs, float speed) {
    const double turned = static_cast<double>(angle) + static_cast<double>(orbit_degrees(elapsedMs, speed));
    if (!std::isfinite(turned)) return std::isfinite(angle) ? angle : 0.0f;
    return static_cast<float>(std::fmod(turned, 360.0));
}

Vector3 revolve_position(const Vector3& b, int axis, float speed, int64_t elapsedMs) {
    const double turn = static_cast<double>(elapsedMs) * 2.0 * speed * 0.00314159;
    auto spin = [&](float u, float v, float& outU, float& outV) {
        const double r = std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v);
        const double a = std::atan2(u, v) + turn;
        outU = static_cast<float>(r * std::sin(a));
        outV = static_cast<float>(r * std::cos(a));
    };
    Vector3 p = b;
    if (axis == 0) spin(b.y, b.z, p.y, p.z);
    else if (axis == 1) spin(b.x, b.z, p.x, p.z);
    else spin(b.x, b.y, p.x, p.y);
    return p;
}

int view_type_of_command(int id) {
    return id >= ID_VIEW_TYPE_FIRST && id < ID_VIEW_TYPE_FIRST + 8 ? id - ID_VIEW_TYPE_FIRST : -1;
}

int second_type_of_command(int id) {
    return id >= ID_SECOND_TYPE_FIRST && id < ID_SECOND_TYPE_FIRST + 8 ? id - ID_SECOND_TYPE_FIRST : -1;
}

int rotation_angle_axis(int viewType) {
    switch (viewType) {
    case 1:
    case 2: return 1;
    case 3:
    case 4: return 0;
    case 5:
    case 6: return 2;
    default: return -1;
    }
}

namespace {

enum { kTop = 1, kBottom = 2, kLeft = 3, kRight = 4, kFront = 5, kBack = 6 };

Matrix4 turn(int axis, float degrees) {
    Matrix4 m;
    if (axis == 0) m.RotateX(degrees);
    else if (axis == 1) m.RotateY(degrees);
    else m.RotateZ(degrees);
    return m;
}

}  // namespace

Matrix4 studio_view_rotation(int type, const Vector3& a, bool fly) {
    // The turns in the order they are multiplied; each one multiplied later meets the point first.
    Matrix4 m;
    auto then = [&m](int axis, float degrees) { m = turn(axis, degrees) * m; };
    if (fly) {
        then(0, -a.x);
        then(1, -a.y);
    } else {
        const bool sideways = type == kLeft || type == kRight;
        const bool vertical = type == kTop || type == kBottom;
        const bool facing = type == kFront || type == kBack;
        if (!sideways) then(0, -a.x);
        if (!vertical) then(1, -a.y);
        if (!facing) then(2, a.z);
        if (sideways) then(0, -a.x);
        if (vertical) then(1, -a.y);
        if (facing) then(2, a.z);
    }
    // Half a turn about y before all of them: the eye stands in front of the model looking back at
    // it. (A mirror in z at the end instead would show every view the wrong way round.)
    then(1, 180.0f);
    return m;
}

Matrix4 studio_view_matrix(int type, const Vector3& angles, bool fly, const Vector3& c) {
    const Matrix4 rotation = studio_view_rotation(type, angles, fly);
    Matrix4 move;
    if (fly) {
        move.SetTranslation(Vector3(-c.x, -c.y, -c.z));
        return move * rotation;
    }
    move.SetTranslation(Vector3(-c.x, -c.y, c.z));
    return rotation * move;
}

namespace {

// The offset across the screen (along one eye axis: e the corners' coordinates on it, z their
// depths from the eye) that puts the corners' outermost projections at equal distances either
// side of the middle.
float balanced_offset(const std::vector<float>& e, const std::vector<float>& z) {
    float a = -1e30f, b = 1e30f;
    for (size_t i = 0; i < e.size(); ++i) {
        a = std::max(a, e[i]);
        b = std::min(b, e[i]);
    }
    for (int step = 0; step < 60; ++step) {
        const float c = (a + b) * 0.5f;
        float high = -1e30f, low = 1e30f;
        for (size_t i = 0; i < e.size(); ++i) {
            high = std::max(high, (e[i] - c) / z[i]);
            low = std::min(low, (e[i] - c) / z[i]);
        }
        if (high + low > 0.0f) b = c;
        else a = c;
    }
    return (a + b) * 0.5f;
}

}  // namespace

void model_drawn_points(const zqModel& node, const Matrix4* view, const TagLines& lines, std::vector<Vector3>& out) {
    // Each node's box as its last update placed and turned it.
    if (node.GetMesh()) out.insert(out.end(), std::begin(node.corners), std::end(node.corners));
    Matrix4 world;
    node.GetWorldMatrix(world);
    // The eye in the node's space, which the quads' pictures and rectangles turn toward.
    const Matrix4 to_eye = view ? world * *view : Matrix4();
    Matrix4 back;
    if (view) back.Invert(to_eye);
    const Vector3 eye = back.Transform(Vector3(0, 0, 0));
    std::vector<Vector3> shape;
    for (const ModelTag* t = node.tags; t; t = t->next) {
        if (!view) {
            for (int k = 0; k < t->pointCount; ++k) out.push_back(world.Transform(t->Point(k)));
            continue;
        }
        // A model draws the pictures of the nodes it draws, those with a mesh.
        if (node.GetMesh() && TagShowsPicture(*t)) {
            Vector3 q[4];
            TagPictureCorners(*t, to_eye, q);
            for (const Vector3& p : q) out.push_back(world.Transform(p));
        }
        if (!lines.shown || tag_hidden(*t, lines.hiddenColour)) continue;
        tag_shape(*t, eye, shape);
        for (const Vector3& p : shape) out.push_back(world.Transform(p));
    }
    for (int i = 0; i < node.GetChildCount(); ++i) model_drawn_points(*node.GetChild(i), view, lines, out);
}

void points_box(std::span<const Vector3> points, Vector3& lo, Vector3& hi) {
    lo = Vector3(1e30f, 1e30f, 1e30f);
    hi = Vector3(-1e30f, -1e30f, -1e30f);
    for (const Vector3& p : points) {
        lo.KeepMin(p);
        hi.KeepMax(p);
    }
}

CameraFit studio_fit_camera(std::span<const Vector3> points, int type, const Vector3& angles, bool fly,
                            float aspect, bool parallel) {
    const Matrix4 rotation = studio_view_rotation(type, angles, fly);
    const size_t n = points.size();
    std::vector<float> ex(n), ey(n), ez(n);
    Vector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 e = rotation.Transform(points[i]);
        ex[i] = e.x;
        ey[i] = e.y;
        ez[i] = e.z;
        low.KeepMin(e);
        high.KeepMax(e);
    }
    const float tan30 = std::tan(30.0f * 0.017453292f);
    const float spare = 1.1f;
    const float wide = aspect > 0.0f ? aspect : 1.0f;
    const float across = tan30 * wide / spare, down = tan30 / spare;
    // The near side in front of the eye by a twentieth of what the view spans of the scene.
    const float nearSide = std::max(0.05f * std::max(high.x - low.x, high.y - low.y), 0.001f) - low.z;
    float d = 0.0f, mx = (low.x + high.x) * 0.5f, my = (low.y + high.y) * 0.5f;
    if (parallel) {
        // The view is as wide as 2 x distance x tan 30: the distance sets the width too.
        d = std::max({(high.x - low.x) * 0.5f * spare / tan30, (high.y - low.y) * 0.5f * spare * wide / tan30, nearSide});
    } else {
        // Corner i shows inside the pane when |e - offset| <= half angle x (z + d) on each axis;
        // the least distance for which some offset holds every corner, on either axis.
        float ax = -1e30f, bx = 1e30f, ay = -1e30f, by = 1e30f;
        for (size_t i = 0; i < n; ++i) {
            ax = std::max(ax, ex[i] - across * ez[i]);
            bx = std::min(bx, ex[i] + across * ez[i]);
            ay = std::max(ay, ey[i] - down * ez[i]);
            by = std::min(by, ey[i] + down * ez[i]);
        }
        d = std::max({(ax - bx) / (2.0f * across), (ay - by) / (2.0f * down), nearSide});
        std::vector<float> z(n);
        for (size_t i = 0; i < n; ++i) z[i] = ez[i] + d;
        mx = balanced_offset(ex, z);
        my = balanced_offset(ey, z);
    }
    CameraFit fit;
    fit.distance = d;
    fit.nearest = d + low.z;
    fit.farthest = d + high.z;
    if (fly) {
        Matrix4 back;
        back.SetTransposedRotation(rotation);
        fit.camera = back.Transform(Vector3(mx, my, -d));
    } else {
        fit.camera = Vector3(mx, my, d);
    }
    return fit;
}
