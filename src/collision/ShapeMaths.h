// ShapeMaths.h
//
// The small vector and box helpers that the shapes, the box tree and the hull builder share: finiteness tests, a
// normalisation that keeps a zero vector zero, and the low and high corners of a run of points or boxes.
#pragma once
#include "kq/maths/AABB.h"
#include <cmath>

namespace KQ
{
inline bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool IsFinite(const Mat33& m)
{
    return IsFinite(m[0]) && IsFinite(m[1]) && IsFinite(m[2]);
}

// Finite, and so is the squared length: a vector a body's arithmetic can take. Longer than about 1.8e19, a position,
// lever, velocity or impulse squares to infinity in the products every step forms (a lever crossed with an impulse,
// a centre of mass turned by a frame), which then give NaN; the body's setters refuse such vectors as they refuse
// NaN.
inline bool IsMeasurable(const Vec3& v)
{
    return std::isfinite(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline bool IsFinite(const MFrame& frame)
{
    return IsFinite(frame.m_m33Rotation) && IsFinite(frame.m_v3Translation);
}

// A frame a body may take: a measurable translation, and a rotation whose rows are of unit length and at right
// angles to each other, each to within a thousandth (as Vec3IsNormalised judges a unit vector). A matrix that is no
// rotation (zero, scaled, sheared, or with rows past the largest float) would come out of the body's
// re-orthonormalisation as NaN.
inline bool IsRigidFrame(const MFrame& frame)
{
    constexpr float k_fTolerance = 0.001f;
    if (!IsFinite(frame) || !IsMeasurable(frame.m_v3Translation))
        return false;
    const Mat33& r = frame.m_m33Rotation;
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(Dot(r[i], r[i]) - 1.0f) < k_fTolerance) ||
            !(std::fabs(Dot(r[i], r[(i + 1) % 3])) < k_fTolerance))
            return false;
    }
    return true;
}

// Vec3::Normalise would turn a zero vector into NaN; here it stays zero.
inline Vec3 GetNormalisedOrZero(const Vec3& v)
{
    const float length = v.GetMagnitude();
    return length > 0.0f ? v * (1.0f / length) : Vec3();
}

// The corners of the smallest box holding everything added, as fminf and fmaxf would find them (a coordinate that
// is not a number is passed over wherever it comes), without a library call per coordinate. It starts from a
// first point or box, so it is never empty.
struct Bounds
{
    Vec3 m_v3Low;
    Vec3 m_v3High;

    explicit Bounds(const Vec3& point) : m_v3Low(point), m_v3High(point) {}
    Bounds(const Vec3* pPoints, int count) : Bounds(pPoints[0])     // count at least 1
    {
        for (int i = 1; i < count; ++i)
            Add(pPoints[i]);
    }
    explicit Bounds(const AABB& box)
        : m_v3Low(box.m_v3Centre - box.m_v3HalfExtent), m_v3High(box.m_v3Centre + box.m_v3HalfExtent) {}

    void Add(const Vec3& point) { AddCorners(point, point); }
    void Add(const AABB& box) { AddCorners(box.m_v3Centre - box.m_v3HalfExtent, box.m_v3Centre + box.m_v3HalfExtent); }

    // Centre low + half extent, half extent (high - low)/2. The rounded centre may leave one face an ulp short of
    // a corner; that half extent is then widened until the box holds both corners, an ulp at a time for a few
    // steps and then at once to the distance from the centre to the farther corner (corners an ulp apart far from
    // the origin have a half extent far below the centre's ulp, which an ulp at a time took millions of steps).
    // An inside-out box (low above high, from parts of negative size) has no corners to hold and is left as it is:
    // widening one whose half extent overflowed to minus infinity never ended. The half extent is high/2 - low/2,
    // which rounds as (high - low)/2 does but cannot overflow: corners more than the largest float apart (a mesh
    // from -3e38 to 3e38) had an infinite half extent and centre, a box holding nothing.
    AABB GetBox() const
    {
        constexpr int k_nUlpSteps = 4;
        Vec3 halfExtent = m_v3High * 0.5f - m_v3Low * 0.5f;
        const Vec3 centre = m_v3Low + halfExtent;
        for (int i = 0; i < 3; ++i)
        {
            if (!(halfExtent[i] >= 0.0f))
                continue;
            for (int step = 0; (centre[i] - halfExtent[i] > m_v3Low[i] || centre[i] + halfExtent[i] < m_v3High[i]) &&
                               halfExtent[i] < HUGE_VALF;
                 ++step)
            {
                halfExtent[i] = step == k_nUlpSteps ? std::fmax(centre[i] - m_v3Low[i], m_v3High[i] - centre[i])
                                                    : std::nextafter(halfExtent[i], HUGE_VALF);
            }
        }
        return AABB(centre, halfExtent);
    }

private:
    void AddCorners(const Vec3& low, const Vec3& high)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (low[i] < m_v3Low[i] || std::isnan(m_v3Low[i]))
                m_v3Low[i] = low[i];
            if (high[i] > m_v3High[i] || std::isnan(m_v3High[i]))
                m_v3High[i] = high[i];
        }
    }
};
} // namespace KQ
