// FlatFace.h
//
// One flat face as the round-shape tests read it, in object B's space: a cached mesh polygon, read in place, or one
// face of a convex, its corners copied out. Corner k carries its position and the inward normal of edge k, from
// corner k to corner k + 1 (the last to corner 0). The contact calls below send a mesh polygon's edge and vertex
// contacts and marks to the polygon contact filter and its face contacts straight to the hand-off; a convex face
// reports every contact at once and has nothing to mark.
#pragma once
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/PairTest.h"
#include "collision/PolygonContactFilter.h"

namespace KQ
{
class FlatFace
{
public:
    using Corner = CollisionObjectCachedPolyData::Vertex;

    // The most corners a face may have: a 32-bit mask holds one bit per corner, and a convex face is copied into
    // room for this many. Builders and the mesh keep every face within it.
    static constexpr int k_nMaxCorners = CollisionObjectConvex::k_nMaxPolygonVertices;
    static constexpr float k_fNormalDistance = 0.0001f;

    // False, with a face that must not be used, for a polygon of more corners than k_nMaxCorners.
    bool InitialiseFromPolygon(const CollisionObjectCachedPolyData::Polygon& polygon);
    bool InitialiseFromConvex(const CollisionObjectConvex::Data& data, int face);

    bool IsPolygon() const { return m_pPolygon != nullptr; }
    const Vec3& GetNormal() const { return m_v3Normal; }
    int GetNumCorners() const { return m_nNumCorners; }
    const Corner& GetCorner(int k) const { return m_pCorners[k]; }
    int GetNext(int k) const { return k + 1 < m_nNumCorners ? k + 1 : 0; }
    int GetPrevious(int k) const { return k > 0 ? k - 1 : m_nNumCorners - 1; }
    const Vec3& GetPosition(int k) const { return m_pCorners[k].v3Position; }
    const Vec3& GetFirstCorner() const { return m_pCorners[0].v3Position; }

    // The unit offset and its length; the face's normal when the offset is no longer than k_fNormalDistance and
    // so has no direction to speak of.
    Vec3 GetDirectionOrNormal(const Vec3& offset, float& distance) const
    {
        distance = offset.GetMagnitude();
        return distance <= k_fNormalDistance ? m_v3Normal : offset * (1.0f / distance);
    }

    // Whether the point lies on the inner side of every edge (boundary included).
    bool IsInside(const Vec3& point) const;

    // Reported at once: through the hand-off with complex geometry for a polygon, carrying its attribute, else
    // through the plain hand-off.
    void ReportContact(const Vec3& position, const Vec3& normal, float time, float depth,
                       CollisionCallData* callData) const;
    // A polygon queues the contact on edge k, or at corner k, in the filter; a convex face reports it at once.
    void QueueEdgeContact(int k, int list, const Vec3& position, const Vec3& normal, float time, float depth,
                          CollisionCallData* callData) const;
    void QueueVertexContact(int k, bool correctNormal, const Vec3& position, const Vec3& normal, float time,
                            float depth, CollisionCallData* callData) const;
    // A polygon marks edge k, or corner k's vertex in covered-vertex list 0, as covered; a convex face does nothing.
    void CoverEdge(int k, int list) const;
    void CoverVertex(int k) const;

private:
    Vec3 m_v3Normal;
    const Corner* m_pCorners = nullptr;
    int m_nNumCorners = 0;
    const CollisionObjectCachedPolyData::Polygon* m_pPolygon = nullptr;     // null for a convex face
    Corner m_convexCorners[k_nMaxCorners];
};
// The face of the convex with the largest score(normal, first corner), the first on ties; -1 without faces.
template <class Score>
int ChooseConvexFace(const CollisionObjectConvex::Data& data, Score score)
{
    int best = -1;
    float bestScore = 0.0f;
    for (int face = 0; face < data.GetNumPolygons(); ++face)
    {
        const Vec3& firstCorner = data.av3Vertices[data.GetPolygonVertex(face, 0).nVertex];
        const float value = score(data.GetPolygon(face).v3Normal, firstCorner);
        if (best < 0 || value > bestScore)
        {
            best = face;
            bestScore = value;
        }
    }
    return best;
}

// The face whose plane the two points (an axis's ends) both lie farthest in front of: the largest of the smaller
// of their two distances from it.
inline int ChooseConvexFaceAbove(const CollisionObjectConvex::Data& data, const Vec3& p0, const Vec3& p1)
{
    return ChooseConvexFace(data, [&](const Vec3& normal, const Vec3& firstCorner)
                            {
                                const float d0 = Dot(p0 - firstCorner, normal);
                                const float d1 = Dot(p1 - firstCorner, normal);
                                return d0 < d1 ? d0 : d1;
                            });
}

// Where an axis touches edge k, normal from the edge towards the axis: a polygon queues it as an edge contact in
// the list when it leans out across the edge, else covers the edge in the list and, for a normal close to the
// face's, reports a face contact; a convex face first turns the normal to the face's side, then reports it the
// same way at once. Without reportFace, the contact that would take the face's normal is not made.
void HandOffAxisEdgeContact(const FlatFace& face, int k, int list, const Vec3& position, const Vec3& contactNormal,
                            float time, float depth, CollisionCallData* callData, bool reportFace = true);

// The frame of a round-shape test against the polygon cache (object B): the polygon contact filter cleared, then
// testFace(face) on every cached polygon in cache order, then the filter flushed. A polygon of more corners than a
// face may have is passed over.
template <class TestFace>
void TestCachedPolygons(CollisionCallData* callData, TestFace testFace)
{
    const CollisionObjectCachedPolyData& cache =
        *static_cast<const CollisionObjectCachedPolyData*>(callData->m_pCollisionObjectB);
    ClearPolygonContacts();
    FlatFace face;
    for (const CollisionObjectCachedPolyData::Polygon* pPolygon = cache.GetFirstPolygon(); pPolygon != nullptr;
         pPolygon = cache.GetNextPolygon(pPolygon))
    {
        if (face.InitialiseFromPolygon(*pPolygon))
            testFace(face);
    }
    FlushPolygonContacts(callData);
}
} // namespace KQ
