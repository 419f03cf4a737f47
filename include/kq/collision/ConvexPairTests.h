// ConvexPairTests.h
//
// The pair tests of a convex polyhedron (object A) against another convex or against the polygons of the polygon
// cache (object B). Unlike the round-shape tests they report many contacts per call, static and swept side by
// side: against a convex, every vertex of either shape that lies (or moves) inside the other's reference face and
// every crossing of the two reference faces' edges; against polygons, every vertex below (or crossing) a polygon
// inside its edges, and every convex edge that crosses an edge two cached polygons share. Only the convex pair's
// edge step stops at a false result of the callback. A convex without a record, as A or as B, yields nothing.
// See PairTest.h for the contract.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
KQ_API void TestConvexAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData);
KQ_API void TestConvexAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData);
} // namespace KQ
