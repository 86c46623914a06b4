// The arithmetic of the camera keys, the orbit and the revolving lights.
#include <cmath>

#include "studio/resource.h"
#include "studio/studio_camera.h"

float move_step_up(float step) {
    const float next = step + 0.1f;
    return next > 10.0f ? 0.1f : next;
}

float move_step_down(float step) {
    const float next = step - 0.1f;
    return next < 0.1f ? 0.1f : next;
}

float near_clip_down(float nearClip) {
    const float next = nearClip - 0.01f;
    return next < 0.0f ? 0.0f : next;
}

float far_clip_down(float farClip, float nearClip) {
    const float next = farClip - 10.0f;
    return next > nearClip ? next : farClip;
}

float orbit_degrees(int64_t elapsedMs, float speed) {
    return static_cast<float>(static_cast<double>(elapsedMs) * 2.0 * speed * 0.00314159);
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
