// ConvexEdgeContacts.h
//
// Merges the edge contacts that one convex edge makes with two cached polygons into one contact. The convex
// against polygons test offers each crossing of a convex edge with a polygon edge; an offer is held until a second
// offer of the same convex edge at the same place with a like normal arrives from the polygon across that mesh
// edge, and only that pair is reported. So a convex edge crossing a mesh edge that only one cached polygon uses
// yields no edge contact. Static, in the cache's space, emptied at the end of every test that offers; at most
// k_nMaxConvexEdgeContacts unmatched offers are held, and further ones are dropped.
#pragma once
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/PairTest.h"
#include "collision/ScratchList.h"

namespace KQ
{
constexpr int k_nMaxConvexEdgeContacts = 32;

struct ConvexEdgeContact
{
    Vec3 v3Position;
    Vec3 v3Normal;                  // the contact normal offered
    Vec3 v3PolygonNormal;           // the offering polygon's normal
    Vec3 v3EdgeNormal;              // the inward normal of the polygon edge that was crossed
    int nKey = 0;                   // the convex edge's index; -1 once the entry has been matched
    float fDepth = 0.0f;
};

extern ScratchList<ConvexEdgeContact, k_nMaxConvexEdgeContacts> g_convexEdgeContacts;

// Offers one crossing of convex edge `key` with an edge of the polygon. A held offer of the same key within 0.0001
// whose normal differs by at most 0.1 is matched: one contact is handed off with the new position, time and
// attribute; its normal is the new polygon's when the offered normal (turned up when it points below both
// polygons) leans into the new polygon across its edge, else the held polygon's when it leans into that one, and
// then with depth 0; otherwise the offered normal and depth. An unmatched offer is held.
void AddConvexEdgeContact(CollisionCallData* callData, int key, unsigned int attribute, const Vec3& position,
                          const Vec3& normal, const CollisionObjectCachedPolyData::Polygon& polygon, float time,
                          float depth, const Vec3& edgeNormal);

void ClearConvexEdgeContacts();
} // namespace KQ
