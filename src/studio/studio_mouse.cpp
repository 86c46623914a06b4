// The arithmetic of the view's mouse handling.
#include "studio/studio_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/appkit/appkit.h"

namespace appkit = plat::appkit;

// The remainder from fmod keeps the sign of a and lies strictly between -360 and 360, so one
// correction is enough: 540 gives 180, and -190 gives 170. Both 180 and -180 can come out, as
// neither is corrected.
float wrap_degrees(float a) {
    a = std::fmod(a, 360.0f);  // whole turns first: a step may be many turns long
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

bool camera_drag(int flags, float dx, float dy, CameraDrag& c) {
    // Scene units per pixel for pan and dolly, 0.2 with the defaults; the orbit uses rotationSpeed
    // alone.
    const float step = c.moveStep * c.movementSpeed;
    bool applied = true;
    if (flags == appkit::MK_RBUTTON) {
        c.angles.y -= dx * c.rotationSpeed;
        c.angles.x -= dy * c.rotationSpeed;
    } else if (flags == (appkit::MK_RBUTTON | appkit::MK_SHIFT)) {
        if (c.fly) {
            c.position = c.position - c.world.GetXAxis() * (dx * step) + c.world.GetYAxis() * (dy * step);
        } else {
            // Without the fly camera the pan follows the fixed axes, at half the fly rate and with
            // both signs reversed: dx = 10 at step 0.2 adds 1 to x.
            c.position.x += dx * step * 0.5f;
            c.position.y -= dy * step * 0.5f;
        }
    } else if (flags == (appkit::MK_RBUTTON | appkit::MK_CONTROL)) {
        if (c.fly) c.position = c.position - c.world.GetZAxis() * (dy * step);
        else c.position.z -= dy * step;
    } else {
        applied = false;
    }
    // Wrapped even when no case applied, so a false return can still bring stored angles into
    // range.
    c.angles.x = wrap_degrees(c.angles.x);
    c.angles.y = wrap_degrees(c.angles.y);
    c.angles.z = wrap_degrees(c.angles.z);
    return applied;
}

std::array<std::array<int, 2>, 4> box_corners(int flags, int ax, int ay, int x, int y) {
    int w = x - ax, h = y - ay;
    if (flags == appkit::MK_SHIFT) {
        // The longer side sets both lengths: w = 30, h = -50 becomes 50 and -50.
        if (std::abs(w) > std::abs(h)) h = h < 0 ? -std::abs(w) : std::abs(w);
        else w = w < 0 ? -std::abs(h) : std::abs(h);
    }
    return {{{ax, ay}, {ax + w, ay}, {ax + w, ay + h}, {ax, ay + h}}};
}

std::vector<std::array<int, 2>> polygon_corners(int ax, int ay, int x, int y, float step, int count) {
    const double ddx = x - ax, ddy = y - ay;
    double a = std::atan2(ddy, ddx);
    if (ddx < 0) a += 3.14159265358979323846;
    const double radius = std::sqrt(ddx * ddx + ddy * ddy);
    std::vector<std::array<int, 2>> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({static_cast<int>(ax + radius * std::cos(a)), static_cast<int>(ay + radius * std::sin(a))});
        a += step;
    }
    return out;
}

double light_ray_cosine(const Vector3& start, const Vector3& end, const Vector3& light) {
    const double rx = end.x - start.x, ry = end.y - start.y, rz = end.z - start.z;
    const double lx = light.x - start.x, ly = light.y - start.y, lz = light.z - start.z;
    const double r = std::sqrt(rx * rx + ry * ry + rz * rz), l = std::sqrt(lx * lx + ly * ly + lz * lz);
    // Written as negated comparisons so that a NaN length also ends here; the 0 returned counts as
    // a miss in light_ray_hits.
    if (!(r > 0.0) || !(l > 0.0)) return 0.0;
    return (rx * lx + ry * ly + rz * lz) / (r * l);
}

// The limit is a cone of about 8 degrees around the ray; a light behind the start has a negative
// cosine and misses.
bool light_ray_hits(double cosine) { return 1.0 - cosine < 0.01; }

int pane_at(const Viewport panes[5], int x, int yUp) {
    for (int i = 1; i <= 4; ++i) {
        const Viewport& p = panes[i];
        // The far edges are excluded, so panes that touch never both claim a pixel.
        if (x >= p.x && x < p.x + p.width && yUp >= p.y && yUp < p.y + p.height) return i;
    }
    return 0;
}

void clamp_to_pane(const Viewport& p, int clientHeight, int& x, int& y) {
    // An empty pane would give std::clamp an upper bound below its lower one, which is undefined,
    // so the point stays as it is.
    if (p.width <= 0 || p.height <= 0) return;
    x = std::clamp(x, p.x, p.x + p.width - 1);
    // The pane's top row, counted from the window top, is clientHeight - (p.y + p.height).
    const int top = clientHeight - (p.y + p.height);
    y = std::clamp(y, top, top + p.height - 1);
}

Vector3 without_axis_noise(const Vector3& move) {
    const float most = std::max({std::fabs(move.x), std::fabs(move.y), std::fabs(move.z)});
    // The limit is relative to the move: for (5, 0.0003, 2) it is 0.0005, so y becomes 0.
    auto keep = [most](float v) { return std::fabs(v) < most * 1e-4f ? 0.0f : v; };
    return Vector3(keep(move.x), keep(move.y), keep(move.z));
}
