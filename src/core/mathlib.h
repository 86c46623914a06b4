// Vector, placement and fixed-point helpers of the game core.
//
// Angles are unsigned 32-bit, one turn = 2^32. Sines, cosines and fixed-point fractions use a
// scale of 2^30 (1.0 = 0x40000000). Vector operations write into the caller's output and return it.
#pragma once

#include <cstdint>

#include "core/types.h"

// 513 entries: entry i = sin(i * pi / 1024) * 2^31 rounded; entry 512 = 0x7fffffff.
// Zeros until sine_table_build runs at start-up.
extern int32_t sine_table[513];
// Fills sine_table; start-up calls it once before any flight.
void sine_table_build();

Vector3d& vec3d_zero(Vector3d& out);
Vector3d& vec3d_set(Vector3d& out, double x, double y, double z);
Vector3d& vec3d_add(Vector3d& out, const Vector3d& a, const Vector3d& b);
Vector3d& vec3d_sub(Vector3d& out, const Vector3d& a, const Vector3d& b);
Vector3d& vec3d_scale(Vector3d& out, const Vector3d& v, float f);
Vector3d& vec3d_negate(Vector3d& out, const Vector3d& v);
Vector3d& vec3d_cross(Vector3d& out, const Vector3d& a, const Vector3d& b);
// M * v: component i is row i of m dotted with v.
Vector3d& vec3d_mul_matrix(Vector3d& out, const Vector3d& v, const float m[3][3]);
// M^T * v: component i is column i of m dotted with v.
Vector3d& vec3d_mul_matrix_t(Vector3d& out, const Vector3d& v, const float m[3][3]);
// v / |v| with single-precision scale; a zero vector stays zero.
Vector3d& vec3d_normalise(Vector3d& out, const Vector3d& v);

double vec3d_length(const Vector3d& v);
double vec3d_dot(const Vector3d& a, const Vector3d& b);
// True when a and b point away from each other (dot product below 0).
bool vec3d_opposed(const Vector3d& a, const Vector3d& b);
// True when v is longer than limit.
bool vec3d_exceeds(const Vector3d& v, float limit);
// True when a - b is no longer than limit.
bool vec3d_near(const Vector3d& a, const Vector3d& b, float limit);
// True when every component's absolute value is below r and x*x + y*y + z*z < r*r.
bool vec3_within(const Vector3d& v, float r);
// Deviation between unit vectors a and b: 0 same direction, 1024 perpendicular, 2048 opposite.
// side is -1 or +1 by the side of ref the turn from a to b lies on, 0 when they are parallel.
int vec3d_pseudo_angle(int& side, const Vector3d& a, const Vector3d& b, const Vector3d& ref);

// a * b / c with a 64-bit product, truncated toward zero, saturated to +-0x7fffffff
// (also when c is 0, by the sign of the product).
int32_t muldiv_saturate(int32_t a, int32_t b, int32_t c);
int32_t fixed_mul(int32_t a, int32_t b);  // a * b in 2^30 fixed point
int32_t fixed_div(int32_t a, int32_t b);  // a / b in 2^30 fixed point
// a * b / c in floating point, truncated toward zero.
int32_t fixed_scale(float a, float b, float c);
// sqrt(x) truncated toward zero.
int32_t float_sqrt(float x);
// Cosine and sine of an angle, scaled by 2^30, from the sine table (no interpolation).
void fixed_sincos(int32_t& cos_out, int32_t& sin_out, Angle angle);
// Arcsine of v / 2^31 in 1/65536 turns (signed; a quarter turn is 16384).
int32_t fixed_asin(int32_t v);
// Arccosine of |v| / 2^31 in 1/65536 turns, 0..16384.
int32_t fixed_acos(int32_t v);

void placement_init(Placement& p);
void placement_identity(Placement& p);
void placement_rotate_x(Placement& p, Angle angle);  // about X: mixes columns 1 and 2
void placement_rotate_y(Placement& p, Angle angle);  // about Y: mixes columns 0 and 2
void placement_rotate_z(Placement& p, Angle angle);  // about Z: mixes columns 0 and 1
// Sets rotation column i (0..2); leaves the dirty flag alone.
void placement_set_column(Placement& p, int i, double x, double y, double z);
// dst = src composed with m (m given in src's frame, dst in src's parent frame).
void placement_compose(Placement& dst, const Placement& src, const Placement& m);

// Convert a vertex array between its double and float forms (axes and values rotated).
void mesh_to_float(MeshVertexArray& mesh);
void mesh_to_double(MeshVertexArray& mesh);
