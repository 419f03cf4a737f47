// QuarterTorus.h
//
// The first hit of a segment on the outer upper quarter of a torus: the curved edge that a sphere of radius r sweeps
// around the rim of a cylinder's cap as it rolls over it. The sphere's centre moving along the segment touches the
// rim exactly when the segment meets that quarter.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
// The ring is the circle of radius ringRadius around centre, across the unit axis; the tube has tubeRadius. Only
// points at or above the ring's plane (along axis) and farther than ringRadius from the axis line count. On a hit
// writes the fraction of the segment, the point on the torus and the tube's unit normal there, and returns true.
// Once the quartic is solved, fraction is written (1 on a miss) whatever the outcome; a segment that stays farther
// than ringRadius + tubeRadius from centre, or below the ring's plane, or is shorter than about 0.0032, returns
// false before that and writes nothing.
KQ_API bool CollisionShared_LineVsQuarterTorus(const Vec3& start, const Vec3& end, const Vec3& centre,
                                               const Vec3& axis, float ringRadius, float tubeRadius, float& fraction,
                                               Vec3& position, Vec3& normal);
} // namespace KQ
