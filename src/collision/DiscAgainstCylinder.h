// DiscAgainstCylinder.h
//
// TestDiscAgainstCylinder with one more output, whether it wrote position and normal: it returns 0 without writing
// them for a diameter point exactly on the cylinder's surface, and a caller reports only what was written.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
float TestDiscAgainstCylinder(const Vec3& discNormal, const Vec3& discCentre, float discRadius, const Vec3& axis,
                              const Vec3& b0, const Vec3& b1, float cylinderRadius, Vec3& position, Vec3& normal,
                              bool& wrote);
} // namespace KQ
