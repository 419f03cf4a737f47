// Constants.cpp
//
// The library's constant vectors and matrix. They are constant-initialised (constexpr constructors), so they hold
// their values before any load-time initialiser of the library or the host reads them.
#include "kq/maths/Mat33.h"

namespace KQ
{
constexpr Vec3 k_v3Zero(0.0f, 0.0f, 0.0f);
constexpr Vec3 k_v3UnitX(1.0f, 0.0f, 0.0f);
constexpr Vec3 k_v3UnitY(0.0f, 1.0f, 0.0f);
constexpr Vec3 k_v3UnitZ(0.0f, 0.0f, 1.0f);
constexpr Mat33 k_m33Identity(Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
} // namespace KQ
