// Small vector helpers of steering, orders and navigation: value-returning forms of the
// game's vector operations and saturating conversions of floating values to fixed-point
// angles and integers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/mathlib.h"
#include "core/types.h"

namespace steermath {

// Column i of a placement's rotation (0 forward, 1 lateral, 2 up).
inline Vector3d column(const Placement& p, int i) { return {p.rot[0][i], p.rot[1][i], p.rot[2][i]}; }
// v / |v|; a zero vector stays zero.
inline Vector3d unit(const Vector3d& v) {
    Vector3d out;
    return vec3d_normalise(out, v);
}
inline bool is_zero(const Vector3d& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }
// v / |v|, or fallback for a zero or not finite vector (geometry that must never turn NaN).
inline Vector3d unit_or(const Vector3d& v, const Vector3d& fallback) {
    const double len = vec3d_length(v);
    if (!(len > 0.0) || !std::isfinite(len)) return fallback;
    return {v.x / len, v.y / len, v.z / len};
}
inline Vector3d scaled(const Vector3d& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
inline Vector3d plus(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3d minus(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double distance(const Vector3d& a, const Vector3d& b) { return vec3d_length(minus(a, b)); }
// Two points each moving straight on, d0 the second's offset from the first at time 0 and v the
// offset's rate of change: the nearest they come within times 0..t_max, and when.
struct Pass {
    double distance, time;
};
inline Pass nearest_pass(const Vector3d& d0, const Vector3d& v, double t_max) {
    const double vv = vec3d_dot(v, v);
    const double t = vv > 0 ? std::clamp(-vec3d_dot(d0, v) / vv, 0.0, t_max) : 0.0;
    return {vec3d_length(plus(d0, scaled(v, t))), t};
}

// trunc(v) held to the int32 range (NaN gives 0).
inline int32_t int_from(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7fffffff;
    if (v <= -2147483647.0) return -0x7fffffff;
    return static_cast<int32_t>(v);
}
// A fixed-point angle from a signed float count of units (trunc, held to the int32 range).
inline Angle angle_from(double v) { return static_cast<Angle>(int_from(v)); }

}  // namespace steermath
