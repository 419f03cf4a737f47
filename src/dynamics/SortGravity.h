// SortGravity.h
//
// The gravity by which the solver orderings sort by height: each component moved by up to 0.2 |g| either way by
// three random draws, so that ties between equally high contacts are broken differently from step to step.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
constexpr float k_fGravityJitter = 0.2f;            // of the gravity's magnitude, on each component
constexpr float k_fUnitFromRandom = 2.0f / 4294967296.0f;  // 2·2⁻³²: a draw u becomes 2u·2⁻³² in [0, 2)

inline Vec3 JitteredGravity(const Vec3& gravity, unsigned int u1, unsigned int u2, unsigned int u3)
{
    const float range = k_fGravityJitter * gravity.GetMagnitude();
    return Vec3(gravity.x + range * (static_cast<float>(u1) * k_fUnitFromRandom - 1.0f),
                gravity.y + range * (static_cast<float>(u2) * k_fUnitFromRandom - 1.0f),
                gravity.z + range * (static_cast<float>(u3) * k_fUnitFromRandom - 1.0f));
}
} // namespace KQ
