/* FlatGeometry.h
 *
 * The flat geometry: Hermite interpolation and closest points on segments (KQ_ prefix). Usable on its own from
 * C or C++.
 */
#pragma once
#include "kq/flat/FlatTypes.h"

/* ---- Geometry ---------------------------------------------------------------------------------------------------
 * The Hermite cubic through p0 and p1 with the given end tangents, and closest points on segments. The
 * closest-point functions take the segment first and the point third. The UnClamped forms return 0 when a closest
 * point falls beyond its segment: KQ_FindClosestPointOnLineUnClamped then writes nothing, and
 * KQ_FindClosestPointOnLineToLineUnClamped writes at most onA (the point on the first segment, once found). */
KQ_FLAT_API float KQ_CubicInterpolate(float p0, float p1, float tangent0, float tangent1, float t);
KQ_FLAT_API float KQ_CubicInterpolateGradient(float p0, float p1, float tangent0, float tangent1, float t);
KQ_FLAT_API void KQ_CubicInterpolateVec3(const KQVec3* p0, const KQVec3* p1, const KQVec3* tangent0,
                                         const KQVec3* tangent1, float t, KQVec3* out);
KQ_FLAT_API void KQ_FindClosestPointOnLineToLine(const KQVec3* a0, const KQVec3* a1, const KQVec3* b0,
                                                 const KQVec3* b1, KQVec3* onA, KQVec3* onB);
KQ_FLAT_API int KQ_FindClosestPointOnLineToLineUnClamped(const KQVec3* a0, const KQVec3* a1, const KQVec3* b0,
                                                         const KQVec3* b1, KQVec3* onA, KQVec3* onB);
KQ_FLAT_API void KQ_FindClosestPointOnLine(const KQVec3* a, const KQVec3* b, const KQVec3* p, KQVec3* out);
KQ_FLAT_API float KQ_FindShortestDistanceToLineSqrd(const KQVec3* a, const KQVec3* b, const KQVec3* p);
KQ_FLAT_API float KQ_FindShortestDistanceToLine(const KQVec3* a, const KQVec3* b, const KQVec3* p);
KQ_FLAT_API int KQ_FindClosestPointOnLineUnClamped(const KQVec3* a, const KQVec3* b, const KQVec3* p, KQVec3* out);
