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

// The push on the body leaves both velocities finite, and so is itself finite.
inline bool LeavesFiniteVelocities(const DynamicObject& body, const Vec3& linear, const Vec3& angular)
{
    return IsFinite(body.m_v3LinearVelocity + linear) && IsFinite(body.m_v3AngularVelocity + angular);
}
} // namespace KQ
