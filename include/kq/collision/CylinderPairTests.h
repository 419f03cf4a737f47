// CylinderPairTests.h
//
// The pair tests in which a flat-capped cylinder (object B, or both objects) meets a sphere, a capsule or another
// cylinder. Each finds contacts at the start pose and, only for a moving pair where that found nothing, over A's
// movement against B standing still; see PairTest.h for the contract. A cylinder whose cap centres coincide has no
// volume and gives no contacts; a capsule whose end points coincide is tested as a sphere.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
// At most one contact.
KQ_API void TestSphereAgainstCylinder(const MFrame& start, const MFrame& end, CollisionCallData* callData);
// At the start pose the two ends of the stretch of the capsule's axis that overlaps the cylinder (at most two
// contacts); swept, each end sphere, the axis and B's two caps (up to five).
KQ_API void TestCapsuleAgainstCylinder(const MFrame& start, const MFrame& end, CollisionCallData* callData);
// At the start pose the contacts of facing parallel caps (up to four), else the eight cap tests and the sides (up
// to eight; a false answer of the callback ends the test); swept, the four caps' rims and the sides (up to five).
KQ_API void TestCylinderAgainstCylinder(const MFrame& start, const MFrame& end, CollisionCallData* callData);
} // namespace KQ
