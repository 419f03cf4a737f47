// SphereCapsuleFaceTests.h
//
// The pair tests of a sphere or capsule (object A) against flat faces (object B): every polygon of the polygon
// cache, or the one face of a convex that A lies farthest in front of. Each face is met by a sphere, once for a
// sphere and once per end for a capsule, whose static and swept contacts with the face, its edges and its corners
// are found by one shared routine; a capsule's axis is then tested through the face, against its edges and against
// its corners. Against polygons, edge and corner contacts pass through the polygon contact filter so that a seam
// shared by neighbouring polygons yields one contact, and face contacts go out at once; against a convex every
// contact goes out at once. None consults the callback's result. See PairTest.h for the contract.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
KQ_API void TestSphereAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestCapsuleAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData);
// A convex without a record yields nothing.
KQ_API void TestSphereAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestCapsuleAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData);
} // namespace KQ
