// AABB.cpp
#include "kq/maths/AABB.h"

namespace KQ
{
void AABB::InitialiseToFit2Points(const Vec3& a, const Vec3& b)
{
    m_v3Centre.Set((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    // Absolute differences let the two corners come in any order.
    m_v3HalfExtent.Set(fabsf(a.x - b.x) * 0.5f, fabsf(a.y - b.y) * 0.5f, fabsf(a.z - b.z) * 0.5f);
}

AABB AABB::operator*(const MFrame& frame) const
{
    const Mat33& r = frame.m_m33Rotation;
    const Vec3& e = m_v3HalfExtent;
    Vec3 halfExtent;
    // Summing absolute values encloses the turned box: a quarter turn about z takes half extents
    // (1, 2, 3) to (2, 1, 3).
    for (int j = 0; j < 3; ++j)
        halfExtent[j] = fabsf(e.x * r[0][j]) + fabsf(e.y * r[1][j]) + fabsf(e.z * r[2][j]);
    return AABB(m_v3Centre * frame, halfExtent);
}
} // namespace KQ
