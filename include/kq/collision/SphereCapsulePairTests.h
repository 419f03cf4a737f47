// SphereCapsulePairTests.h
//
// The pair tests between spheres and capsules. Each reports at most one contact: a static one at the start pose
// when the two cores lie closer than the summed radii (and not on one point), else, for a moving pair, the first
// touch of A's movement against B standing still. Object A and B of the call data are the shapes the name gives,
// in that order; see PairTest.h for the contract.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
KQ_API void TestSphereAgainstSphere(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestSphereAgainstCapsule(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestCapsuleAgainstCapsule(const MFrame& start, const MFrame& end, CollisionCallData* callData);
} // namespace KQ
