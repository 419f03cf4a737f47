// DiscContacts.h
//
// The two disc functions that report contacts themselves, through CollisionShared_NewCollision with the running
// pair test's call data: the contacts of two parallel facing discs, and the first touch of a moving disc's rim on a
// solid cylinder over a step. Discs are given as in DiscGeometry.h (the normal points into the capped solid); a
// solid cylinder by its cap centres b0, b1, unit axis from b0 to b1 and radius.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
// Two parallel discs facing each other: up to four points of A's plane where the discs overlap (the ends of the
// overlap along the line of centres and the crossings of the rims, or points of the smaller rim), each reported
// with normal nA, time 0 and its depth past B's plane when that depth is positive. Stops at the first report the
// callback answers false.
KQ_API void NewParallelDiscCollisions(const Vec3& centreA, const Vec3& normalA, float radiusA, const Vec3& centreB,
                                      const Vec3& normalB, float radiusB, CollisionCallData* callData);

// A disc of fixed normal and radius whose centre moves from centreStart to centreEnd over the step, against the
// still cylinder: the rim point that leads towards the axis follows the centre, and its first crossing of a cap
// (only when testCaps) or touch of the side is reported, at most one contact, depth 0, its time the fraction of the
// step. normalSign (+1 or -1) orients every normal: +1 gives the cylinder's outward normal.
KQ_API void TestDiscRimMovementAgainstCylinder(const Vec3& centreStart, const Vec3& centreEnd, const Vec3& b0,
                                               const Vec3& b1, const Vec3& axis, const Vec3& discNormal,
                                               float discRadius, float cylinderRadius, float normalSign,
                                               bool testCaps, CollisionCallData* callData);
} // namespace KQ
