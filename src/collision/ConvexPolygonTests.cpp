// ConvexPolygonTests.cpp
//
// Convex against the cached polygons. Per polygon: the convex's vertices below the polygon's plane, seen from the
// convex's centre through the polygon; the vertices that cross the plane during the step; and, when the convex
// straddles the plane, each convex edge against each polygon edge, whose crossings are merged across the polygons
// sharing a mesh edge by AddConvexEdgeContact.
#include "kq/collision/ConvexPairTests.h"
#include "kq/maths/Geometry.h"
#include "collision/ConvexEdgeContacts.h"
#include "collision/ConvexScratch.h"
#include "collision/FlatFace.h"
#include <math.h>

namespace KQ
{
namespace
{
using Polygon = CollisionObjectCachedPolyData::Polygon;

// A polygon edge crosses the plane of a convex edge and the centre when its ends lie farther than this on either
// side; a cross product shorter than this gives the edge pair no normal.
constexpr float k_fEdgeCrossing = 0.0001f;

// The convex in the cache's space: its vertices at the start and at the end of the step, and its centre at the
// start.
struct ConvexMotion
{
    const CollisionObjectConvex::Data* pData;
    Vec3 v3Centre;
    bool bMoving;
};

// The vertices under the plane at the start, provided the centre is above it, where the line from the centre to
// the vertex passes through the polygon.
void TestVerticesBelow(const FlatFace& face, const ConvexMotion& convex, CollisionCallData* callData)
{
    const Vec3& normal = face.GetNormal();
    const Vec3& firstCorner = face.GetFirstCorner();
    const Vec3& centre = convex.v3Centre;
    const float c = Dot(centre - firstCorner, normal);
    if (!(c > 0.0f))
        return;
    for (int i = 0; i < convex.pData->GetNumVertices(); ++i)
    {
        const Vec3& vertex = g_av3VerticesAStart[i];
        const float s = Dot(vertex - firstCorner, normal);
        if (!(s < 0.0f))
            continue;
        const Vec3 throughPlane = centre + (vertex - centre) * (c / (c - s));
        if (face.IsInside(throughPlane))
            face.ReportContact(vertex, normal, 0.0f, -s, callData);
    }
}

// The vertices crossing the plane from the front during the step, inside the polygon where they cross; reported at
// their start position, whether or not the pair counts as moving. False when every vertex stays on one side.
bool TestVerticesCrossing(const FlatFace& face, const ConvexMotion& convex, CollisionCallData* callData)
{
    const Vec3& normal = face.GetNormal();
    const Vec3& firstCorner = face.GetFirstCorner();
    const int count = convex.pData->GetNumVertices();
    int above = 0;
    int below = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vec3& start = g_av3VerticesAStart[i];
        const Vec3& end = g_av3VerticesAEnd[i];
        const float s0 = Dot(start - firstCorner, normal);
        const float s1 = Dot(end - firstCorner, normal);
        above += (s0 >= 0.0f && s1 >= 0.0f) ? 1 : 0;
        below += (s0 <= 0.0f && s1 <= 0.0f) ? 1 : 0;
        if (!(s0 > 0.0f && s1 < 0.0f))
            continue;
        const float f = s0 / (s0 - s1);
        if (face.IsInside(start + (end - start) * f))
            face.ReportContact(start, normal, f, 0.0f, callData);
    }
    return above != count && below != count;
}

// Convex edge `key` from p0 to p1 at the start (q0 to q1 at the end) against each polygon edge: a polygon edge
// piercing the triangle of the centre and the convex edge is offered at once, otherwise, for a moving pair, the
// first crossing of the convex edge with it over the step.
void TestEdgeAgainstPolygonEdges(const FlatFace& face, const Polygon& polygon, const ConvexMotion& convex, int key,
                                 const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                 CollisionCallData* callData)
{
    const Vec3& centre = convex.v3Centre;
    // The triangle (centre, p1, p0), its normal and the inward normals of its three edges.
    const Vec3 normal = Cross(p1 - centre, p0 - centre);
    const Vec3 inwardA = Cross(normal, p1 - centre);
    const Vec3 inwardB = Cross(normal, p0 - p1);
    const Vec3 inwardC = Cross(normal, centre - p0);
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const Vec3& u = face.GetPosition(k);
        const Vec3& w = face.GetPosition(face.GetNext(k));
        const Vec3& edgeNormal = face.GetCorner(k).v3EdgeNormal;
        const float du = Dot(u - centre, normal);
        const float dw = Dot(w - centre, normal);
        bool offered = false;
        if ((du > k_fEdgeCrossing && dw < -k_fEdgeCrossing) || (du < -k_fEdgeCrossing && dw > k_fEdgeCrossing))
        {
            const Vec3 crossing = u + (w - u) * (du / (du - dw));
            const float insideB = Dot(crossing - p1, inwardB);
            Vec3 m = Cross(p0 - p1, w - u);
            const float length = m.GetMagnitude();
            if (Dot(crossing - centre, inwardA) >= 0.0f && insideB >= 0.0f && Dot(crossing - p0, inwardC) >= 0.0f &&
                length > k_fEdgeCrossing)
            {
                m *= 1.0f / length;
                if (Dot(crossing - centre, m) < 0.0f)
                    m = -m;
                const float depth = fabsf(insideB * Dot(m, inwardB)) / inwardB.GetMagnitudeSqrd();
                AddConvexEdgeContact(callData, key, polygon.nAttribute, crossing, m, polygon, 0.0f, depth,
                                     edgeNormal);
                offered = true;
            }
        }
        float time;
        Vec3 position, m;
        if (!offered && convex.bMoving && Geometry::TestEdgeMovementAgainstEdge(p1, p0, q1, q0, u, w, time, position, m))
            AddConvexEdgeContact(callData, key, polygon.nAttribute, position, m, polygon, time, 0.0f, edgeNormal);
    }
}

void TestEdges(const FlatFace& face, const Polygon& polygon, const ConvexMotion& convex, CollisionCallData* callData)
{
    const CollisionObjectConvex::Data& data = *convex.pData;
    for (int e = 0; e < data.GetNumEdges(); ++e)
    {
        const CollisionObjectConvex::Edge& edge = data.aEdges[e];
        TestEdgeAgainstPolygonEdges(face, polygon, convex, e, g_av3VerticesAStart[edge.nVertex0],
                                    g_av3VerticesAStart[edge.nVertex1], g_av3VerticesAEnd[edge.nVertex0],
                                    g_av3VerticesAEnd[edge.nVertex1], callData);
    }
}
} // namespace

void TestConvexAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectConvex& convex = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectA);
    const CollisionObjectCachedPolyData& cache =
        *static_cast<const CollisionObjectCachedPolyData*>(callData->m_pCollisionObjectB);
    if (!HasScratchableVertices(convex.pData))
        return;
    TransformVertices(*convex.pData, start, g_av3VerticesAStart);
    TransformVertices(*convex.pData, end, g_av3VerticesAEnd);
    const ConvexMotion motion = { convex.pData, convex.pData->v3Centre * start, callData->m_bMoving };
    FlatFace face;
    for (const Polygon* pPolygon = cache.GetFirstPolygon(); pPolygon != nullptr;
         pPolygon = cache.GetNextPolygon(pPolygon))
    {
        if (!face.InitialiseFromPolygon(*pPolygon))
            continue;
        TestVerticesBelow(face, motion, callData);
        if (TestVerticesCrossing(face, motion, callData) && convex.pData->GetNumEdges() > 0)
            TestEdges(face, *pPolygon, motion, callData);
    }
    ClearConvexEdgeContacts();
}
} // namespace KQ
