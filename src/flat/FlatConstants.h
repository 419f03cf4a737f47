// FlatConstants.h
//
// The flat interface's own unit vectors and identity, read by Mat33Identity and Mat33SetToLoockDownVector. They are
// constant-initialised, so they hold their values from the moment the library is mapped, before any load-time code
// of the library or of a host runs.
#pragma once
#include "kq/maths/Mat33.h"

namespace KQ
{
namespace Flat
{
inline constexpr Vec3 k_v3UnitX(1.0f, 0.0f, 0.0f);
inline constexpr Vec3 k_v3UnitY(0.0f, 1.0f, 0.0f);
inline constexpr Vec3 k_v3UnitZ(0.0f, 0.0f, 1.0f);
inline constexpr Mat33 k_m33Identity(k_v3UnitX, k_v3UnitY, k_v3UnitZ);
} // namespace Flat
} // namespace KQ
