// Mat33.cpp
#include "kq/maths/Mat33.h"
#include "kq/maths/EulerAngles.h"
#include "maths/SmallestAxis.h"

namespace KQ
{
namespace
{
// Builds 3x3 rotations from Euler angles, an axis and angle or a Direct3D matrix, then turns,
// blends, multiplies and reads them back. Vectors multiply from the left, so each row is the image
// of a coordinate axis, and in Mul the left factor acts first. Reading back an axis relies on rows
// of unit length at right angles, which Interpolate and SetToLookDownVector establish anew.
constexpr float k_fShortestAxis = 1.0e-6f;      // 0x358637BD: a rotation axis shorter than this has no direction

void SetRow(Vec3& row, const Vec3& value)
{
    row.x = value.x;
    row.y = value.y;
    row.z = value.z;
}

} // namespace

// The result is the z turn times the x turn times the y turn, so a row vector turns about z first
// and y last.
void Mat33::Initialise(const EulerAngles& angles)
{
    float sx, cx, sy, cy, sz, cz;
    sincosf(angles.x, &sx, &cx);
    sincosf(angles.y, &sy, &cy);
    sincosf(angles.z, &sz, &cz);
    m_row[0].Set(cz * cy - sx * sy * sz, sz * cx, sx * sz * cy + sy * cz);
    m_row[1].Set(-sz * cy - sx * sy * cz, cz * cx, sx * cz * cy - sz * sy);
    m_row[2].Set(-sy * cx, -sx, cx * cy);
}

// Works through the quaternion of half the angle, so the axis must have unit length. A quarter
// turn about z gives qz = w = 0.707 and row 0 = (0, 1, 0).
void Mat33::Initialise(const Vec3& axis, float angle)
{
    float s, w;
    sincosf(angle * 0.5f, &s, &w);
    const float qx = axis.x * s;
    const float qy = axis.y * s;
    const float qz = axis.z * s;
    m_row[0].Set(1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy + w * qz), 2.0f * (qx * qz - w * qy));
    m_row[1].Set(2.0f * (qx * qy - w * qz), 1.0f - 2.0f * (qx * qx + qz * qz), 2.0f * (qy * qz + w * qx));
    m_row[2].Set(2.0f * (qx * qz + w * qy), 2.0f * (qy * qz - w * qx), 1.0f - 2.0f * (qx * qx + qy * qy));
}

void Mat33::Initialise(const D3DXMATRIX* pMatrix)
{
    const float* m = pMatrix->m;
    m_row[0].Set(m[0], m[1], m[2]);
    m_row[1].Set(m[4], m[5], m[6]);
    m_row[2].Set(m[8], m[9], m[10]);
}

void Mat33::GetAsD3DMatrix(D3DXMATRIX* pMatrix) const
{
    float* m = pMatrix->m;
    for (int i = 0; i < 3; ++i)
    {
        m[i * 4 + 0] = m_row[i].x;
        m[i * 4 + 1] = m_row[i].y;
        m[i * 4 + 2] = m_row[i].z;
        m[i * 4 + 3] = 0.0f;
    }
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Mat33::GetRotationAxisAndMagnitude(Vec3& axis, float& angle) const
{
    const Mat33& m = *this;
    const float trace = m[0].x + m[1].y + m[2].z;
    if (trace > 0.0f)
    {
        // For a rotation the trace is 4w^2 - 1. Rounding can lift w just past 1, where acosf has
        // no result, hence the clamp.
        float w = sqrtf(trace + 1.0f) * 0.5f;
        if (w > 1.0f)
            w = 1.0f;
        angle = 2.0f * acosf(w);
        axis = Vec3(m[1].z - m[2].y, m[2].x - m[0].z, m[0].y - m[1].x);
    }
    else
    {
        // The largest diagonal element picks i; (i, j, k) run cyclically from it.
        int i = m[0].x >= m[1].y ? 0 : 1;
        if (m[2].z > m[i][i])
            i = 2;
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        // r is twice the largest axis component of the quaternion, at least 1 for a rotation, so
        // the division is well conditioned. A half turn about x has diagonal (1, -1, -1): r = 2, w
        // = 0 and the angle is pi.
        const float r = sqrtf(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        const float f = 0.5f / r;
        Vec3 result;
        result[i] = r * 0.5f;
        result[j] = (m[i][j] + m[j][i]) * f;
        result[k] = (m[i][k] + m[k][i]) * f;
        float w = (m[j][k] - m[k][j]) * f;
        if (w > 1.0f)
            w = 1.0f;
        else if (w < -1.0f)
            w = -1.0f;
        angle = 2.0f * acosf(w);
        axis = result;
    }
    const float length = axis.GetMagnitude();
    if (length > k_fShortestAxis)
        axis *= 1.0f / length;
    else
        axis = k_v3UnitY;
    // Brings the angle from 0..2pi into -pi..pi about the same axis.
    if (angle > k_fPI)
        angle -= k_f2PI;
}

void Mat33::PreRotate(RotationAxis axis, float angle)
{
    float s, c;
    sincosf(angle, &s, &c);
    int first, second;
    switch (axis)
    {
    case AXIS_X: first = 1; second = 2; break;
    case AXIS_Y: first = 0; second = 2; break;
    case AXIS_Z: first = 0; second = 1; break;
    default: return;
    }
    // Both new rows need both old ones, so these are copies.
    const Vec3 a = m_row[first];
    const Vec3 b = m_row[second];
    SetRow(m_row[first], a * c + b * s);
    SetRow(m_row[second], b * c - a * s);
}

void Mat33::Interpolate(const Mat33& a, const Mat33& b, float t)
{
    Mat33 blend;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            blend[i][j] = a[i][j] + (b[i][j] - a[i][j]) * t;
    }
    Vec3 row0 = blend[0];
    row0.Normalise();
    // The double cross product is row 1 less its part along row 0.
    Vec3 row1 = Cross(Cross(row0, blend[1]), row0);
    row1.Normalise();
    m_row[0] = row0;
    m_row[1] = row1;
    m_row[2] = Cross(row0, row1);
}

// Expects d of unit length, since row 2 takes it unscaled and row 1 gets its length from it.
void Mat33::SetToLookDownVector(const Vec3& d)
{
    m_row[2] = d;
    Vec3 row0 = Cross(d, SmallestAxis(d));
    row0.Normalise();
    m_row[0] = row0;
    m_row[1] = Cross(d, row0);
}

// The output may be a but not b, because every row of the product reads the whole of b.
void Mat33::Mul(const Mat33& a, const Mat33& b, Mat33& out)
{
    for (int i = 0; i < 3; ++i)
        SetRow(out.m_row[i], a.m_row[i] * b);
}

// Row i of the product reads only row i of a, so a may be the output.
void Mat33::MulInPlace(Mat33& a, const Mat33& b)
{
    Mul(a, b, a);
}

void Mat33::MulByTranspose(const Mat33& a, const Mat33& b, Mat33& out)
{
    for (int i = 0; i < 3; ++i)
        SetRow(out.m_row[i], a.m_row[i] / b);
}

void Mat33::MulByTransposeInPlace(Mat33& a, const Mat33& b)
{
    MulByTranspose(a, b, a);
}

void Mat33::MulByTranspose(const Vec3& v, const Mat33& m, Vec3& out)
{
    out = v / m;
}
} // namespace KQ
