// The graphics engine's single-precision math: Vector3 (a point or direction) and Matrix4
// (a 4x4 transform).
//
// Conventions shared by every caller and by the data files:
// - Matrix4 is row-major: element 4r + c is row r, column c.
// - Points are row vectors multiplied on the left: (x, y, z, 1) x M. Rows 0..2 are the images of
//   the X, Y and Z axes, elements 12..14 the translation, elements 3, 7, 11, 15 the fourth column.
// - A x B transforms by A first, then by B.
// - Angles are in degrees (turned into radians by 0.017453292).
#pragma once

#include <cstdint>

class Vector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;  // homogeneous weight; 1 in every vector a constructor or arithmetic makes

    Vector3() = default;                                    // (0, 0, 0), w = 1
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}  // w = 1

    Vector3& SetZero();                   // (0, 0, 0), w = 1
    Vector3& operator-=(const Vector3& v);  // x, y, z only; w unchanged
    Vector3& operator+=(const Vector3& v);  // x, y, z only; w unchanged
    // Multiplies x, y, z component by component; w unchanged.
    Vector3& ScaleBy(const Vector3& v);
    float LengthSquared() const { return x * x + y * y + z * z; }
    Vector3& operator*=(float f);           // x, y, z only; w unchanged
    Vector3 operator+(const Vector3& v) const;
    Vector3 operator-(const Vector3& v) const;  // this - v
    Vector3 operator*(float f) const;
    float Dot(const Vector3& v) const;
    Vector3 Cross(const Vector3& v) const;  // this x v
    float Length() const;
    // Scales to unit length and returns the length before scaling. A zero vector stays zero
    // (and 0 is returned).
    float Normalize();
    // x, y, z = a + (b - a) * t; w unchanged.
    void Lerp(const Vector3& a, const Vector3& b, float t);
    // Lowers (raises) each of x, y, z to v's where v's is smaller (larger).
    void KeepMin(const Vector3& v);
    void KeepMax(const Vector3& v);
    // x, y, z become the point transformed by m (as Matrix4::Transform); w unchanged.
    void TransformInPlace(const class Matrix4& m);
};

class Matrix4 {
public:
    float m[16];

    Matrix4();  // identity

    Matrix4& SetIdentity();
    Matrix4& SetTranslation(const Vector3& v);  // elements 12..14; nothing else changes
    Matrix4& ClearTranslation();                // elements 12..14 = 0
    Matrix4& SetXAxis(const Vector3& v);        // elements 0..2
    Matrix4& SetYAxis(const Vector3& v);        // elements 4..6
    Matrix4& SetZAxis(const Vector3& v);        // elements 8..10
    Vector3 GetXAxis() const;
    Vector3 GetYAxis() const;
    Vector3 GetZAxis() const;
    Vector3 GetFourthColumn() const;  // elements 3, 7, 11

    // (x, y, z, 1) x this; the result's w is the fourth component (no division by it).
    Vector3 Transform(const Vector3& v) const;

    Matrix4 PreMultiplied(const Matrix4& b) const;  // b x this; this unchanged
    void PreMultiply(const Matrix4& b);             // this = b x this

    // this = R x this: a positive angle about X turns Y towards +Z, about Y turns Z towards +X,
    // about Z turns X towards +Y.
    void RotateX(float degrees);
    void RotateY(float degrees);
    void RotateZ(float degrees);
    // this = this x R; PostRotateZ turns the other way from RotateZ.
    void PostRotateX(float degrees);
    void PostRotateY(float degrees);
    void PostRotateZ(float degrees);
    // this = R x this with the rotation about an axis (not normalised); for the unit X axis it
    // turns the other way from RotateX.
    void RotateAxis(const Vector3& axis, float degrees);

    // 3x3 part = transpose of s's 3x3 part; elements 3, 7, 11, 12, 13, 14 = 0; element 15 = 1.
    Matrix4& SetTransposedRotation(const Matrix4& s);
    // Each of the sixteen elements = a + (b - a) * t.
    void Lerp(const Matrix4& a, const Matrix4& b, float t);
    // Scales each axis row to unit length (a zero row stays zero).
    void NormalizeAxes();
    Vector3 GetScale() const;  // lengths of the three axis rows
    // Normalises d in place; axis rows become X = d x u, Y = X x d (both then normalised), d;
    // translation = p; the fourth column is left as it was.
    void SetOrientation(Vector3& d, const Vector3& u, const Vector3& p);

    // this = inverse of s (Gauss-Jordan with partial pivoting). A singular s leaves this as it
    // was. s may be this.
    void Invert(const Matrix4& s);

    // Crout LU decomposition with implicit pivoting of a (changed in place, read column by
    // column); pivot receives the row exchanges. Returns 1, or 0 when a row is all below 1e-7.
    static int LUDecompose(Matrix4& a, int pivot[4]);
    // Solves with a matrix decomposed by LUDecompose: b becomes the solution.
    static void LUSolve(const Matrix4& a, const int pivot[4], float b[4]);

    // Changes axes by (x, y, z) -> (x, z, -y) on both sides.
    void ConvertAxes();
    // Axis rows become (-row 0, row 2, row 1) in their first three elements.
    void ReorderAxes();

    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }
};

// a x b: element (i, j) is the sum over k of a(i, k) * b(k, j). a transforms first.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);

// Orthographic projection of a view w wide and h high, with the perspective projection's depth
// sense (the camera looks down +z): depth zn..zf in front of the eye mapped to 0..1.
// Element 0 = 2 / w, 5 = 2 / h, 10 = 1 / (zf - zn), 14 = zn / (zn - zf), 15 = 1, the rest 0.
Matrix4 OrthographicMatrix(float w, float h, float zn, float zf);
