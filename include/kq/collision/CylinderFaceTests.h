// CylinderFaceTests.h
//
// The cylinder (object A) against flat faces: against the polygons of the polygon cache, whose seams shared by
// neighbouring polygons the polygon contact filter folds into one contact, and against the one face of a convex
// whose plane both cap centres lie farthest in front of. Both run one face routine at the start pose and, for a
// moving pair, over the step; see PairTest.h for the contract. A cylinder whose cap centres coincide, a convex
// without faces and a face of more than 31 corners give nothing. Each keeps static scratch and the polygon test
// the static filter, so neither may be started from inside a callback of the other.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
// Object B the polygon cache: every cached polygon, in cache order; edge and corner contacts reach the callback at
// the end, after every face contact.
KQ_API void TestCylinderAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData);
// Object B a convex: its chosen face only, every contact reported at once.
KQ_API void TestCylinderAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData);
} // namespace KQ
