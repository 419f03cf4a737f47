// Mat33.h
//
// A 3x3 matrix of three Vec3 rows, used mostly as a rotation. Vectors are rows and multiply from the left
// (v' = v·M), so the rows of a rotation are the images of the x, y and z axes. The static products write only the
// nine elements of their output; the in-place forms read their first operand row by row while writing it, so the
// second operand must not be the first.
#pragma once
#include "kq/maths/D3DXMatrix.h"
#include "kq/maths/Vec3.h"

namespace KQ
{
struct EulerAngles;

struct KQ_API Mat33
{
    enum RotationAxis
    {
        AXIS_X = 0,
        AXIS_Y = 1,
        AXIS_Z = 2
    };

    Vec3 m_row[3];

    constexpr Mat33() : m_row{} {}
    constexpr Mat33(const Vec3& row0, const Vec3& row1, const Vec3& row2) : m_row{ row0, row1, row2 } {}

    Vec3& operator[](int i) { return m_row[i]; }
    const Vec3& operator[](int i) const { return m_row[i]; }

    // M = P_Z(e.z)·P_X(e.x)·P_Y(e.y); only the nine elements are written.
    void Initialise(const EulerAngles& angles);
    // The right-handed turn by angle about axis for row vectors; the axis is used as given (unit expected).
    void Initialise(const Vec3& axis, float angle);
    // Rows from elements 0-2, 4-6 and 8-10 of the exchange layout.
    void Initialise(const D3DXMATRIX* pMatrix);
    // Rows to elements 0-2, 4-6, 8-10; 0 to elements 3, 7 and 11 to 14; 1 to element 15.
    void GetAsD3DMatrix(D3DXMATRIX* pMatrix) const;

    // Unit axis and angle in (-pi, pi] of a rotation; an axis shorter than 1e-6 is reported as the y axis.
    void GetRotationAxisAndMagnitude(Vec3& axis, float& angle) const;
    // M = P_axis(angle)·M; an axis value other than 0, 1 or 2 leaves the matrix unchanged.
    void PreRotate(RotationAxis axis, float angle);
    // Element-wise blend of a and b at t, re-orthonormalised from row 0; a and b may be this matrix.
    void Interpolate(const Mat33& a, const Mat33& b, float t);
    // A rotation whose row 2 is d as given (not normalised); a zero d gives non-finite rows.
    void SetToLookDownVector(const Vec3& d);

    static void Mul(const Mat33& a, const Mat33& b, Mat33& out);               // out = a·b
    static void MulInPlace(Mat33& a, const Mat33& b);                          // a = a·b
    static void MulByTranspose(const Mat33& a, const Mat33& b, Mat33& out);    // out = a·bᵀ
    static void MulByTransposeInPlace(Mat33& a, const Mat33& b);               // a = a·bᵀ
    static void MulByTranspose(const Vec3& v, const Mat33& m, Vec3& out);      // out = v·mᵀ

    void SetIdentity()
    {
        m_row[0].Set(1.0f, 0.0f, 0.0f);
        m_row[1].Set(0.0f, 1.0f, 0.0f);
        m_row[2].Set(0.0f, 0.0f, 1.0f);
    }

    Mat33 GetTranspose() const
    {
        return Mat33(Vec3(m_row[0].x, m_row[1].x, m_row[2].x), Vec3(m_row[0].y, m_row[1].y, m_row[2].y),
                     Vec3(m_row[0].z, m_row[1].z, m_row[2].z));
    }

    float GetDeterminant() const { return Dot(m_row[0], Cross(m_row[1], m_row[2])); }

    // General inverse by cofactors over the determinant, expanded along row 0; no guard for a zero determinant.
    Mat33 GetInverse() const
    {
        const Vec3& a = m_row[0];
        const Vec3& b = m_row[1];
        const Vec3& c = m_row[2];
        const float c00 = b.y * c.z - b.z * c.y;
        const float c01 = b.z * c.x - b.x * c.z;
        const float c02 = b.x * c.y - b.y * c.x;
        const float inverseDet = 1.0f / (a.x * c00 + a.y * c01 + a.z * c02);
        return Mat33(Vec3(c00 * inverseDet, (a.z * c.y - a.y * c.z) * inverseDet, (a.y * b.z - a.z * b.y) * inverseDet),
                     Vec3(c01 * inverseDet, (a.x * c.z - a.z * c.x) * inverseDet, (a.z * b.x - a.x * b.z) * inverseDet),
                     Vec3(c02 * inverseDet, (a.y * c.x - a.x * c.y) * inverseDet, (a.x * b.y - a.y * b.x) * inverseDet));
    }
};

static_assert(sizeof(Mat33) == 48, "Mat33 is three four-float rows on both builds");

// v·M
inline Vec3 operator*(const Vec3& v, const Mat33& m)
{
    return Vec3(v.x * m.m_row[0].x + v.y * m.m_row[1].x + v.z * m.m_row[2].x,
                v.x * m.m_row[0].y + v.y * m.m_row[1].y + v.z * m.m_row[2].y,
                v.x * m.m_row[0].z + v.y * m.m_row[1].z + v.z * m.m_row[2].z);
}

// v·Mᵀ: for a rotation, the inverse rotation.
inline Vec3 operator/(const Vec3& v, const Mat33& m)
{
    return Vec3(Dot(v, m.m_row[0]), Dot(v, m.m_row[1]), Dot(v, m.m_row[2]));
}

// A·B
inline Mat33 operator*(const Mat33& a, const Mat33& b)
{
    return Mat33(a.m_row[0] * b, a.m_row[1] * b, a.m_row[2] * b);
}

// A·Bᵀ
inline Mat33 operator/(const Mat33& a, const Mat33& b)
{
    return Mat33(a.m_row[0] / b, a.m_row[1] / b, a.m_row[2] / b);
}

extern KQ_API const Mat33 k_m33Identity;
} // namespace KQ
