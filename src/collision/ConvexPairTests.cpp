// ConvexPairTests.cpp
//
// Convex against convex. A separating test on the faces of both shapes rejects a pair that stays apart; otherwise
// one reference face is chosen on each shape, the one of the two faces that separates best and the face of the
// other shape most opposed to it, and only those two faces make contacts: each shape's vertices against the other's
// reference face, then each edge of one reference face against each edge of the other.
#include "kq/collision/ConvexPairTests.h"
#include "kq/maths/Geometry.h"
#include "collision/ConvexScratch.h"
#include "collision/FlatFace.h"
#include "collision/PairTestRecords.h"
#include <math.h>

namespace KQ
{
Vec3 g_av3VerticesAStart[k_nMaxConvexVertices];
Vec3 g_av3VerticesAEnd[k_nMaxConvexVertices];
Vec3 g_av3VerticesBStart[k_nMaxConvexVertices];
Vec3 g_av3VerticesBEnd[k_nMaxConvexVertices];

namespace
{
using Data = CollisionObjectConvex::Data;

// An edge point must lie this far inside the other's reference face, and this far from the other edge, to give a
// static edge contact.
constexpr float k_fEdgeClearance = 0.00001f;
// Above any dot product of two unit normals: the most opposed face is searched for downwards from here.
constexpr float k_fOpposedSearchStart = 2.0f;

// The face of `faces` with the largest smallest signed distance of the points (the first face on ties), that
// distance and the point that gives it (the first on ties).
struct Separation
{
    float fDistance = 0.0f;
    int nFace = -1;
    int nVertex = -1;
};

Separation FindSeparation(const Data& faces, const Vec3* points, int count)
{
    Separation best;
    for (int face = 0; face < faces.GetNumPolygons(); ++face)
    {
        const CollisionObjectConvex::Polygon plane = faces.GetPolygon(face);
        float lowest = 0.0f;
        int vertex = -1;
        for (int i = 0; i < count; ++i)
        {
            const float distance = Dot(plane.v3Normal, points[i]) - plane.fD;
            if (vertex < 0 || distance < lowest)
            {
                lowest = distance;
                vertex = i;
            }
        }
        if (best.nFace < 0 || lowest > best.fDistance)
        {
            best.fDistance = lowest;
            best.nFace = face;
            best.nVertex = vertex;
        }
    }
    return best;
}

// A separation that holds at the start and still holds for the deepest vertex at the end: the shapes stay apart.
// vertex is that vertex in its own shape's space, end the frame carrying it into the faces' space at the end.
bool StaysApart(const Separation& separation, const Data& faces, const Vec3& vertex, const MFrame& end)
{
    if (!(separation.fDistance > 0.0f))
        return false;
    const CollisionObjectConvex::Polygon plane = faces.GetPolygon(separation.nFace);
    return Dot(plane.v3Normal, vertex * end) - plane.fD > 0.0f;
}

// The face of `faces` whose normal has the smallest dot product with direction; -1 when none is below the start.
int FindMostOpposedFace(const Data& faces, const Vec3& direction)
{
    int best = -1;
    float lowest = k_fOpposedSearchStart;
    for (int face = 0; face < faces.GetNumPolygons(); ++face)
    {
        const float dot = Dot(faces.GetPolygon(face).v3Normal, direction);
        if (dot < lowest)
        {
            lowest = dot;
            best = face;
        }
    }
    return best;
}

// With A's vertices at the start in B's space and B's in A's in the scratch: false when a face of either shape
// separates them at the start and still does for the vertex deepest below it at the end; otherwise the reference
// faces, the better separating face (B's on ties) and the other shape's face most opposed to it.
bool FindReferenceFaces(const Data& dataA, const Data& dataB, const MFrame& start, const MFrame& end, int& faceA,
                        int& faceB)
{
    const Separation separationB = FindSeparation(dataB, g_av3VerticesAStart, dataA.GetNumVertices());
    const Separation separationA = FindSeparation(dataA, g_av3VerticesBStart, dataB.GetNumVertices());
    if (separationB.nFace < 0 || separationA.nFace < 0)
        return false;
    if (StaysApart(separationB, dataB, dataA.av3Vertices[separationB.nVertex], end) ||
        StaysApart(separationA, dataA, dataB.av3Vertices[separationA.nVertex], end.GetInverse()))
        return false;
    faceA = separationA.nFace;
    faceB = separationB.nFace;
    if (separationA.fDistance > separationB.fDistance)
        faceB = FindMostOpposedFace(dataB, dataA.GetPolygon(faceA).v3Normal * start.m_m33Rotation);
    else
        faceA = FindMostOpposedFace(dataA, dataB.GetPolygon(faceB).v3Normal / start.m_m33Rotation);
    return faceA >= 0 && faceB >= 0;
}

// The vertices of one shape, at the start and the end in the space of the other, against that other's reference
// face: a vertex behind the face's plane at the start touches at once, one in front that reaches the plane during
// a moving step touches where it crosses; either must lie within the face's edges. report(point, time, depth).
template <class Report>
void TestVerticesAgainstFace(const Vec3* starts, const Vec3* ends, int count, const FlatFace& face, float planeD,
                             bool moving, Report report)
{
    const Vec3& normal = face.GetNormal();
    for (int i = 0; i < count; ++i)
    {
        const float s0 = Dot(normal, starts[i]) - planeD;
        Vec3 point = starts[i];
        float time = 0.0f;
        float depth = -s0;
        if (s0 > 0.0f)
        {
            const float s1 = Dot(normal, ends[i]) - planeD;
            if (s1 > 0.0f || !moving)
                continue;
            time = s0 / (s0 - s1);
            point = starts[i] + (ends[i] - starts[i]) * time;
            depth = 0.0f;
        }
        if (face.IsInside(point))
            report(point, time, depth);
    }
}

// Whether the point lies behind every face plane of the convex, or within k_fEdgeClearance in front of it.
bool IsInsideConvex(const Data& data, const Vec3& point)
{
    for (int face = 0; face < data.GetNumPolygons(); ++face)
    {
        const CollisionObjectConvex::Polygon plane = data.GetPolygon(face);
        if (!(Dot(plane.v3Normal, point) - plane.fD <= k_fEdgeClearance))
            return false;
    }
    return true;
}

// The two shapes and their reference faces, in B's space.
struct ConvexPair
{
    const Data* pDataA;
    const Data* pDataB;
    int nFaceA;
    const FlatFace* pFaceB;
    float fPlaneDB;
    Vec3 v3CentreA;         // A's centre in B's space at the start
    bool bMoving;
};

// A's edge from a0 to a1 (b0 to b1 at the end) against edge k of B's reference face: a static contact where A's
// edge dips into B next to B's edge, else for a moving pair where it first crosses B's edge over the step. False,
// with nothing written, when there is none.
//
// The static contact needs the point of A's edge to lie inside B, not only behind B's reference face: beside B,
// past one of its other faces, an edge of A is nearest to an edge of the reference face without touching B, and
// that pairing made a contact whose depth was the distance behind the face's plane and whose normal pointed into B.
// The normal, along the common perpendicular of the two edges, is turned to point from B's centre towards A's:
// the offset from A's point to B's edge points the other way when B's nearest edge is the reference face's far
// one.
bool FindEdgeContact(const ConvexPair& pair, const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, int k,
                     Vec3& position, Vec3& normal, float& time, float& depth)
{
    const FlatFace& faceB = *pair.pFaceB;
    const Vec3& normalB = faceB.GetNormal();
    const Vec3& e0 = faceB.GetPosition(k);
    const Vec3& e1 = faceB.GetPosition(faceB.GetNext(k));
    Vec3 onB, onA;
    if (Geometry::FindClosestPointOnLineToLineUnClamped(e0, e1, a0, a1, onB, onA) &&
        Dot(normalB, onA) - pair.fPlaneDB < -k_fEdgeClearance && Distance(onB, onA) > k_fEdgeClearance &&
        IsInsideConvex(*pair.pDataB, onA))
    {
        position = onA;
        normal = (onB - onA) * (1.0f / Distance(onB, onA));
        if (Dot(normal, pair.v3CentreA - pair.pDataB->v3Centre) < 0.0f)
            normal = -normal;
        time = 0.0f;
        depth = pair.fPlaneDB - Dot(normalB, onA);
        return true;
    }
    if (!pair.bMoving || !Geometry::TestEdgeMovementAgainstEdge(a0, a1, b0, b1, e0, e1, time, position, normal))
        return false;
    if (Dot(normal, normalB) < 0.0f)
        normal = -normal;
    depth = 0.0f;
    return true;
}

// Each edge of A's reference face (its vertices in B's space at the start and the end) against each edge of B's.
// False when the callback asks to stop.
bool TestFaceEdges(const ConvexPair& pair, CollisionCallData* callData)
{
    const Data& dataA = *pair.pDataA;
    const int faceA = pair.nFaceA;
    const int numCornersA = dataA.GetPolygonVertexCount(faceA);
    for (int i = 0; i < numCornersA; ++i)
    {
        const int v0 = dataA.GetPolygonVertex(faceA, i).nVertex;
        const int v1 = dataA.GetPolygonVertex(faceA, i + 1 < numCornersA ? i + 1 : 0).nVertex;
        for (int k = 0; k < pair.pFaceB->GetNumCorners(); ++k)
        {
            Vec3 position, normal;
            float time, depth;
            if (!FindEdgeContact(pair, g_av3VerticesAStart[v0], g_av3VerticesAStart[v1], g_av3VerticesAEnd[v0],
                                 g_av3VerticesAEnd[v1], k, position, normal, time, depth))
                continue;
            Collision contact = MakeShapeContact(position, normal, time, depth);
            if (!CollisionShared_NewCollision(contact, callData))
                return false;
        }
    }
    return true;
}
} // namespace

void TestConvexAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectConvex& convexA = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectA);
    const CollisionObjectConvex& convexB = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectB);
    if (!HasScratchableVertices(convexA.pData) || !HasScratchableVertices(convexB.pData))
        return;
    const Data& dataA = *convexA.pData;
    const Data& dataB = *convexB.pData;
    TransformVertices(dataA, start, g_av3VerticesAStart);
    TransformVertices(dataB, start.GetInverse(), g_av3VerticesBStart);
    int faceA, faceB;
    FlatFace referenceA, referenceB;
    if (!FindReferenceFaces(dataA, dataB, start, end, faceA, faceB) ||
        !referenceA.InitialiseFromConvex(dataA, faceA) || !referenceB.InitialiseFromConvex(dataB, faceB))
        return;
    TransformVertices(dataA, end, g_av3VerticesAEnd);
    TransformVertices(dataB, end.GetInverse(), g_av3VerticesBEnd);
    const bool moving = callData->m_bMoving;
    const float planeDA = dataA.GetPolygon(faceA).fD;
    const float planeDB = dataB.GetPolygon(faceB).fD;

    TestVerticesAgainstFace(g_av3VerticesAStart, g_av3VerticesAEnd, dataA.GetNumVertices(), referenceB, planeDB,
                            moving, [&](const Vec3& point, float time, float depth)
                            {
                                Collision contact = MakeShapeContact(point, referenceB.GetNormal(), time, depth);
                                CollisionShared_NewCollision(contact, callData);
                            });
    // B's vertices are found in A's space and reported in B's.
    const Vec3 normalAInB = -(referenceA.GetNormal() * start.m_m33Rotation);
    TestVerticesAgainstFace(g_av3VerticesBStart, g_av3VerticesBEnd, dataB.GetNumVertices(), referenceA, planeDA,
                            moving, [&](const Vec3& point, float time, float depth)
                            {
                                Collision contact = MakeShapeContact(point * start, normalAInB, time, depth);
                                CollisionShared_NewCollision(contact, callData);
                            });
    const ConvexPair pair = { &dataA, &dataB, faceA, &referenceB, planeDB, dataA.v3Centre * start, moving };
    TestFaceEdges(pair, callData);
}
} // namespace KQ
