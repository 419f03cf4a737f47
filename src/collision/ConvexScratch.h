// ConvexScratch.h
//
// The static scratch of the convex pair tests: a convex's vertices carried into the other shape's space at the
// start and at the end of the step. A convex has at most CollisionObjectConvex::k_nMaxVertices vertices, which
// bounds every loop over them; the tests run one at a time (see PairTest.h).
#pragma once
#include "kq/collision/CollisionObjectConvex.h"

namespace KQ
{
constexpr int k_nMaxConvexVertices = CollisionObjectConvex::k_nMaxVertices;

// A's vertices in B's space at the start and at the end, and B's in A's space at the start and at the end (the
// convex pair only).
extern Vec3 g_av3VerticesAStart[k_nMaxConvexVertices];
extern Vec3 g_av3VerticesAEnd[k_nMaxConvexVertices];
extern Vec3 g_av3VerticesBStart[k_nMaxConvexVertices];
extern Vec3 g_av3VerticesBEnd[k_nMaxConvexVertices];

// The pose that leaves a shape where it is.
constexpr MFrame k_mfIdentity(Mat33(Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)),
                              Vec3(0.0f, 0.0f, 0.0f));

// Whether the record is one the tests can read: at least one vertex, no more than the scratch holds.
inline bool HasScratchableVertices(const CollisionObjectConvex::Data* pData)
{
    return pData != nullptr && pData->GetNumVertices() >= 1 && pData->GetNumVertices() <= k_nMaxConvexVertices;
}

// out[i] = vertex i by the frame, for every vertex of the record.
inline void TransformVertices(const CollisionObjectConvex::Data& data, const MFrame& frame, Vec3* out)
{
    const int count = data.GetNumVertices();
    for (int i = 0; i < count; ++i)
        out[i] = data.av3Vertices[i] * frame;
}
} // namespace KQ
