/*
 * Checks the vector and matrix arithmetic with small hand-computed cases and by multiplying
 * results back together. Matrices hold 16 floats row by row, with the translation in elements 12
 * to 14, and points are row vectors, so in a product the left operand acts first. Many tests rely
 * on a default-constructed matrix being the identity and change only the elements they need.
 * Inversion, decomposition and transposition share one rotated, scaled and translated input. The
 * tests share no mutable state, so their order does not matter.
 */
#include "gfx/gfxmath.h"

#include <gtest/gtest.h>

#include "core/types.h"

namespace {

// Absolute tolerance for values near 1. Checks that go through an inversion or a solve of the
// sample transform pass 1e-4f instead, because rounding errors add up there.
constexpr float kMathEps = 1e-5f;

void expect_vec(const Vector3& v, float x, float y, float z, const char* what = "") {
    EXPECT_NEAR(v.x, x, kMathEps) << what;
    EXPECT_NEAR(v.y, y, kMathEps) << what;
    EXPECT_NEAR(v.z, z, kMathEps) << what;
}

// The diagonal of a 4x4 matrix stored row by row is at 0, 5, 10 and 15, which are the indices
// divisible by 5.
void expect_identity(const Matrix4& m, float eps = kMathEps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, eps) << "element " << i;
}

// Takes the elements row by row. The list must not exceed 16 values, since the index is not
// checked; a shorter list leaves the remaining elements as the constructor set them.
Matrix4 from(std::initializer_list<float> e) {
    Matrix4 m;
    int i = 0;
    for (float v : e) m.m[i++] = v;
    return m;
}

// A rotation, a non-uniform scale and a translation: an invertible affine transform.
Matrix4 sample_affine() {
    Matrix4 m;
    m.RotateX(30);
    m.RotateY(-50);
    m.RotateZ(12);
    // Scaling row 0 after the rotations doubles the input's x before it is rotated. The axes then
    // differ in length, so the inverse is not just the transpose.
    m.m[0] *= 2.0f; m.m[1] *= 2.0f; m.m[2] *= 2.0f;
    m.SetTranslation(Vector3(5, -7, 11));
    return m;
}

TEST(Vector3Test, ArithmeticKeepsOrResetsW) {
    Vector3 a(1, 2, 3), b(4, 5, 6);
    a.w = 7;
    Vector3 copy = a;
    EXPECT_EQ(copy.w, 7) << "copies keep w";
    EXPECT_EQ((a + b).w, 1);
    EXPECT_EQ((a - b).w, 1);
    EXPECT_EQ((a * 2.0f).w, 1);
    expect_vec(a - b, -3, -3, -3);
    // a goes from (1, 2, 3) to (-3, -3, -3) and then to (-6, -6, -6), while w keeps the 7 set
    // above.
    a -= b;
    a *= 2.0f;
    expect_vec(a, -6, -6, -6);
    EXPECT_EQ(a.w, 7) << "in-place operations leave w";
    a.SetZero();
    expect_vec(a, 0, 0, 0);
    EXPECT_EQ(a.w, 1);
    EXPECT_FLOAT_EQ(Vector3(1, 2, 3).Dot(Vector3(4, 5, 6)), 32);
    expect_vec(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), 0, 0, 1);
    expect_vec(Vector3(0, 1, 0).Cross(Vector3(1, 0, 0)), 0, 0, -1);
}

TEST(Vector3Test, NormalizeReturnsLengthBeforeScaling) {
    Vector3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    expect_vec(v, 0.6f, 0.8f, 0.0f);
    Vector3 zero;
    // The returned length of 0 is how a caller can tell that there was no direction to normalise.
    EXPECT_EQ(zero.Normalize(), 0.0f);
    expect_vec(zero, 0, 0, 0, "a zero vector stays zero");
    Vector3 l;
    l.w = 3;
    l.Lerp(Vector3(0, 0, 0), Vector3(10, 20, 30), 0.25f);
    expect_vec(l, 2.5f, 5, 7.5f);
    EXPECT_EQ(l.w, 3);
}

TEST(Vector3dTest, InPlaceSumAndDifference) {
    Vector3d a{1.5, 2.5, 3.5};
    (a += Vector3d{1, 1, 1}) -= Vector3d{0.5, 0.25, 4};
    EXPECT_DOUBLE_EQ(a.x, 2.0);
    EXPECT_DOUBLE_EQ(a.y, 3.25);
    EXPECT_DOUBLE_EQ(a.z, 0.5);
}

TEST(Matrix4Test, TransformUsesRowVectorsWithoutDividing) {
    Matrix4 t;
    t.SetTranslation(Vector3(10, 20, 30));
    Vector3 p = t.Transform(Vector3(1, 2, 3));
    expect_vec(p, 11, 22, 33);
    EXPECT_EQ(p.w, 1);
    Matrix4 w;
    // Element 11 feeds z into w, so the point (1, 2, 3) gets w = 3 + 1 = 4. The expected x, y and
    // z are still 1, 2, 3, so a caller that needs the perspective divide must do it itself.
    w.m[11] = 1;
    p = w.Transform(Vector3(1, 2, 3));
    expect_vec(p, 1, 2, 3);
    EXPECT_EQ(p.w, 4);
}

TEST(Matrix4Test, ProductAppliesLeftOperandFirst) {
    Matrix4 move;
    move.SetTranslation(Vector3(1, 0, 0));
    Matrix4 scale;
    scale.m[0] = 2;
    // The origin moves to x = 1 and is then doubled to 2; in the other order, doubling 0 changes
    // nothing and the move gives 1.
    expect_vec((move * scale).Transform(Vector3(0, 0, 0)), 2, 0, 0);  // move, then scale
    expect_vec((scale * move).Transform(Vector3(0, 0, 0)), 1, 0, 0);  // scale, then move
    Matrix4 m = move;
    m.PreMultiply(scale);
    EXPECT_EQ(m, scale * move);
    EXPECT_EQ(move.PreMultiplied(scale), scale * move);
    EXPECT_EQ(m, scale * move) << "PreMultiplied leaves this unchanged";
}

// One quarter turn: the member function to call, a unit axis to feed in and the axis expected
// back.
struct RotationCase {
    const char* name;
    void (Matrix4::*rotate)(float);
    Vector3 in;
    Vector3 out;
};

TEST(Matrix4Test, RotationSenses) {
    const RotationCase cases[] = {
        {"RotateX turns Y to +Z", &Matrix4::RotateX, {0, 1, 0}, {0, 0, 1}},
        {"RotateY turns Z to +X", &Matrix4::RotateY, {0, 0, 1}, {1, 0, 0}},
        {"RotateZ turns X to +Y", &Matrix4::RotateZ, {1, 0, 0}, {0, 1, 0}},
        {"PostRotateX like RotateX", &Matrix4::PostRotateX, {0, 1, 0}, {0, 0, 1}},
        {"PostRotateY like RotateY", &Matrix4::PostRotateY, {0, 0, 1}, {1, 0, 0}},
        {"PostRotateZ the other way", &Matrix4::PostRotateZ, {1, 0, 0}, {0, -1, 0}},
    };
    for (const RotationCase& c : cases) {
        // Starting from the identity makes pre- and post-multiplying give the same matrix, so
        // these cases test only the direction of turn; the order has its own test.
        Matrix4 m;
        (m.*c.rotate)(90);
        expect_vec(m.Transform(c.in), c.out.x, c.out.y, c.out.z, c.name);
    }
    Matrix4 axis;
    axis.RotateAxis(Vector3(1, 0, 0), 90);
    expect_vec(axis.Transform(Vector3(0, 1, 0)), 0, 0, -1, "RotateAxis turns the other way from RotateX");
}

TEST(Matrix4Test, PreAndPostRotationOrder) {
    Matrix4 m;
    m.SetTranslation(Vector3(4, 5, 6));
    Matrix4 pre = m;
    pre.RotateZ(90);
    expect_vec(pre.Transform(Vector3(0, 0, 0)), 4, 5, 6, "R x M leaves M's translation row");
    Matrix4 post = m;
    post.PostRotateY(90);
    // The quarter turn takes Z to +X and X to -Z, so the translation (4, 5, 6) becomes (6, 5, -4).
    expect_vec(post.Transform(Vector3(0, 0, 0)), 6, 5, -4, "M x R turns the translation too");
}

TEST(Matrix4Test, InvertGivesTheInverse) {
    Matrix4 t;
    t.SetTranslation(Vector3(1, 2, 3));
    Matrix4 inv;
    inv.Invert(t);
    Matrix4 expected;
    expected.SetTranslation(Vector3(-1, -2, -3));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv.m[i], expected.m[i], kMathEps);

    const Matrix4 a = sample_affine();
    inv.Invert(a);
    // Both products are checked, so the result has to be an inverse from the left and from the
    // right.
    expect_identity(a * inv, 1e-4f);
    expect_identity(inv * a, 1e-4f);

    // A matrix that needs row exchanges (zero leading element) and a projection.
    const Matrix4 swap = from({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0});
    inv.Invert(swap);
    expect_identity(swap * inv);

    Matrix4 self = a;
    self.Invert(self);
    expect_identity(a * self, 1e-4f);  // the source may be the destination
}

TEST(Matrix4Test, InvertOfSingularMatrixLeavesDestination) {
    const Matrix4 singular[] = {
        from({1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1}),        // a zero row
        from({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0}),        // two equal rows
        from({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),        // all zero
        from({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),        // last pivot zero
    };
    const Matrix4 before = sample_affine();
    for (const Matrix4& s : singular) {
        // The destination starts with recognisable contents and is compared exactly, so even a
        // partly written result would fail.
        Matrix4 dest = before;
        dest.Invert(s);
        EXPECT_EQ(dest, before);
    }
    Matrix4 fresh;
    fresh.Invert(singular[0]);
    expect_identity(fresh);
}

TEST(Matrix4Test, LUDecomposeAndSolve) {
    const Matrix4 a = sample_affine();
    Matrix4 lu = a;
    int pivot[4];
    // The decomposition overwrites lu and fills pivot, and both solves below need the two
    // together. The original stays in a for checking the results.
    ASSERT_EQ(Matrix4::LUDecompose(lu, pivot), 1);
    // The decomposition works on the matrix read column by column: it solves A' x = b where
    // A'(i, j) is element 4j + i.
    const float rhs[4] = {1, -2, 0.5f, 3};
    // LUSolve replaces the right-hand side with the solution, so it gets a copy and rhs stays
    // available for the comparison.
    float x[4] = {rhs[0], rhs[1], rhs[2], rhs[3]};
    Matrix4::LUSolve(lu, pivot, x);
    for (int i = 0; i < 4; ++i) {
        float sum = 0;
        for (int j = 0; j < 4; ++j) sum += a.m[4 * j + i] * x[j];
        EXPECT_NEAR(sum, rhs[i], 1e-4f) << "row " << i;
    }
    // A right-hand side with leading zeros takes the skipping path.
    float y[4] = {0, 0, 2, 1};
    // One decomposition serves any number of right-hand sides; lu and pivot are reused here
    // unchanged.
    Matrix4::LUSolve(lu, pivot, y);
    for (int i = 0; i < 4; ++i) {
        float sum = 0;
        for (int j = 0; j < 4; ++j) sum += a.m[4 * j + i] * y[j];
        EXPECT_NEAR(sum, (i == 2) ? 2.0f : (i == 3 ? 1.0f : 0.0f), 1e-4f);
    }
    Matrix4 zero_row = from({1, 0, 3, 0, 2, 0, 1, 0, 5, 0, 1, 0, 0, 0, 0, 1});  // column 1 all 0
    EXPECT_EQ(Matrix4::LUDecompose(zero_row, pivot), 0);
}

TEST(Matrix4Test, AxesScaleOrientationAndTranspose) {
    Matrix4 s;
    s.SetXAxis(Vector3(2, 0, 0)).SetYAxis(Vector3(0, 3, 0)).SetZAxis(Vector3(0, 0, 4));
    expect_vec(s.GetScale(), 2, 3, 4);
    s.SetTranslation(Vector3(7, 8, 9));
    s.NormalizeAxes();
    expect_vec(s.GetScale(), 1, 1, 1);
    expect_vec(s.Transform(Vector3(0, 0, 0)), 7, 8, 9);
    s.ClearTranslation();
    expect_vec(s.Transform(Vector3(0, 0, 0)), 0, 0, 0);

    Matrix4 o;
    Vector3 d(0, 0, 5);
    // The direction must be a modifiable variable because it is normalised in place. The X axis
    // follows direction cross up: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
    o.SetOrientation(d, Vector3(0, 1, 0), Vector3(1, 2, 3));
    expect_vec(d, 0, 0, 1, "direction normalised in place");
    expect_vec(o.GetXAxis(), -1, 0, 0);
    expect_vec(o.GetYAxis(), 0, 1, 0);
    expect_vec(o.GetZAxis(), 0, 0, 1);
    expect_vec(o.Transform(Vector3(0, 0, 0)), 1, 2, 3);

    const Matrix4 r = sample_affine();
    Matrix4 t;
    t.m[3] = 9;  // overwritten
    // Only the upper 3x3 part is transposed; the source's translation is dropped and the fourth
    // row and column become those of the identity.
    t.SetTransposedRotation(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(t.m[4 * i + j], r.m[4 * j + i]);
    for (int e : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(t.m[e], 0);
    EXPECT_EQ(t.m[15], 1);
    expect_vec(from({0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 1}).GetFourthColumn(), 4, 5, 6);
}

TEST(Matrix4Test, LerpConvertAndReorderAxes) {
    Matrix4 a, b;
    for (int i = 0; i < 16; ++i) b.m[i] = static_cast<float>(i);
    Matrix4 l;
    l.Lerp(a, b, 0.5f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(l.m[i], (a.m[i] + b.m[i]) / 2);

    Matrix4 e;
    for (int i = 0; i < 16; ++i) e.m[i] = static_cast<float>(i + 1);
    Matrix4 c = e;
    // Each row's (x, y, z) becomes (x, z, -y), then rows 1 and 2 trade places with the new row 2
    // negated. Row 1, (5, 6, 7), turns into (5, 7, -6) and ends up as (-5, -7, 6) in row 2. The
    // fourth column stays put.
    c.ConvertAxes();
    const float expected[16] = {1, 3, -2, 4, 9, 11, -10, 8, -5, -7, 6, 12, 13, 15, -14, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.m[i], expected[i]) << "element " << i;

    Matrix4 r = e;
    // Here row 0 is negated and rows 1 and 2 swap without a sign change, again leaving the fourth
    // column and the translation row alone.
    r.ReorderAxes();
    const float reordered[16] = {-1, -2, -3, 4, 9, 10, 11, 8, 5, 6, 7, 12, 13, 14, 15, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.m[i], reordered[i]) << "element " << i;
}

TEST(Matrix4Test, OrthographicMatrixSharesThePerspectivesDepthSense) {
    // Width 200 and height 100 give 2/200 = 0.01 and 2/100 = 0.02. Depth is (z - 1) / (11 - 1),
    // hence the factor 0.1 and offset -0.1; z = 6 gives 0.5.
    const Matrix4 o = OrthographicMatrix(200, 100, 1, 11);
    EXPECT_FLOAT_EQ(o.m[0], 0.01f);
    EXPECT_FLOAT_EQ(o.m[5], 0.02f);
    EXPECT_FLOAT_EQ(o.m[10], 0.1f);
    EXPECT_FLOAT_EQ(o.m[14], -0.1f);
    EXPECT_FLOAT_EQ(o.m[15], 1);
    for (int e : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13}) EXPECT_EQ(o.m[e], 0);
    // As in the perspective projection the camera looks down +z: depth near maps to 0, far to 1,
    // and what lies behind the eye falls outside 0..1.
    const struct {
        float z, depth;
    } cases[] = {{1, 0}, {6, 0.5f}, {11, 1}, {-1, -0.2f}, {-11, -1.2f}};
    for (const auto& c : cases) EXPECT_NEAR(o.Transform(Vector3(0, 0, c.z)).z, c.depth, kMathEps) << c.z;
}

}  // namespace
