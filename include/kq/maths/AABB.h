// AABB.h
//
// An axis-aligned box as a centre and a half extent (never as corners); a half extent with a negative component
// is not a valid box. Boxes that only touch overlap.
#pragma once
#include "kq/maths/MFrame.h"

namespace KQ
{
struct KQ_API AABB
{
    Vec3 m_v3Centre;
    Vec3 m_v3HalfExtent;

    constexpr AABB() : m_v3Centre(), m_v3HalfExtent() {}
    constexpr AABB(const Vec3& centre, const Vec3& halfExtent) : m_v3Centre(centre), m_v3HalfExtent(halfExtent) {}

    // Centre (a + b)/2, half extent |a - b|/2 per component.
    void InitialiseToFit2Points(const Vec3& a, const Vec3& b);

    // The box that encloses this box carried by the frame; both fourth floats are 0.
    AABB operator*(const MFrame& frame) const;

    // False as soon as, on one axis, |c1 - c2| - (e1 + e2) > 0.
    bool Intersects(const AABB& b) const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (fabsf(m_v3Centre[i] - b.m_v3Centre[i]) - (m_v3HalfExtent[i] + b.m_v3HalfExtent[i]) > 0.0f)
                return false;
        }
        return true;
    }

    // False as soon as, on one axis, |c - p| - e > 0.
    bool ContainsPoint(const Vec3& p) const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (fabsf(m_v3Centre[i] - p[i]) - m_v3HalfExtent[i] > 0.0f)
                return false;
        }
        return true;
    }
};

static_assert(sizeof(AABB) == 32, "AABB is two Vec3 on both builds");
} // namespace KQ
