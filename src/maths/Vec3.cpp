// Vec3.cpp
#include "kq/maths/Vec3.h"

namespace KQ
{
// Scales the vector to unit length, which must not be zero beforehand.
void Vec3::Normalise()
{
    const float inverseLength = 1.0f / sqrtf(x * x + y * y + z * z);
    x *= inverseLength;
    y *= inverseLength;
    z *= inverseLength;
}
} // namespace KQ
