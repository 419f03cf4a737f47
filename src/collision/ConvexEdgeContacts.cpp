// ConvexEdgeContacts.cpp
#include "collision/ConvexEdgeContacts.h"
#include "collision/PairTestRecords.h"

namespace KQ
{
// Pairs up edge crossings through one list shared by all callers. AddConvexEdgeContact compares
// each offer with the held ones by Matches, sends the first agreeing pair to ReportMatch, and
// otherwise stores the offer. ClearConvexEdgeContacts must run between tests, or an offer left
// from one could pair with an offer of the next.
ScratchList<ConvexEdgeContact, k_nMaxConvexEdgeContacts> g_convexEdgeContacts;

namespace
{
// Two offers of one convex edge closer than this are one crossing.
constexpr float k_fMatchDistance = 0.0001f;
// Nor may their normals differ by more than 0.1.
constexpr float k_fMatchNormalSqrd = 0.01f;

// Works as a mark only while callers pass keys of zero or more, as a spent entry then equals no
// key.
constexpr int k_nUsedKey = -1;

bool Matches(const ConvexEdgeContact& held, int key, const Vec3& position, const Vec3& normal)
{
    return held.nKey == key && Distance(held.v3Position, position) < k_fMatchDistance &&
           DistanceSqrd(held.v3Normal, normal) <= k_fMatchNormalSqrd;
}

void ReportMatch(const ConvexEdgeContact& held, CollisionCallData* callData, unsigned int attribute,
                 const Vec3& position, const Vec3& normal, const Vec3& polygonNormal, float time, float depth,
                 const Vec3& edgeNormal)
{
    // The normal is turned only when it points below both polygons; being level with or above
    // either one keeps it as offered.
    const bool pointsBelowBoth = Dot(normal, polygonNormal) < 0.0f && Dot(normal, held.v3PolygonNormal) < 0.0f;
    const Vec3 offered = pointsBelowBoth ? -normal : normal;
    Vec3 contactNormal = offered;
    float contactDepth = depth;
    // The new polygon's edge is tried first, so its normal wins when the offered one leans over
    // both edges.
    if (Dot(offered, edgeNormal) > 0.0f)
    {
        contactNormal = polygonNormal;
        contactDepth = 0.0f;
    }
    else if (Dot(offered, held.v3EdgeNormal) > 0.0f)
    {
        contactNormal = held.v3PolygonNormal;
        contactDepth = 0.0f;
    }
    Collision contact = MakeShapeContact(position, contactNormal, time, contactDepth);
    contact.nAttributeB = attribute;
    CollisionShared_NewCollisionWithComplex(contact, callData);
}
} // namespace

void AddConvexEdgeContact(CollisionCallData* callData, int key, unsigned int attribute, const Vec3& position,
                          const Vec3& normal, const CollisionObjectCachedPolyData::Polygon& polygon, float time,
                          float depth, const Vec3& edgeNormal)
{
    for (int i = 0; i < g_convexEdgeContacts.m_nCount; ++i)
    {
        ConvexEdgeContact& held = g_convexEdgeContacts.m_entries[i];
        if (!Matches(held, key, position, normal))
            continue;
        ReportMatch(held, callData, attribute, position, normal, polygon.v3Normal, time, depth, edgeNormal);
        held.nKey = k_nUsedKey;                 // keeps its slot: the list only empties at the end of the test
        return;
    }
    // A third offer at the same place also lands here, since the pair before it has spent its
    // entry, and waits for a fourth.
    ConvexEdgeContact offer;
    offer.v3Position = position;
    offer.v3Normal = normal;
    offer.v3PolygonNormal = polygon.v3Normal;
    offer.v3EdgeNormal = edgeNormal;
    offer.nKey = key;
    offer.fDepth = depth;
    g_convexEdgeContacts.Add(offer);            // full: this offer is lost
}

void ClearConvexEdgeContacts()
{
    // Only the count is reset; the search stops at it, so old entries are no longer seen.
    g_convexEdgeContacts.m_nCount = 0;
}
} // namespace KQ
