// RoundShapes.cpp
#include "collision/RoundShapes.h"
#include "kq/collision/CollisionObject.h"

namespace KQ
{
// Turns a pair of end points into a unit axis and an inertia tensor about it, and keeps the
// nearest of several line hits. RotateAxialInertia needs a unit axis, such as GetShapeAxis writes,
// and completes it to a rotation through GetCrossReference.
float GetShapeAxis(const Vec3& pointA, const Vec3& pointB, Vec3& axis)
{
    const Vec3 delta = pointB - pointA;
    const float length = delta.GetMagnitude();
    // Normalising a zero vector would divide by zero and give NaN everywhere downstream.
    axis = length > 0.0f ? delta * (1.0f / length) : k_v3UnitZ;
    return length;
}

// The smallest component of a unit axis is at most 0.577, so the cross product is at least about
// 0.816 long and normalises without trouble.
const Vec3& GetCrossReference(const Vec3& axis)
{
    if (fabsf(axis.z) < fabsf(axis.x) && fabsf(axis.z) < fabsf(axis.y))
        return k_v3UnitZ;
    return fabsf(axis.x) > fabsf(axis.y) ? k_v3UnitY : k_v3UnitX;
}

Mat33 RotateAxialInertia(const Vec3& axis, float transverse, float axial)
{
    const Vec3 u = GetNormalised(Cross(axis, GetCrossReference(axis)));
    const Mat33 rotation(u, Cross(axis, u), axis);
    const float diagonal[3] = { transverse, transverse, axial };
    Mat33 inertia;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            float sum = 0.0f;
            // For axis x, u is z and the second row -y, so inertia[0][0] is axial and the other
            // two diagonal entries transverse.
            for (int k = 0; k < 3; ++k)
                sum += rotation[k][i] * diagonal[k] * rotation[k][j];
            inertia[i][j] = sum;
        }
    }
    return inertia;
}

bool TakeLineHit(const Vec3& start, const Vec3& unitDirection, float length, const Vec3& hit, const Vec3& normal,
                 const CollisionObject& shape, Collision& collision)
{
    const float distance = Dot(hit - start, unitDirection);
    // Written negated so that a NaN distance is refused too; at equal distances the earlier hit
    // stays.
    if (!(distance < collision.fIntersectingDepth))
        return false;
    collision.Initialise(nullptr, nullptr, distance / length, distance, hit, normal);
    // The record names the shape it hit; it is not changed through that pointer here.
    collision.pCollisionObjectA = const_cast<CollisionObject*>(&shape);
    return true;
}
} // namespace KQ
