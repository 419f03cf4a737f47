// MFrame.h
//
// A rigid frame: a rotation R followed by a translation t, mapping a point p of its local space to p·R + t.
// F * G applies F first, then G; F / G is F expressed in G's space. Frames travel to and from OpenGL and
// Direct3D as 16 floats: rotation rows in elements 0-2, 4-6 and 8-10, t in 12-14, 0 in 3, 7 and 11, 1 in 15.
#pragma once
#include "kq/maths/D3DXMatrix.h"
#include "kq/maths/Mat33.h"

namespace KQ
{
struct KQ_API MFrame
{
    Mat33 m_m33Rotation;
    Vec3 m_v3Translation;

    constexpr MFrame() : m_m33Rotation(), m_v3Translation() {}
    constexpr MFrame(const Mat33& rotation, const Vec3& translation)
        : m_m33Rotation(rotation), m_v3Translation(translation) {}

    void InitialiseFromOpenGlMatrix(const float* pMatrix);         // reads 16 floats
    void Initialise(const D3DXMATRIX* pMatrix);                    // the same as InitialiseFromOpenGlMatrix
    void GetOpenGlMatrix(float* pMatrix) const;                    // writes all 16 floats
    void GetAsD3DMatrix(D3DXMATRIX* pMatrix) const;                // the same as GetOpenGlMatrix

    // Reflects the frame in the plane through point with the unit normal; the result is again a rotation
    // (not a reflection): the rotation about the normal that best matches the mirrored axes.
    void Mirror(const Vec3& normal, const Vec3& point);

    void SetIdentity()
    {
        m_m33Rotation.SetIdentity();
        m_v3Translation.Set(0.0f, 0.0f, 0.0f);
    }

    // (Rᵀ, -t·Rᵀ), for a frame whose R is a rotation.
    MFrame GetInverse() const
    {
        const Mat33 transpose = m_m33Rotation.GetTranspose();
        return MFrame(transpose, -(m_v3Translation * transpose));
    }
};

static_assert(sizeof(MFrame) == 64, "MFrame is a Mat33 and a Vec3 on both builds");

// p·R + t: a local point carried into the frame's parent space.
inline Vec3 operator*(const Vec3& p, const MFrame& f) { return p * f.m_m33Rotation + f.m_v3Translation; }

// (p - t)·Rᵀ: a parent-space point in the frame's local space.
inline Vec3 operator/(const Vec3& p, const MFrame& f) { return (p - f.m_v3Translation) / f.m_m33Rotation; }

// F applied first, then G.
inline MFrame operator*(const MFrame& f, const MFrame& g)
{
    return MFrame(f.m_m33Rotation * g.m_m33Rotation, f.m_v3Translation * g.m_m33Rotation + g.m_v3Translation);
}

// F expressed in G's space.
inline MFrame operator/(const MFrame& f, const MFrame& g)
{
    return MFrame(f.m_m33Rotation / g.m_m33Rotation, (f.m_v3Translation - g.m_v3Translation) / g.m_m33Rotation);
}
} // namespace KQ
