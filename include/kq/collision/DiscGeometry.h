// DiscGeometry.h
//
// Static geometry of the flat cap discs of cylinders, at one pose: where a disc's diameter comes nearest a segment,
// and how deep a disc reaches into a solid cylinder or into another disc whose plane crosses its own. A disc is a
// centre, a unit normal and a radius; the normal points into the solid the disc caps. Results are written only on
// success, except where a function says otherwise.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
// The diameter from centre through rimPoint (centre + s·(rimPoint - centre), s in [-1, 1]) against the segment
// b0-b1. Finds where the diameter's line crosses the plane through the segment that holds the common
// perpendicular, clamped to the diameter, and writes it to onDiameter; then its projection on the segment, written
// to onLine with true when it falls within the segment. False with nothing written for a diameter (nearly)
// parallel to the segment (|dA × dB|² < 0.0001); false with only onDiameter written for a segment shorter than
// 0.01 or a projection outside it.
KQ_API bool FindClosestPointsOnDiameterAndLine(const Vec3& centre, const Vec3& rimPoint, const Vec3& b0,
                                               const Vec3& b1, Vec3& onDiameter, Vec3& onLine);

// The disc against the solid cylinder with cap centres b0, b1, unit axis from b0 to b1 and cylinderRadius: the
// deepest point of the disc's diameter aimed at the axis, with the normal from the cylinder towards the disc,
// which a cap of the cylinder replaces when the point lies less deep past that cap. Returns the depth, or -1 for
// no contact. A point exactly on the cylinder's surface returns 0 with nothing written; a point past a cap may
// return a negative depth, written.
KQ_API float TestDiscAgainstCylinder(const Vec3& discNormal, const Vec3& discCentre, float discRadius,
                                     const Vec3& axis, const Vec3& b0, const Vec3& b1, float cylinderRadius,
                                     Vec3& position, Vec3& normal);

// Discs A and B whose planes cross (nA·nB at most 0.1), along the overlap of their chords on the line where the
// planes meet: each disc's deepest point past the other's plane, kept within the other's cylinder, and the
// shallower of the two. Returns its depth (which may be negative), writing the point and the normal from B
// towards A (-nB for A's point, nA for B's); -1 when the chords do not overlap strictly or neither disc has a
// point.
KQ_API float TestDiscAgainstDisc(const Vec3& normalA, const Vec3& centreA, float radiusA, const Vec3& normalB,
                                 const Vec3& centreB, float radiusB, Vec3& position, Vec3& normal);
} // namespace KQ
