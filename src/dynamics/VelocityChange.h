// VelocityChange.h
//
// The one rule every push on a body's velocities keeps, the world's impulse passes, the matrix solution's pushes and
// the body's own impulses and forces alike: a change that is not finite is not made. An impulse, a lever or a force
// so large that its arithmetic overflowed would otherwise leave the body NaN for good, and carry the NaN into every
// body it touches; without the push the step carries on. Nor is a finite change whose sum with the body's velocity
// overflows: many finite pushes on a body of the least mass (a vehicle's forces over hundreds of sub-steps) took its
// velocity to infinity one push at a time.
#pragma once
#include "collision/ShapeMaths.h"
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
inline bool IsFiniteChange(const Vec3& linear, const Vec3& angular)
{
    return IsFinite(linear) && IsFinite(angular);
}

// Adds the push to the body's velocities, both parts or neither: only when each sum stays finite (and so each part
// is finite too). A null part leaves that velocity as it is. Returns whether the push was made.
inline bool AddFinitePush(DynamicObject& body, const Vec3* pLinear, const Vec3* pAngular)
{
    Vec3 linear = body.m_v3LinearVelocity;
    Vec3 angular = body.m_v3AngularVelocity;
    if (pLinear)
        linear += *pLinear;
    if (pAngular)
        angular += *pAngular;
    if (!IsFinite(linear) || !IsFinite(angular))
        return false;
    body.m_v3LinearVelocity = linear;
    body.m_v3AngularVelocity = angular;
    return true;
}
} // namespace KQ
