/*
 * Checks the fixed-point trigonometry, the saturating arithmetic, the vector and placement
 * functions and the conversion of mesh vertices, mostly against values worked out by hand. Angles
 * are unsigned 32-bit numbers with a full turn at 2^32, so 0x40000000 is a quarter turn. The sine
 * table holds the first quarter in 512 steps scaled by 2^31, while fixed_sincos answers with 1.0
 * as 2^30. The placement tests build on the same angles, and the first test must run before the
 * fixture rebuilds the table, or it would prove nothing about the state at program start.
 */
#include "core/mathlib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Programs turn craft without building the table themselves (the game once filled a private
// copy, and every turn of more than a sliver zeroed the craft's rotation): the table is ready
// before main. Registered before the suite below, which builds it again.
TEST(SineTableAtStart, IsFilledAndATurnKeepsARotation) {
    // Entry 512 is the sine of a quarter turn. A full 2^31 does not fit in an int32_t, so the
    // entry stops one below.
    EXPECT_EQ(sine_table[512], 0x7fffffff);
    Placement p;
    placement_identity(p);
    placement_rotate_z(p, 0x40000000u);  // a quarter turn
    EXPECT_NEAR(p.rot[0][0], 0.0f, 1e-6);
    // The absolute value leaves the direction of the turn to the placement tests; here it matters
    // that the rotation has not collapsed to zeros.
    EXPECT_NEAR(std::fabs(p.rot[1][0]), 1.0f, 1e-6);
    EXPECT_NEAR(std::fabs(p.rot[0][1]), 1.0f, 1e-6);
}

class MathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sine_table_build(); }
};

TEST_F(MathTest, SineTableEntries) {
    EXPECT_EQ(sine_table[0], 0);
    EXPECT_EQ(sine_table[512], 0x7fffffff);
    // Entry i stands for the angle i * pi / 1024, so 256 is 45 degrees. Adding 0.5 before the cast
    // rounds a positive value to the nearest integer.
    EXPECT_EQ(sine_table[256], static_cast<int32_t>(std::sin(M_PI / 4) * 2147483648.0 + 0.5));
    EXPECT_EQ(sine_table[1], 6588387);  // sin(pi/1024) * 2^31 rounded
    for (int i = 1; i <= 512; ++i) EXPECT_GT(sine_table[i], sine_table[i - 1]) << i;
}

// Expected results for one angle, with 1.0 written as 0x40000000.
struct SinCosCase {
    uint32_t angle;
    int32_t cos, sin;
};

TEST_F(MathTest, FixedSinCosByQuadrant) {
    const int32_t* T = sine_table;
    // One table step is 0x200000 of angle, so 0x100000 lies halfway: the cosine drops by 2526,
    // half of the roughly 5053 it loses over the full step. Table values are halved by the shift,
    // from a scale of 2^31 to 2^30. In the last quadrant the sine is taken one entry lower, T[511]
    // and T[255], so it is not an exact mirror of the first.
    const SinCosCase cases[] = {
        {0, 0x40000000, 0},
        {0x40000000, 0, 0x3fffffff},
        {0x100000, 0x40000000 - 2526, 1647095},               // linear first step
        {0xFFF00000, 0x40000000 - 2526, -1647095},            // linear last step
        {0x80000000, -0x3fffffff, 0},
        {0xC0000000, 0, -(T[511] >> 1)},
        {0x20000000, T[256] >> 1, T[256] >> 1},
        {0x60000000, -(T[256] >> 1), T[256] >> 1},
        {0xA0000000, -(T[256] >> 1), -(T[256] >> 1)},
        {0xE0000000, T[256] >> 1, -(T[255] >> 1)},
    };
    for (const auto& c : cases) {
        int32_t co, si;
        // The cosine comes out first and the sine second.
        fixed_sincos(co, si, c.angle);
        EXPECT_EQ(co, c.cos) << std::hex << c.angle;
        EXPECT_EQ(si, c.sin) << std::hex << c.angle;
    }
}

TEST_F(MathTest, FixedSinCosTracksTheRealFunction) {
    // The counter has 64 bits because a 32-bit one would wrap to small values and never reach the
    // limit of 2^32.
    for (uint64_t a = 0; a < (1ull << 32); a += 0x1234567) {
        int32_t co, si;
        fixed_sincos(co, si, static_cast<uint32_t>(a));
        double t = a / 4294967296.0 * 2 * M_PI;
        // One table step changes the result by at most about pi / 1024, or 0.0031, so the
        // tolerance allows an error of slightly more than one step.
        EXPECT_NEAR(co / 1073741824.0, std::cos(t), 0.0035) << a;
        EXPECT_NEAR(si / 1073741824.0, std::sin(t), 0.0035) << a;
    }
}

// Results are in 65536ths of a turn, so a quarter turn is 16384 and one of the 512 table steps is
// 32 units. The value of entry 1 still gives 0, which shows that small inputs are not rounded up
// to the next step.
TEST_F(MathTest, FixedAsinAndAcos) {
    EXPECT_EQ(fixed_asin(0), 0);
    EXPECT_EQ(fixed_asin(sine_table[1]), 0);
    EXPECT_NEAR(fixed_asin(0x7fffffff), 16384, 64);
    EXPECT_EQ(fixed_acos(0), 16384);
    EXPECT_EQ(fixed_acos(sine_table[1]), 16384);
    for (int32_t v : {1000000, 123456789, 1 << 30, 2000000000}) {
        EXPECT_EQ(fixed_asin(-v), -fixed_asin(v));
        // The arccosine depends on the size of its argument only: v and -v give the same angle.
        EXPECT_EQ(fixed_acos(-v), fixed_acos(v));
        // For v = 1 << 30 the sine is 0.5, the angle a twelfth of a turn, and the expected value
        // about 5461. The tolerance of 40 is a little over one table step.
        double expect = std::asin(v / 2147483648.0) / (2 * M_PI) * 65536;
        EXPECT_NEAR(fixed_asin(v), expect, 40) << v;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so negating it is the edge case; the
    // result must still not be negative.
    EXPECT_GE(fixed_acos(INT32_MIN), 0);
}

struct MulDivCase {
    int32_t a, b, c, result;
};

// The product needs more than 32 bits: 100000 * 100000 / 7 only gives 1428571428 if nothing is cut
// off in between. Quotients are truncated toward zero (-21 / 2 is -10), and results are held to
// plus or minus 0x7fffffff, so even INT32_MIN / 1 comes back as -0x7fffffff. A divisor of 0 gives
// the limit with the sign of the product.
TEST_F(MathTest, MulDivSaturate) {
    const MulDivCase cases[] = {
        {0x40000000, 0x40000000, 1, 0x7fffffff},
        {-0x40000000, 0x40000000, 1, static_cast<int32_t>(0x80000001)},
        {5, 7, 0, 0x7fffffff},
        {-5, 7, 0, -0x7fffffff},
        {7, 3, 2, 10},
        {-7, 3, 2, -10},
        {3, 4, 1, 12},
        {3, 4, -1, -12},
        {0x7fffffff, 1, 1, 0x7fffffff},
        {0x7fffffff, 2, 2, 0x7fffffff},
        {INT32_MIN, 1, 1, -0x7fffffff},
        {0x40000000, 0x40000000, 0x40000000, 0x40000000},
        {100000, 100000, 7, 1428571428},
    };
    for (const auto& c : cases)
        EXPECT_EQ(muldiv_saturate(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
    // With 1.0 as 2^30 this is a half times a half, giving a quarter; the next line divides a
    // quarter by a half.
    EXPECT_EQ(fixed_mul(0x20000000, 0x20000000), 0x10000000);
    EXPECT_EQ(fixed_div(0x10000000, 0x20000000), 0x20000000);
    // 10 * 3 / 4 is 7.5, and the fraction is dropped toward zero for both signs.
    EXPECT_EQ(fixed_scale(10.0f, 3.0f, 4.0f), 7);
    EXPECT_EQ(fixed_scale(-10.0f, 3.0f, 4.0f), -7);
    EXPECT_EQ(float_sqrt(17.0f), 4);
}

TEST_F(MathTest, VectorOperations) {
    Vector3d a{1, 2, 3}, b{4, 5, 6}, r;
    vec3d_cross(r, a, b);
    EXPECT_DOUBLE_EQ(r.x, -3);
    EXPECT_DOUBLE_EQ(r.y, 6);
    EXPECT_DOUBLE_EQ(r.z, -3);
    EXPECT_DOUBLE_EQ(vec3d_dot(a, b), 32);
    vec3d_scale(r, a, 2.0f);
    EXPECT_DOUBLE_EQ(r.z, 6);
    EXPECT_TRUE(vec3d_opposed(a, vec3d_negate(r, b)));

    // A zero vector has no direction and must stay zero instead of dividing by its length. r held
    // -b before, so the 0 shows that the output was written.
    vec3d_normalise(r, Vector3d{0, 0, 0});
    EXPECT_EQ(r.x, 0);
    vec3d_normalise(r, Vector3d{0, 2, 0});
    EXPECT_NEAR(vec3d_length(r), 1.0, 1e-7);
    vec3d_normalise(r, Vector3d{3, 4, 0});
    EXPECT_NEAR(r.x, 0.6, 1e-7);

    // In-place use: output aliases an input.
    Vector3d v{1, 1, 1};
    vec3d_add(v, v, v);
    EXPECT_DOUBLE_EQ(v.y, 2);
    // v is (2, 2, 2) here, and its cross product with the z axis is (2, -2, 0).
    vec3d_cross(v, v, Vector3d{0, 0, 1});
    EXPECT_DOUBLE_EQ(v.x, 2);
    EXPECT_DOUBLE_EQ(v.y, -2);
}

TEST_F(MathTest, MatrixProducts) {
    const float m[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    Vector3d r;
    // The plain product takes the dot product of each matrix row with the vector, so the x axis
    // picks out column 0; the transposed form picks out row 0.
    vec3d_mul_matrix(r, Vector3d{1, 0, 0}, m);
    EXPECT_DOUBLE_EQ(r.y, 4);  // column 0
    vec3d_mul_matrix_t(r, Vector3d{1, 0, 0}, m);
    EXPECT_DOUBLE_EQ(r.y, 2);  // row 0
}

TEST_F(MathTest, ExceedsAndNear) {
    EXPECT_TRUE(vec3d_exceeds(Vector3d{3, 4, 0}, 4.9f));
    // The vector is 5 long. vec3d_exceeds is strict and refuses a limit of exactly 5, while
    // vec3d_near below accepts a distance equal to its limit.
    EXPECT_FALSE(vec3d_exceeds(Vector3d{3, 4, 0}, 5.0f));
    EXPECT_TRUE(vec3d_exceeds(Vector3d{-10, 10, -10}, 9.0f));
    EXPECT_TRUE(vec3d_near(Vector3d{1, 1, 1}, Vector3d{4, 5, 1}, 5.0f));
    EXPECT_FALSE(vec3d_near(Vector3d{1, 1, 1}, Vector3d{4, 5, 1}, 4.99f));
    EXPECT_FALSE(vec3d_near(Vector3d{0, 0, 0}, Vector3d{0, 0, 100}, 50.0f));
}

TEST_F(MathTest, PseudoAngle) {
    const Vector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // A value the function never returns here, so the 0 expected next must have been written by
    // it.
    int side = 99;
    EXPECT_EQ(vec3d_pseudo_angle(side, x, x, z), 0);
    EXPECT_EQ(side, 0);
    // The result grows from 0 for equal directions through 1024 at a right angle to 2048 for
    // opposite ones. It carries no sign: side tells which way the turn goes about the last vector,
    // and swapping the two directions flips it.
    EXPECT_EQ(vec3d_pseudo_angle(side, x, y, z), 1024);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(vec3d_pseudo_angle(side, y, x, z), 1024);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(vec3d_pseudo_angle(side, x, Vector3d{-1, 0, 0}, z), 2048);
    EXPECT_EQ(side, 1);
    Vector3d back;
    // Only about a thousandth of a radian short of opposite: the result must come close to 2048
    // without reaching it.
    vec3d_normalise(back, Vector3d{-1, 0.001, 0});
    int a = vec3d_pseudo_angle(side, x, back, z);
    EXPECT_GT(a, 2040);
    EXPECT_LT(a, 2048);
}

TEST_F(MathTest, PlacementRotations) {
    Placement p;
    placement_init(p);
    EXPECT_EQ(p.dirty, 0);
    // Units, tens and hundreds mark the columns and the digit marks the row, so a value that lands
    // in the wrong place shows where it came from.
    for (int r = 0; r < 3; ++r) p.rot[r][0] = static_cast<float>(r + 1), p.rot[r][1] = 10.0f * (r + 1), p.rot[r][2] = 100.0f * (r + 1);
    Placement before = p;
    placement_rotate_y(p, 0x40000000);
    EXPECT_EQ(p.dirty, 1);
    for (int r = 0; r < 3; ++r) {
        // A quarter turn about y moves column 2 into column 0 and the negated column 0 into column
        // 2; column 1 stays.
        EXPECT_FLOAT_EQ(p.rot[r][0], before.rot[r][2]);
        EXPECT_FLOAT_EQ(p.rot[r][2], -before.rot[r][0]);
        EXPECT_FLOAT_EQ(p.rot[r][1], before.rot[r][1]);
    }

    placement_identity(p);
    placement_rotate_x(p, 0);
    // The flag was 1 after the turn above, so this also shows that placement_identity resets it.
    EXPECT_EQ(p.dirty, 0);  // an angle of 0 changes nothing
    placement_rotate_z(p, 0x40000000);
    // Each row's column 0 becomes -column 1 and column 1 becomes column 0.
    EXPECT_NEAR(p.rot[1][0], -1.0f, 1e-6);
    EXPECT_NEAR(p.rot[0][1], 1.0f, 1e-6);
    placement_rotate_x(p, 0x40000000);
    EXPECT_NEAR(p.rot[2][2], 0.0f, 1e-6);

    placement_set_column(p, 2, 0, 0, 5);
    EXPECT_FLOAT_EQ(p.rot[2][2], 5.0f);
}

TEST_F(MathTest, PlacementCompose) {
    Placement parent, child, out;
    placement_init(parent);
    placement_init(child);
    placement_rotate_z(parent, 0x40000000);
    parent.position = Vector3d{10, 0, 0};
    child.position = Vector3d{1, 0, 0};
    // A marker value: composing must leave the target's flag alone.
    out.dirty = 7;
    placement_compose(out, parent, child);
    // parent's rotation is ((0, 1, 0), (-1, 0, 0), (0, 0, 1)): the child's (1, 0, 0) lands at (0, -1, 0).
    EXPECT_NEAR(out.position.x, 10, 1e-6);
    EXPECT_NEAR(out.position.y, -1, 1e-6);
    EXPECT_EQ(out.dirty, 7);  // untouched
    EXPECT_NEAR(out.rot[1][0], -1.0f, 1e-6);
    // Aliasing dst and src is safe.
    placement_compose(parent, parent, child);
    EXPECT_NEAR(parent.position.y, -1, 1e-6);
}

// The float form shifts the axes by one place: its x, y, z are the double form's y, z, x, and the
// three v values move the same way. kFloatForm tells which form is current, which is what keeps a
// repeated conversion from doing anything. The coordinates chosen are exact in both types, so the
// way back restores them fully.
TEST(MeshVertexArrays, ConvertBothWaysExactly) {
    MeshVertexArray m;
    m.count = 2;
    m.doubles = {{1.5, 2.5, 3.5, {11, 12, 13}, 9}, {-1, -2, -3, {21, 22, 23}, 8}};
    mesh_to_float(m);
    ASSERT_TRUE(m.flags & MeshVertexArray::kFloatForm);
    ASSERT_EQ(m.floats.size(), 2u);
    EXPECT_FLOAT_EQ(m.floats[0].x, 2.5f);
    EXPECT_FLOAT_EQ(m.floats[0].y, 3.5f);
    EXPECT_FLOAT_EQ(m.floats[0].z, 1.5f);
    EXPECT_EQ(m.floats[0].v[0], 12u);
    EXPECT_EQ(m.floats[0].v[1], 13u);
    EXPECT_EQ(m.floats[0].v[2], 11u);
    mesh_to_float(m);  // already float: unchanged
    EXPECT_FLOAT_EQ(m.floats[0].x, 2.5f);
    mesh_to_double(m);
    EXPECT_FALSE(m.flags & MeshVertexArray::kFloatForm);
    EXPECT_DOUBLE_EQ(m.doubles[1].x, -1);
    EXPECT_DOUBLE_EQ(m.doubles[1].y, -2);
    EXPECT_DOUBLE_EQ(m.doubles[1].z, -3);
    EXPECT_EQ(m.doubles[1].v[0], 21u);
    EXPECT_EQ(m.doubles[1].v[2], 23u);
    // The tail was 8 and has no place in the float form, so it comes back as 0.
    EXPECT_EQ(m.doubles[1].tail, 0);
}

}  // namespace
