/*
 * Does the arithmetic behind points and transforms, mostly by building small matrices and
 * multiplying them. The helpers at the top turn an angle into a cosine and sine and those into a
 * rotation matrix; the rotating methods multiply that matrix onto the object from the left or the
 * right. Nothing is shared between calls: each works on its object and arguments alone. One order
 * matters: LUSolve needs the matrix and pivot array that a successful LUDecompose left behind.
 */
#include "gfx/gfxmath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/d3d/d3d.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

// Cosine and sine of an angle in degrees, taken in double precision and stored as floats.
void cos_sin(float degrees, float& c, float& s) {
    // The product is rounded to float before it is widened, so a quarter turn gives a cosine that
    // is tiny but not exactly 0.
    const double a = static_cast<double>(degrees * kDegToRad);
    c = static_cast<float>(std::cos(a));
    s = static_cast<float>(std::sin(a));
}

// The three builders start from the identity that the constructor makes, so they write just the
// four elements of the turning plane.
Matrix4 rotation_x(float c, float s) {
    Matrix4 r;
    r.m[5] = c;  r.m[6] = s;
    r.m[9] = -s; r.m[10] = c;
    return r;
}

Matrix4 rotation_y(float c, float s) {
    Matrix4 r;
    r.m[0] = c; r.m[2] = -s;
    r.m[8] = s; r.m[10] = c;
    return r;
}

Matrix4 rotation_z(float c, float s) {
    Matrix4 r;
    r.m[0] = c;  r.m[1] = s;
    r.m[4] = -s; r.m[5] = c;
    return r;
}

float row_length(const float* row) {
    return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}

}  // namespace

// --- Vector3 ---

Vector3& Vector3::SetZero() {
    x = y = z = 0.0f;
    w = 1.0f;
    return *this;
}

// Unlike SetZero, the in-place operators leave w alone, while the operators that return a new
// vector give it w = 1 whatever the operands held.
Vector3& Vector3::operator-=(const Vector3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vector3& Vector3::operator+=(const Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vector3& Vector3::ScaleBy(const Vector3& v) {
    x *= v.x;
    y *= v.y;
    z *= v.z;
    return *this;
}

Vector3& Vector3::operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

Vector3 Vector3::operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
Vector3 Vector3::operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
Vector3 Vector3::operator*(float f) const { return {x * f, y * f, z * f}; }
float Vector3::Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }

// The order of the operands sets the sign: (1, 0, 0) x (0, 1, 0) is (0, 0, 1), and swapped it is
// (0, 0, -1).
Vector3 Vector3::Cross(const Vector3& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

float Vector3::Normalize() {
    const float len = Length();
    // Avoids dividing by zero; a vector so short that its squares underflow to 0 also ends here,
    // unchanged.
    if (len == 0.0f) return 0.0f;
    const float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    z *= inv;
    return len;
}

// t is not clamped, so values outside 0..1 extrapolate. The target may be a or b itself, since
// each component is read before it is written.
void Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    x = a.x + (b.x - a.x) * t;
    y = a.y + (b.y - a.y) * t;
    z = a.z + (b.z - a.z) * t;
}

// --- Matrix4 ---

Matrix4::Matrix4() { SetIdentity(); }

Matrix4& Matrix4::SetIdentity() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4& Matrix4::SetTranslation(const Vector3& v) {
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
    return *this;
}

Matrix4& Matrix4::ClearTranslation() {
    m[12] = m[13] = m[14] = 0.0f;
    return *this;
}

Matrix4& Matrix4::SetXAxis(const Vector3& v) { m[0] = v.x; m[1] = v.y; m[2] = v.z; return *this; }
Matrix4& Matrix4::SetYAxis(const Vector3& v) { m[4] = v.x; m[5] = v.y; m[6] = v.z; return *this; }
Matrix4& Matrix4::SetZAxis(const Vector3& v) { m[8] = v.x; m[9] = v.y; m[10] = v.z; return *this; }
Vector3 Matrix4::GetXAxis() const { return {m[0], m[1], m[2]}; }
Vector3 Matrix4::GetYAxis() const { return {m[4], m[5], m[6]}; }
Vector3 Matrix4::GetZAxis() const { return {m[8], m[9], m[10]}; }
Vector3 Matrix4::GetFourthColumn() const { return {m[3], m[7], m[11]}; }

// v.w is ignored and taken as 1, so the translation is added even when v is meant as a direction.
Vector3 Matrix4::Transform(const Vector3& v) const {
    float out[4];
    for (int j = 0; j < 4; ++j) out[j] = v.x * m[j] + v.y * m[4 + j] + v.z * m[8 + j] + m[12 + j];
    Vector3 r(out[0], out[1], out[2]);
    r.w = out[3];
    return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    // The product goes into a separate r, which lets callers assign the result back to one of the
    // operands.
    plat::d3d::multiply_4x4(r.m, a.m, b.m);
    return r;
}

Matrix4 Matrix4::PreMultiplied(const Matrix4& b) const { return b * *this; }
void Matrix4::PreMultiply(const Matrix4& b) { *this = b * *this; }

// R on the left turns the axes but keeps the translation, because R's last row is (0, 0, 0, 1).
// The Post versions turn the translation too: PostRotateZ(90) moves a translation of (1, 0, 0) to
// about (0, -1, 0).
void Matrix4::RotateX(float degrees) { float c, s; cos_sin(degrees, c, s); *this = rotation_x(c, s) * *this; }
void Matrix4::RotateY(float degrees) { float c, s; cos_sin(degrees, c, s); *this = rotation_y(c, s) * *this; }
void Matrix4::RotateZ(float degrees) { float c, s; cos_sin(degrees, c, s); *this = rotation_z(c, s) * *this; }
void Matrix4::PostRotateX(float degrees) { float c, s; cos_sin(degrees, c, s); *this = *this * rotation_x(c, s); }
void Matrix4::PostRotateY(float degrees) { float c, s; cos_sin(degrees, c, s); *this = *this * rotation_y(c, s); }
void Matrix4::PostRotateZ(float degrees) { float c, s; cos_sin(degrees, c, s); *this = *this * rotation_z(c, -s); }

// The axis must have unit length for a pure rotation; any other length also distorts the matrix.
void Matrix4::RotateAxis(const Vector3& axis, float degrees) {
    float c, s;
    cos_sin(degrees, c, s);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Matrix4 r;
    r.m[0] = t * x * x + c;     r.m[1] = t * x * y - s * z; r.m[2] = t * x * z + s * y;
    r.m[4] = t * x * y + s * z; r.m[5] = t * y * y + c;     r.m[6] = t * y * z - s * x;
    r.m[8] = t * x * z - s * y; r.m[9] = t * y * z + s * x; r.m[10] = t * z * z + c;
    *this = r * *this;
}

Matrix4& Matrix4::SetTransposedRotation(const Matrix4& s) {
    // Building in a temporary lets s be this object; writing directly would overwrite elements
    // still to be read.
    Matrix4 r;  // identity: elements 3, 7, 11, 12, 13, 14 = 0 and 15 = 1
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[4 * i + j] = s.m[4 * j + i];
    *this = r;
    return *this;
}

// Blending rotations shortens the axes: halfway between 0 and 90 degrees about Z, row 0 is about
// (0.5, 0.5, 0), length 0.707. NormalizeAxes restores the lengths, though not right angles in
// general.
void Matrix4::Lerp(const Matrix4& a, const Matrix4& b, float t) {
    for (int i = 0; i < 16; ++i) m[i] = a.m[i] + (b.m[i] - a.m[i]) * t;
}

void Matrix4::NormalizeAxes() {
    for (int r = 0; r < 3; ++r) {
        float* row = &m[4 * r];
        const float len = row_length(row);
        if (len == 0.0f) continue;
        const float inv = 1.0f / len;
        row[0] *= inv;
        row[1] *= inv;
        row[2] *= inv;
    }
}

Vector3 Matrix4::GetScale() const { return {row_length(&m[0]), row_length(&m[4]), row_length(&m[8])}; }

// u must not be parallel to d, or rows 0 and 1 become zero and the matrix singular. With d = (0,
// 0, 1) and u = (0, 1, 0), X is (-1, 0, 0) and Y is (0, 1, 0), so the axes form a mirrored set.
void Matrix4::SetOrientation(Vector3& d, const Vector3& u, const Vector3& p) {
    d.Normalize();
    Vector3 x = d.Cross(u);
    Vector3 y = x.Cross(d);
    x.Normalize();
    y.Normalize();
    SetXAxis(x);
    SetYAxis(y);
    SetZAxis(d);
    SetTranslation(p);
}

void Matrix4::Invert(const Matrix4& s) {
    // Work row i holds column i of the source (elements i, 4 + i, 8 + i, 12 + i) and row i of
    // the identity; the right half read back the same way is the inverse.
    float a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = s.m[4 * j + i];
            a[i][4 + j] = (i == j) ? 1.0f : 0.0f;
        }
    }
    for (int p = 0; p < 3; ++p) {
        // Bubble the largest magnitude of column p up to the pivot row, bottom up.
        for (int r = 3; r > p; --r) {
            // Whole eight-element rows are swapped, so the right half follows. With p = 0, a
            // column of 1, 2, 5, 3 becomes 5, 1, 2, 3.
            if (std::fabs(a[r][p]) > std::fabs(a[r - 1][p])) std::swap(a[r], a[r - 1]);
        }
        // All work so far is in a, so returning here leaves m untouched.
        if (a[p][p] == 0.0f) return;  // singular
        for (int r = p + 1; r < 4; ++r) {
            const float f = a[r][p] / a[p][p];
            if (f == 0.0f) continue;
            for (int c = p; c < 8; ++c) {
                if (c >= 4 && a[p][c] == 0.0f) continue;
                a[r][c] -= f * a[p][c];
            }
        }
    }
    if (a[3][3] == 0.0f) return;  // singular
    // Going upwards, the rows below are already finished, with 1 on the diagonal. For a pure
    // translation of 5 in x, a[0][3] is 5; clearing it with row 3 makes a[0][7] -5, which is
    // written to m[12].
    for (int r = 3; r >= 0; --r) {
        for (int k = r + 1; k < 4; ++k) {
            const float f = a[r][k];
            if (f == 0.0f) continue;
            for (int c = k; c < 8; ++c) a[r][c] -= f * a[k][c];
        }
        const float inv = 1.0f / a[r][r];
        for (int c = r; c < 8; ++c) a[r][c] *= inv;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[4 * j + i] = a[i][4 + j];
}

// Since a(i, j) reads m[4 * j + i], the system LUSolve answers is x times the matrix = b, with x
// as a row vector.
int Matrix4::LUDecompose(Matrix4& mat, int pivot[4]) {
    auto a = [&mat](int i, int j) -> float& { return mat.m[4 * j + i]; };
    constexpr float kTiny = 1.0e-7f;
    float scale[4];
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
        for (int j = 0; j < 4; ++j) big = std::fmax(big, std::fabs(a(i, j)));
        // This exit comes before mat or pivot is written.
        if (big < kTiny) return 0;
        scale[i] = 1.0f / big;
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a(i, j);
            for (int k = 0; k < i; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
        }
        float big = 0.0f;
        int imax = j;
        for (int i = j; i < 4; ++i) {
            float sum = a(i, j);
            for (int k = 0; k < j; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
            // Scaling by each row's largest element makes rows comparable: 10 in a row peaking at
            // 100 scores 0.1 and loses to 0.5 in a row peaking at 1.
            const float merit = scale[i] * std::fabs(sum);
            if (merit >= big) {  // a later row wins a tie
                big = merit;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 0; k < 4; ++k) std::swap(a(imax, k), a(j, k));
            // The scale must move with its row, or later columns would judge it by another row's
            // size.
            std::swap(scale[imax], scale[j]);
        }
        pivot[j] = imax;
        // Keeps the divisor non-zero for the step below and for LUSolve, so a singular matrix can
        // still return 1.
        if (a(j, j) == 0.0f) a(j, j) = kTiny;
        if (j < 3) {
            const float inv = 1.0f / a(j, j);
            for (int i = j + 1; i < 4; ++i) a(i, j) *= inv;
        }
    }
    return 1;
}

void Matrix4::LUSolve(const Matrix4& mat, const int pivot[4], float b[4]) {
    auto a = [&mat](int i, int j) { return mat.m[4 * j + i]; };
    int first = -1;  // first non-zero entry of the right-hand side
    for (int i = 0; i < 4; ++i) {
        const int ip = pivot[i];
        float sum = b[ip];
        // Undoes the row exchanges while substituting forwards. The lower factor has an implied
        // diagonal of 1, so this pass needs no division.
        b[ip] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j) sum -= a(i, j) * b[j];
        } else if (sum != 0.0f) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = 3; i >= 0; --i) {
        float sum = b[i];
        for (int j = i + 1; j < 4; ++j) sum -= a(i, j) * b[j];
        b[i] = sum / a(i, i);
    }
}

// The copy is needed because elements trade places. A translation of (1, 2, 3) becomes (1, 3, -2).
void Matrix4::ConvertAxes() {
    const Matrix4 e = *this;
    m[1] = e.m[2];
    m[2] = -e.m[1];
    m[4] = e.m[8];
    m[8] = -e.m[4];
    m[5] = e.m[10];
    m[10] = e.m[5];
    m[6] = -e.m[9];
    m[9] = -e.m[6];
    m[13] = e.m[14];
    m[14] = -e.m[13];
}

// One negation plus one row swap keeps the handedness, and a second call restores the original.
void Matrix4::ReorderAxes() {
    const Matrix4 e = *this;
    for (int c = 0; c < 3; ++c) {
        m[c] = -e.m[c];
        m[4 + c] = e.m[8 + c];
        m[8 + c] = e.m[4 + c];
    }
}

// Compares exactly, without tolerance: 0 equals -0, and a matrix holding a NaN differs even from
// itself.
bool Matrix4::operator==(const Matrix4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

// w and h must not be 0, and zn must differ from zf. With zn = 1 and zf = 5, elements 10 and 14
// are 0.25 and -0.25, so depth 1 gives 0 and depth 5 gives 1.
Matrix4 OrthographicMatrix(float w, float h, float zn, float zf) {
    Matrix4 r;
    for (float& e : r.m) e = 0.0f;
    r.m[0] = 2.0f / w;
    r.m[5] = 2.0f / h;
    r.m[10] = 1.0f / (zf - zn);
    r.m[14] = zn / (zn - zf);
    r.m[15] = 1.0f;
    return r;
}

// The starting value counts as a candidate, so begin from a real point or a very large value;
// KeepMax likewise needs a real point or a very low one. A NaN in v is ignored.
void Vector3::KeepMin(const Vector3& v) {
    x = std::min(x, v.x);
    y = std::min(y, v.y);
    z = std::min(z, v.z);
}

void Vector3::KeepMax(const Vector3& v) {
    x = std::max(x, v.x);
    y = std::max(y, v.y);
    z = std::max(z, v.z);
}

void Vector3::TransformInPlace(const Matrix4& m) {
    const Vector3 p = m.Transform(*this);
    x = p.x;
    y = p.y;
    z = p.z;
}
