// LineListPairTests.h
//
// The pair tests of probe lines: where each line of a line list first meets another shape, at the start pose only.
// Each hit is a line contact (see PairTest.h): the normal points from object A towards object B, the depth is the
// fraction of the line at the hit, and the line's index sits on the line-list side's attribute. The curved-shape
// tests take the shape as object A and the line list as B; the other two take the line list as A. All but the
// polygon test stop at once when the callback returns false.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
KQ_API void TestSphereAgainstLineList(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestCapsuleAgainstLineList(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestCylinderAgainstLineList(const MFrame& start, const MFrame& end, CollisionCallData* callData);
// Object B a convex: every face a line enters, inside the face's edges, reports. A convex without a record
// yields nothing.
KQ_API void TestLineListAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData);
// Object B the polygon cache: every cached polygon a line crosses from its front, inside its edges, reports with
// the polygon's attribute on the polygon side.
KQ_API void TestLineListAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData);
} // namespace KQ
