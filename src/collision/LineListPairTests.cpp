// LineListPairTests.cpp
#include "kq/collision/LineListPairTests.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/maths/Geometry.h"
#include "collision/PairTestRecords.h"

namespace KQ
{
namespace
{
// Where one line meets a shape: the point, the normal from A towards B and the fraction of the line.
struct LineHit
{
    Vec3 v3Position;
    Vec3 v3Normal;
    float fFraction;
};

// The line seen as a point moving from start to end against a sphere; the normal points out of the sphere.
bool HitSphere(const Vec3& start, const Vec3& end, const Vec3& centre, float radius, LineHit& hit)
{
    return Geometry::TestPointMovementAgainstSphere(start, end, centre, radius, hit.fFraction, hit.v3Position,
                                                    hit.v3Normal);
}

// An end sphere of an axis counts only on its outer half: the side test takes the inner one.
bool HitEndSphere(const Vec3& start, const Vec3& end, const Vec3& axisEnd, const Vec3& otherEnd, float radius,
                  LineHit& hit)
{
    return HitSphere(start, end, axisEnd, radius, hit) && Dot(otherEnd - axisEnd, hit.v3Normal) < 0.0f;
}

// The side of a capsule or cylinder: the line as a point moving against the axis with the radius.
bool HitSide(const Vec3& start, const Vec3& end, const Vec3& p0, const Vec3& p1, float radius, LineHit& hit)
{
    Vec3 axisPoint;
    if (!Geometry::TestSphereMovementAgainstLine(start, end, p0, p1, radius, hit.fFraction, axisPoint,
                                                 hit.v3Normal))
        return false;
    hit.v3Position = axisPoint + hit.v3Normal * radius;
    return true;
}

// A line crossing a plane: s and e are the signed heights of its ends, of opposite signs.
void CrossPlane(const Vec3& start, const Vec3& end, float s, float e, LineHit& hit)
{
    hit.fFraction = s / (s - e);
    hit.v3Position = start + (end - start) * hit.fFraction;
}

// The cap of a cylinder at capCentre, whose outward normal is outward (unnormalised): crossed strictly from outside
// and strictly inside the rim.
bool HitCap(const Vec3& start, const Vec3& end, const Vec3& capCentre, const Vec3& outward, float radius,
            LineHit& hit)
{
    const float s = Dot(start - capCentre, outward);
    const float e = Dot(end - capCentre, outward);
    if (!(s > 0.0f && e < 0.0f))
        return false;
    CrossPlane(start, end, s, e, hit);
    if (!((hit.v3Position - capCentre).GetMagnitudeSqrd() < radius * radius))
        return false;
    hit.v3Normal = GetNormalised(outward);
    return true;
}

// Runs hitLine(start, end, hit) on every line of object B in order and hands each hit off; stops when the callback
// says so. The curved shape's attribute is 1 exactly when the line list is a part of the first compound given to
// the dispatcher, that is when the test runs swapped.
template <class HitLine>
void TestShapeAgainstLines(CollisionCallData* callData, HitLine hitLine)
{
    const CollisionObjectLineList& lineList =
        *static_cast<const CollisionObjectLineList*>(callData->m_pCollisionObjectB);
    const unsigned int shapeSide = callData->m_bSwapped ? 1u : 0u;
    const int numLines = lineList.aLines.GetCount();
    for (int i = 0; i < numLines; ++i)
    {
        LineHit hit;
        if (!hitLine(lineList.aLines[i].v3Start, lineList.aLines[i].v3End, hit))
            continue;
        Collision contact = MakeLineContact(hit.v3Position, hit.v3Normal, hit.fFraction, shapeSide,
                                            static_cast<unsigned int>(i));
        if (!CollisionShared_NewCollision(contact, callData))
            return;
    }
}

// Whether point lies on the inner side of every edge of the convex's face.
bool IsInsideFace(const CollisionObjectConvex::Data& data, int face, int numCorners, const Vec3& point)
{
    for (int k = 0; k < numCorners; ++k)
    {
        const CollisionObjectConvex::PolygonVertex corner = data.GetPolygonVertex(face, k);
        if (!(Dot(point - data.av3Vertices[corner.nVertex], corner.v3EdgeNormal) >= 0.0f))
            return false;
    }
    return true;
}

// Whether point lies on the inner side of every edge of the cached polygon.
bool IsInsidePolygon(const CollisionObjectCachedPolyData::Polygon& polygon, const Vec3& point)
{
    const CollisionObjectCachedPolyData::Vertex* pCorners = polygon.GetVertices();
    for (int k = 0; k < polygon.nNumVertices; ++k)
    {
        if (!(Dot(point - pCorners[k].v3Position, pCorners[k].v3EdgeNormal) >= 0.0f))
            return false;
    }
    return true;
}

// One line, carried into the convex's space, against every face it enters; false when the callback stops the test.
bool TestLineAgainstFaces(const Vec3& start, const Vec3& end, unsigned int lineIndex, unsigned int convexSide,
                          const CollisionObjectConvex::Data& data, CollisionCallData* callData)
{
    const int numFaces = data.GetNumPolygons();
    for (int face = 0; face < numFaces; ++face)
    {
        const CollisionObjectConvex::Polygon plane = data.GetPolygon(face);
        const float s = Dot(plane.v3Normal, start) - plane.fD;
        const float e = Dot(plane.v3Normal, end) - plane.fD;
        if (!(s >= 0.0f && e < 0.0f))
            continue;
        LineHit hit;
        CrossPlane(start, end, s, e, hit);
        if (!IsInsideFace(data, face, plane.nNumVertices, hit.v3Position))
            continue;
        Collision contact = MakeLineContact(hit.v3Position, -plane.v3Normal, hit.fFraction, lineIndex, convexSide);
        if (!CollisionShared_NewCollision(contact, callData))
            return false;
    }
    return true;
}
} // namespace

void TestSphereAgainstLineList(const MFrame& start, const MFrame&, CollisionCallData* callData)
{
    const CollisionObjectSphere& sphere = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    const Vec3 centre = sphere.v3Point * start;
    const float radius = sphere.fRadius;
    TestShapeAgainstLines(callData, [&](const Vec3& lineStart, const Vec3& lineEnd, LineHit& hit)
                          { return HitSphere(lineStart, lineEnd, centre, radius, hit); });
}

void TestCapsuleAgainstLineList(const MFrame& start, const MFrame&, CollisionCallData* callData)
{
    const CollisionObjectCapsule& capsule =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectA);
    const Vec3 a0 = capsule.v3PointA * start;
    const Vec3 a1 = capsule.v3PointB * start;
    const float radius = capsule.fRadius;
    TestShapeAgainstLines(callData, [&](const Vec3& lineStart, const Vec3& lineEnd, LineHit& hit)
                          {
                              return HitEndSphere(lineStart, lineEnd, a0, a1, radius, hit) ||
                                     HitEndSphere(lineStart, lineEnd, a1, a0, radius, hit) ||
                                     HitSide(lineStart, lineEnd, a0, a1, radius, hit);
                          });
}

void TestCylinderAgainstLineList(const MFrame& start, const MFrame&, CollisionCallData* callData)
{
    const CollisionObjectCylinder& cylinder =
        *static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectA);
    const Vec3 p0 = cylinder.v3PointA * start;
    const Vec3 p1 = cylinder.v3PointB * start;
    const Vec3 axis = p1 - p0;
    const float radius = cylinder.fRadius;
    TestShapeAgainstLines(callData, [&](const Vec3& lineStart, const Vec3& lineEnd, LineHit& hit)
                          {
                              return HitCap(lineStart, lineEnd, p1, axis, radius, hit) ||
                                     HitCap(lineStart, lineEnd, p0, -axis, radius, hit) ||
                                     HitSide(lineStart, lineEnd, p0, p1, radius, hit);
                          });
}

void TestLineListAgainstConvex(const MFrame& start, const MFrame&, CollisionCallData* callData)
{
    const CollisionObjectLineList& lineList =
        *static_cast<const CollisionObjectLineList*>(callData->m_pCollisionObjectA);
    const CollisionObjectConvex& convex = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectB);
    // A convex never built, or finalised while a part, has no faces to enter.
    if (convex.pData == nullptr)
        return;
    // The convex's attribute is 1 exactly when the line list belongs to the first compound given to the dispatcher.
    const unsigned int convexSide = callData->m_bSwapped ? 0u : 1u;
    const int numLines = lineList.aLines.GetCount();
    for (int i = 0; i < numLines; ++i)
    {
        const Vec3 lineStart = lineList.aLines[i].v3Start * start;
        const Vec3 lineEnd = lineList.aLines[i].v3End * start;
        if (!TestLineAgainstFaces(lineStart, lineEnd, static_cast<unsigned int>(i), convexSide, *convex.pData,
                                  callData))
            return;
    }
}

void TestLineListAgainstPolygons(const MFrame& start, const MFrame&, CollisionCallData* callData)
{
    const CollisionObjectLineList& lineList =
        *static_cast<const CollisionObjectLineList*>(callData->m_pCollisionObjectA);
    const CollisionObjectCachedPolyData& cache =
        *static_cast<const CollisionObjectCachedPolyData*>(callData->m_pCollisionObjectB);
    const int numLines = lineList.aLines.GetCount();
    for (const CollisionObjectCachedPolyData::Polygon* pPolygon = cache.GetFirstPolygon(); pPolygon != nullptr;
         pPolygon = cache.GetNextPolygon(pPolygon))
    {
        const Vec3& normal = pPolygon->v3Normal;
        const Vec3& firstCorner = pPolygon->GetVertices()[0].v3Position;
        for (int i = 0; i < numLines; ++i)
        {
            const Vec3 lineStart = lineList.aLines[i].v3Start * start;
            const Vec3 lineEnd = lineList.aLines[i].v3End * start;
            // Only a crossing from the front counts; an end lying in the plane does not.
            const float s = Dot(lineStart - firstCorner, normal);
            const float e = Dot(lineEnd - firstCorner, normal);
            if (!(s > 0.0f && e < 0.0f))
                continue;
            LineHit hit;
            CrossPlane(lineStart, lineEnd, s, e, hit);
            if (!IsInsidePolygon(*pPolygon, hit.v3Position))
                continue;
            Collision contact = MakeLineContact(hit.v3Position, -normal, hit.fFraction, static_cast<unsigned int>(i),
                                                pPolygon->nAttribute);
            CollisionShared_NewCollisionWithComplex(contact, callData);
        }
    }
}
} // namespace KQ
