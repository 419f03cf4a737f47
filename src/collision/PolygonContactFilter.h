// PolygonContactFilter.h
//
// Collects the vertex and edge contacts that the round-shape tests find against the cached polygons, with marks
// saying which mesh vertices and edges some polygon already covers, and at the end of the test reports only the
// contacts no mark suppresses: a vertex or edge that several cached polygons share yields the contacts of the
// polygon that owns it, not one per polygon. Face contacts never pass through here; the tests report them at once.
//
// One static set of lists for the whole library, in the space of the polygon cache. A polygon test clears it,
// offers contacts and marks while it visits the polygons and flushes it once at the end; the flush leaves the
// lists as they are until the next clear. Every list holds k_nMaxPolygonFilterEntries; an entry offered to a full
// list is dropped without notice, so past that many some contacts are lost or some duplicates no longer suppressed.
// Which list number means what is the calling test's choice.
#pragma once
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/PairTest.h"
#include "collision/ScratchList.h"

namespace KQ
{
constexpr int k_nMaxPolygonFilterEntries = 32;
constexpr int k_nNumCoveredVertexLists = 2;
constexpr int k_nNumCoveredEdgeLists = 3;

template <class Entry>
using PolygonFilterList = ScratchList<Entry, k_nMaxPolygonFilterEntries>;

enum PolygonVertexContactState
{
    POLYGON_VERTEX_CONTACT_PLAIN = 0,
    POLYGON_VERTEX_CONTACT_EDGE_CORRECTED = 1,  // the normal was straightened across one of the corner's edges
    POLYGON_VERTEX_CONTACT_FACE = 2             // the normal lay in the polygon's face region: always reported
};

struct PendingVertexContact
{
    float fDepth = 0.0f;
    float fTime = 0.0f;
    unsigned int nAttribute = 0;                // the polygon's surface attribute
    int nState = POLYGON_VERTEX_CONTACT_PLAIN;
    Vec3 v3Vertex;                              // the mesh vertex the contact belongs to
    Vec3 v3Position;
    Vec3 v3Normal;
    Vec3 v3EdgeDirection;                       // the edge an edge-corrected normal was straightened along, else 0
};

struct PendingEdgeContact
{
    float fDepth = 0.0f;
    float fTime = 0.0f;
    unsigned int nAttribute = 0;
    int nCoveredEdgeList = 0;                   // the covered-edge list matched at the flush
    Vec3 v3EdgeA, v3EdgeB;                      // in canonical order
    Vec3 v3Position;
    Vec3 v3Normal;
};

struct CoveredVertexEdge
{
    Vec3 v3Vertex;
    Vec3 v3EdgeDirection;
};

struct CoveredEdge
{
    Vec3 v3EdgeA, v3EdgeB;                      // in canonical order
};

extern PolygonFilterList<PendingVertexContact> g_pendingVertexContacts;
extern PolygonFilterList<PendingEdgeContact> g_pendingEdgeContacts;
extern PolygonFilterList<Vec3> g_coveredVertices[k_nNumCoveredVertexLists];
extern PolygonFilterList<CoveredVertexEdge> g_coveredVertexEdges;
extern PolygonFilterList<CoveredEdge> g_coveredEdges[k_nNumCoveredEdgeLists];

// An edge's two ends in an order that does not depend on the direction it is walked in: along the coordinate in
// which b − a is largest (x when |dx| > |dy| and |dz| < |dx|, else y when |dx| ≤ |dy| and |dz| < |dy|, else z),
// the end with the smaller value first. The two polygons sharing a mesh edge walk it in opposite directions and
// so store it identically.
void GetCanonicalEdge(const Vec3& a, const Vec3& b, Vec3& first, Vec3& second);

// Empties every list.
void ClearPolygonContacts();

// Marks. A list number outside the lists there are marks nothing.
void AddCoveredVertex(const Vec3& vertex, int list);
void AddCoveredVertexEdge(const Vec3& vertex, const Vec3& edgeDirection);
void AddCoveredEdge(const Vec3& a, const Vec3& b, int list);

// Queues a contact at the polygon's corner (vertex is that corner's mesh vertex). With correctNormal, a normal in
// the face region of the corner (on the inner side of both its edges) becomes the polygon's normal and covers the
// vertex in list 0; a normal leaning outwards across an edge that it also points along is straightened to be
// perpendicular to that edge and covers the vertex in list 1; one leaning along an edge it does not cross marks
// that vertex and edge direction as covered.
void AddPolygonVertexContact(float time, float depth, const CollisionObjectCachedPolyData::Polygon* pPolygon,
                             int corner, bool correctNormal, const Vec3& vertex, const Vec3& position,
                             const Vec3& normal);
// Queues a contact on the edge from a to b, to be matched at the flush against covered-edge list `list`; a list
// number outside the lists there are queues nothing.
void AddPolygonEdgeContact(float time, float depth, unsigned int attribute, const Vec3& a, const Vec3& b,
                           const Vec3& position, const Vec3& normal, int list);

// Hands off, through CollisionShared_NewCollisionWithComplex, every queued vertex contact and then every queued
// edge contact, each in the order queued, that no mark suppresses: a face-region contact always goes out; a plain
// one is suppressed by its vertex in either covered-vertex list; an edge-corrected one by its vertex in list 0 or
// by a covered vertex-edge matching its vertex and edge direction; an edge contact by its edge in the list it
// names. Points match when they lie closer than 0.0001 (squared distance below 1e-8). The callback's results are
// not consulted.
void FlushPolygonContacts(CollisionCallData* callData);
} // namespace KQ
