// VelocityChange.h
//
// The one rule every push on a body's velocities keeps, the world's impulse passes, the matrix solution's pushes and
// the body's own impulses and forces alike: a change that is not finite is not made. An impulse, a lever or a force
// so large that its arithmetic overflowed would otherwise leave the body NaN for good, and carry the NaN into every
// body it touches; without the push the step carries on.
#pragma once
#include "collision/ShapeMaths.h"

namespace KQ
{
inline bool IsFiniteChange(const Vec3& linear, const Vec3& angular)
{
    return IsFinite(linear) && IsFinite(angular);
}
} // namespace KQ
