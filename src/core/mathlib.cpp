/*
 * Does the vector, angle and matrix arithmetic for placing and turning objects. An angle is a
 * fraction of a turn in 32 bits, 0x40000000 being a quarter; fixed_sincos looks it up in
 * sine_table and yields values where 0x40000000 is 1.0, and rotate_columns mixes two matrix
 * columns with them. The vector functions finish reading their inputs before they write out, so
 * out may be one of the inputs. The mesh functions move vertices between two layouts whose axes
 * are in a different order.
 */
#include "core/mathlib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

int32_t sine_table[513];

void sine_table_build() {
    // Covers a quarter turn in 512 steps, scaled by 2^31: entry 256, the sine of 45 degrees, is
    // 1518500250.
    for (int i = 0; i < 512; ++i)
        sine_table[i] = static_cast<int32_t>(std::sin(i * M_PI / 1024.0) * 2147483648.0 + 0.5);
    // A sine of 1 would be 2^31, one more than an int32 holds.
    sine_table[512] = 0x7fffffff;
}

namespace {
// Every turn and every angle lookup reads the table; with it still zero a turn would collapse a
// rotation to nothing, so it is filled before any program's main runs.
[[maybe_unused]] const bool g_sine_table_ready = (sine_table_build(), true);
}  // namespace

Vector3d& vec3d_zero(Vector3d& out) {
    out = Vector3d{};
    return out;
}

Vector3d& vec3d_set(Vector3d& out, double x, double y, double z) {
    out = Vector3d{x, y, z};
    return out;
}

Vector3d& vec3d_add(Vector3d& out, const Vector3d& a, const Vector3d& b) {
    out = Vector3d{a.x + b.x, a.y + b.y, a.z + b.z};
    return out;
}

Vector3d& vec3d_sub(Vector3d& out, const Vector3d& a, const Vector3d& b) {
    out = Vector3d{a.x - b.x, a.y - b.y, a.z - b.z};
    return out;
}

Vector3d& vec3d_scale(Vector3d& out, const Vector3d& v, float f) {
    out = Vector3d{v.x * f, v.y * f, v.z * f};
    return out;
}

Vector3d& vec3d_negate(Vector3d& out, const Vector3d& v) {
    out = Vector3d{-v.x, -v.y, -v.z};
    return out;
}

Vector3d& vec3d_cross(Vector3d& out, const Vector3d& a, const Vector3d& b) {
    out = Vector3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return out;
}

Vector3d& vec3d_mul_matrix(Vector3d& out, const Vector3d& v, const float m[3][3]) {
    Vector3d r;
    r.x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z;
    r.y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z;
    r.z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z;
    out = r;
    return out;
}

// Multiplies by the transpose, which undoes vec3d_mul_matrix when m is a pure rotation.
Vector3d& vec3d_mul_matrix_t(Vector3d& out, const Vector3d& v, const float m[3][3]) {
    Vector3d r;
    r.x = m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z;
    r.y = m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z;
    r.z = m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z;
    out = r;
    return out;
}

Vector3d& vec3d_normalise(Vector3d& out, const Vector3d& v) {
    if (v.x == 0.0 && v.y == 0.0 && v.z == 0.0) return vec3d_zero(out);
    float len = static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    // Catches vectors too short for a float length: components of 1e-50 pass the test above, yet
    // len becomes 0 and its inverse would be infinite.
    if (len == 0.0f) return vec3d_zero(out);
    float inv = 1.0f / len;
    out = Vector3d{v.x * inv, v.y * inv, v.z * inv};
    return out;
}

double vec3d_length(const Vector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double vec3d_dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool vec3d_opposed(const Vector3d& a, const Vector3d& b) { return vec3d_dot(a, b) < 0.0; }

bool vec3d_exceeds(const Vector3d& v, float limit) {
    // Shortcut only: a vector with one long component fails it and is decided by the squares.
    if (std::fabs(v.x) > limit && std::fabs(v.y) > limit && std::fabs(v.z) > limit) return true;
    return v.x * v.x + v.y * v.y + v.z * v.z > static_cast<double>(limit) * limit;
}

bool vec3_within(const Vector3d& v, float r) {
    // The negated form also rejects NaN. Both tests are strict, so (3, 4, 0) is not within 5,
    // whereas vec3d_near accepts a difference of exactly that length.
    if (!(std::fabs(v.x) < r && std::fabs(v.y) < r && std::fabs(v.z) < r)) return false;
    return v.x * v.x + v.y * v.y + v.z * v.z < static_cast<double>(r) * r;
}

bool vec3d_near(const Vector3d& a, const Vector3d& b, float limit) {
    Vector3d d;
    vec3d_sub(d, a, b);
    if (std::fabs(d.x) > limit || std::fabs(d.y) > limit || std::fabs(d.z) > limit) return false;
    return d.x * d.x + d.y * d.y + d.z * d.z <= static_cast<double>(limit) * limit;
}

int vec3d_pseudo_angle(int& side, const Vector3d& a, const Vector3d& b, const Vector3d& ref) {
    side = 0;
    Vector3d k;
    vec3d_cross(k, a, b);
    // For unit vectors the length of k is the sine of the angle between them, and the shift below
    // scales it to 1024. So 30 degrees gives about 512 and 150 degrees about 2048 - 512 = 1536:
    // the result grows with the angle but not evenly.
    const int64_t m = static_cast<int64_t>(vec3d_length(k) * 1073741824.0);
    const bool opposed = vec3d_dot(a, b) < 0.0;
    if (m == 0) {
        // Parallel: the same direction is no deviation; exactly opposite is the largest.
        if (!opposed) return 0;
        side = 1;
        return 2048;
    }
    side = vec3d_dot(k, ref) < 0.0 ? -1 : 1;
    int64_t r = m >> 20;
    if (opposed) r = 2048 - r;
    if (r < 0) r = 0;
    return static_cast<int>(r);
}

int32_t muldiv_saturate(int32_t a, int32_t b, int32_t c) {
    const int64_t p = static_cast<int64_t>(a) * b;
    // Division by zero saturates by the sign of the product; a zero product counts as positive.
    if (c == 0) return p < 0 ? -0x7fffffff : 0x7fffffff;
    const int64_t q = p / c;  // |p| <= 2^62, so no overflow even for c = -1
    if (q > 0x7fffffff) return 0x7fffffff;
    // The lower limit is the negated upper one, so callers can negate any result without overflow.
    if (q < -0x7fffffff) return -0x7fffffff;
    return static_cast<int32_t>(q);
}

// Here 0x40000000 is 1.0: 0x20000000 times itself gives 0x10000000, a quarter.
int32_t fixed_mul(int32_t a, int32_t b) { return muldiv_saturate(a, b, 0x40000000); }

int32_t fixed_div(int32_t a, int32_t b) { return muldiv_saturate(a, 0x40000000, b); }

namespace {

// Converts toward zero, holding values outside the int32 range at its ends (and NaN at 0).
int32_t truncate_to_int(double v) {
    if (!(v == v)) return 0;
    // The range tests must precede the cast, which is undefined for values that do not fit.
    if (v >= 2147483647.0) return 0x7fffffff;
    if (v <= -2147483648.0) return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(v);
}

// Brings a table value from the 2^31 scale to the 2^30 scale.
int32_t half(int32_t t) { return t >> 1; }

}  // namespace

// A zero c yields an infinity or NaN, which the conversion turns into a range end or 0.
int32_t fixed_scale(float a, float b, float c) { return truncate_to_int(static_cast<double>(a) * b / c); }

int32_t float_sqrt(float x) { return truncate_to_int(std::sqrt(static_cast<double>(x))); }

void fixed_sincos(int32_t& c, int32_t& s, Angle a) {
    const int32_t* T = sine_table;
    if (a == 0) {
        c = 0x40000000;
        s = 0;
    } else if (a <= 0x200000u) {
        // Within one table step of zero the lookup would round the sine down to 0, so it is
        // interpolated: 0x100000 gives s = 1647095 and c = 0x40000000 - 2526.
        s = muldiv_saturate(3294190, static_cast<int32_t>(a), 0x200000);
        c = 0x40000000 - muldiv_saturate(5053, static_cast<int32_t>(a), 0x200000);
    } else if (a >= 0xFFE00000u) {
        // The distance back to the full turn, so 0xFFF00000 mirrors 0x100000 with s negated.
        const int32_t b = static_cast<int32_t>(0u - a);
        s = -muldiv_saturate(3294190, b, 0x200000);
        c = 0x40000000 - muldiv_saturate(5053, b, 0x200000);
    } else if (a <= 0x40000000u) {
        // The cosine is the sine of the complement, and each later quadrant folds its angle back
        // into the same quarter with signs changed. At 0x40000000 the indices are 0 and 512,
        // giving c = 0 and s = 0x3fffffff.
        c = half(T[(0x40000000u - a) >> 21]);
        s = half(T[a >> 21]);
    } else if (a < 0x80000000u) {
        c = -half(T[(a - 0x40000000u) >> 21]);
        s = half(T[(0x80000000u - a) >> 21]);
    } else if (a < 0xC0000000u) {
        c = -half(T[(0xC0000000u - a) >> 21]);
        s = -half(T[(a - 0x80000000u) >> 21]);
    } else {
        c = half(T[(a - 0xC0000000u) >> 21]);
        s = -half(T[(0xFFFFFFFFu - a) >> 21]);
    }
}

// Takes a sine where 0x7fffffff is 1.0 and returns an angle where 16384 is a quarter turn. For
// 0x40000000, one half, the search stops at i = 170 and the result is 5461, or 30 degrees.
int32_t fixed_asin(int32_t v) {
    const int32_t* T = sine_table;
    // Widened before negating, since INT32_MIN has no positive int32 counterpart.
    const int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
    int i = 0;
    for (int step = 256; step >= 1; step >>= 1)
        if (T[i + step] < m) i += step;
    // Also keeps the index i - 1 below inside the table.
    if (i == 0) return 0;
    const int64_t over = m - T[i - 1];
    const int32_t num = over > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(over);
    // The slope is that of the step before i, and m lies above T[i], so the added part is at least
    // 32.
    int32_t r = 32 * (i - 1) + muldiv_saturate(32, num, T[i] - T[i - 1]);
    return v < 0 ? -r : r;
}

int32_t fixed_acos(int32_t v) {
    // std::abs of INT32_MIN would overflow.
    const int32_t mag = v == INT32_MIN ? INT32_MAX : std::abs(v);
    return 16384 - fixed_asin(mag);
}

void placement_identity(Placement& p) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.rot[r][c] = r == c ? 1.0f : 0.0f;
    vec3d_zero(p.position);
    p.dirty = 0;
}

void placement_init(Placement& p) {
    vec3d_zero(p.position);
    placement_identity(p);
}

namespace {

// Mixes columns i and j of every row: new i = i*c - j*s, new j = i*s + j*c.
void rotate_columns(Placement& p, Angle angle, int i, int j) {
    if (angle == 0) return;
    int32_t ci, si;
    fixed_sincos(ci, si, angle);
    const float c = static_cast<float>(ci) / 1073741824.0f;
    const float s = static_cast<float>(si) / 1073741824.0f;
    for (int r = 0; r < 3; ++r) {
        // Both old values are needed for both results, so they are copied before either is
        // overwritten.
        const float a = p.rot[r][i];
        const float b = p.rot[r][j];
        p.rot[r][i] = a * c - b * s;
        p.rot[r][j] = a * s + b * c;
    }
    p.dirty = 1;
}

}  // namespace

void placement_rotate_x(Placement& p, Angle angle) { rotate_columns(p, angle, 1, 2); }

// About Y the pair is (2, 0): new 0 = 0*c + 2*s, new 2 = 2*c - 0*s.
void placement_rotate_y(Placement& p, Angle angle) { rotate_columns(p, angle, 2, 0); }

// On the identity, a quarter turn makes column 0 (0, -1, 0) and column 1 (1, 0, 0).
void placement_rotate_z(Placement& p, Angle angle) { rotate_columns(p, angle, 0, 1); }

void placement_set_column(Placement& p, int i, double x, double y, double z) {
    if (i < 0 || i > 2) return;
    p.rot[0][i] = static_cast<float>(x);
    p.rot[1][i] = static_cast<float>(y);
    p.rot[2][i] = static_cast<float>(z);
}

void placement_compose(Placement& dst, const Placement& src, const Placement& m) {
    float rot[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rot[r][c] = src.rot[r][0] * m.rot[0][c] + src.rot[r][1] * m.rot[1][c] + src.rot[r][2] * m.rot[2][c];
    Vector3d pos;
    vec3d_mul_matrix(pos, m.position, src.rot);
    vec3d_add(pos, pos, src.position);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) dst.rot[r][c] = rot[r][c];
    dst.position = pos;
}

void mesh_to_float(MeshVertexArray& mesh) {
    if (mesh.flags & MeshVertexArray::kFloatForm) return;  // already float
    // A negative count means no vertices, and a count beyond the array is cut to its size.
    const size_t n = std::min<size_t>(mesh.count < 0 ? 0 : mesh.count, mesh.doubles.size());
    std::vector<MeshVertexFloat> out(n);
    for (size_t i = 0; i < n; ++i) {
        const MeshVertexDouble& d = mesh.doubles[i];
        // The axes rotate by one place: (1, 2, 3) becomes (2, 3, 1), and v follows the same order.
        // mesh_to_double must apply the exact reverse.
        out[i].x = static_cast<float>(d.y);
        out[i].y = static_cast<float>(d.z);
        out[i].z = static_cast<float>(d.x);
        out[i].v[0] = d.v[1];
        out[i].v[1] = d.v[2];
        out[i].v[2] = d.v[0];
    }
    mesh.floats = std::move(out);
    mesh.doubles.clear();
    // clear alone keeps the capacity; this asks for the memory back, as only one form is held at a
    // time.
    mesh.doubles.shrink_to_fit();
    mesh.flags |= MeshVertexArray::kFloatForm;
}

void mesh_to_double(MeshVertexArray& mesh) {
    if (!(mesh.flags & MeshVertexArray::kFloatForm)) return;  // already double
    const size_t n = std::min<size_t>(mesh.count < 0 ? 0 : mesh.count, mesh.floats.size());
    std::vector<MeshVertexDouble> out(n);
    for (size_t i = 0; i < n; ++i) {
        const MeshVertexFloat& f = mesh.floats[i];
        out[i].x = f.z;
        out[i].y = f.x;
        out[i].z = f.y;
        out[i].v[0] = f.v[2];
        out[i].v[1] = f.v[0];
        out[i].v[2] = f.v[1];
    }
    mesh.doubles = std::move(out);
    mesh.floats.clear();
    mesh.floats.shrink_to_fit();
    // The complement is computed as int, hence the cast back to 16 bits.
    mesh.flags = static_cast<uint16_t>(mesh.flags & ~MeshVertexArray::kFloatForm);
}
