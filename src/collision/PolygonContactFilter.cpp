// PolygonContactFilter.cpp
#include "collision/PolygonContactFilter.h"
#include "collision/PairTestRecords.h"
#include <math.h>

namespace KQ
{
// Holds contacts and coverage marks back until all polygons have been visited, because the mark
// that cancels a contact may come from a polygon visited after the one that queued it. The
// sequence is clear, then any mix of adds, then one flush; the adds only append to the shared
// lists, and the flush alone compares contacts with marks. Corner contacts can also place marks
// themselves while they are queued, so their state decides which marks may later suppress them.
// Edges are compared only after both sides have been put in canonical order.
PolygonFilterList<PendingVertexContact> g_pendingVertexContacts;
PolygonFilterList<PendingEdgeContact> g_pendingEdgeContacts;
PolygonFilterList<Vec3> g_coveredVertices[k_nNumCoveredVertexLists];
PolygonFilterList<CoveredVertexEdge> g_coveredVertexEdges;
PolygonFilterList<CoveredEdge> g_coveredEdges[k_nNumCoveredEdgeLists];

namespace
{
// Two points, or two directions, closer than 0.0001 are one.
constexpr float k_fMatchDistanceSqrd = 1.0e-8f;
// A straightened normal shorter than this before normalising has no direction left across the edge.
constexpr float k_fStraightenedLength = 1.0e-8f;

// The limit is an absolute distance, also for edge directions, which are stored at the full length
// of their edge.
bool Matches(const Vec3& a, const Vec3& b)
{
    return DistanceSqrd(a, b) < k_fMatchDistanceSqrd;
}

bool IsInList(const PolygonFilterList<Vec3>& list, const Vec3& vertex)
{
    for (int i = 0; i < list.m_nCount; ++i)
    {
        if (Matches(list.m_entries[i], vertex))
            return true;
    }
    return false;
}

// The direction runs from the vertex to the edge's other end, so two polygons sharing that edge
// get the same direction at the same vertex, whichever way each walks it. At the opposite end the
// sign flips and the vertex differs, so the two ends stay separate.
bool IsVertexEdgeCovered(const Vec3& vertex, const Vec3& edgeDirection)
{
    for (int i = 0; i < g_coveredVertexEdges.m_nCount; ++i)
    {
        const CoveredVertexEdge& covered = g_coveredVertexEdges.m_entries[i];
        if (Matches(covered.v3Vertex, vertex) && Matches(covered.v3EdgeDirection, edgeDirection))
            return true;
    }
    return false;
}

// The list number indexes the array unchecked here; AddPolygonEdgeContact has already turned away
// numbers out of range.
bool IsEdgeCovered(const PendingEdgeContact& contact)
{
    const PolygonFilterList<CoveredEdge>& list = g_coveredEdges[contact.nCoveredEdgeList];
    for (int i = 0; i < list.m_nCount; ++i)
    {
        const CoveredEdge& covered = list.m_entries[i];
        if (Matches(covered.v3EdgeA, contact.v3EdgeA) && Matches(covered.v3EdgeB, contact.v3EdgeB))
            return true;
    }
    return false;
}

bool IsSuppressed(const PendingVertexContact& contact)
{
    // A contact must not be cancelled by the mark it placed itself. A face contact puts its own
    // vertex in list 0, so it skips every check; an edge-corrected one puts its vertex in list 1,
    // so only list 0 and the vertex-edge marks count against it.
    switch (contact.nState)
    {
    case POLYGON_VERTEX_CONTACT_FACE:
        return false;
    case POLYGON_VERTEX_CONTACT_EDGE_CORRECTED:
        return IsInList(g_coveredVertices[0], contact.v3Vertex) ||
               IsVertexEdgeCovered(contact.v3Vertex, contact.v3EdgeDirection);
    default:
        return IsInList(g_coveredVertices[0], contact.v3Vertex) || IsInList(g_coveredVertices[1], contact.v3Vertex);
    }
}

void Report(const Vec3& position, const Vec3& normal, float time, float depth, unsigned int attribute,
            CollisionCallData* callData)
{
    Collision contact = MakeShapeContact(position, normal, time, depth);
    contact.nAttributeB = attribute;
    CollisionShared_NewCollisionWithComplex(contact, callData);
}

// The corner's contact leans along the edge from its vertex towards another corner (direction, unnormalised) and
// has the value across that edge's inward normal; leaning outwards (across < 0), the normal loses its component
// along the edge and the vertex is covered in list 1; leaning inwards, the vertex and edge are covered together.
void CorrectAlongEdge(PendingVertexContact& contact, const Vec3& normal, const Vec3& direction, float across,
                      const Vec3& polygonNormal)
{
    if (!(Dot(normal, direction) > 0.0f))
        return;
    if (!(across < 0.0f))
    {
        AddCoveredVertexEdge(contact.v3Vertex, direction);
        return;
    }
    // The double cross product gives the normal without its part along the edge, scaled by the
    // squared edge length. With direction (2,0,0) and normal (0.6,0.8,0), the inner product is
    // (0,0,-1.6) and the result (0,3.2,0), which normalises to (0,1,0). A normal almost parallel
    // to the edge leaves nearly nothing, hence the fallback to the polygon's normal.
    const Vec3 straightened = Cross(direction, Cross(normal, direction));
    const float length = straightened.GetMagnitude();
    contact.v3Normal = length < k_fStraightenedLength ? polygonNormal : straightened * (1.0f / length);
    contact.nState = POLYGON_VERTEX_CONTACT_EDGE_CORRECTED;
    contact.v3EdgeDirection = direction;
    AddCoveredVertex(contact.v3Vertex, 1);
}
} // namespace

// For a = (0,0,0) and b = (3,1,0) the axis is x and a comes first; with the ends exchanged the x
// difference is -3 and (0,0,0) still comes first. Ties are settled on absolute values, so both
// walking directions choose the same axis.
void GetCanonicalEdge(const Vec3& a, const Vec3& b, Vec3& first, Vec3& second)
{
    const Vec3 delta = b - a;
    const float dx = fabsf(delta.x);
    const float dy = fabsf(delta.y);
    const float dz = fabsf(delta.z);
    int axis = 2;
    if (dx > dy && dz < dx)
        axis = 0;
    else if (dx <= dy && dz < dy)
        axis = 1;
    const bool keep = delta[axis] > 0.0f;
    first = keep ? a : b;
    second = keep ? b : a;
}

// Only the counts are reset; old entries stay in the arrays until overwritten. Without this call
// the next flush would report the previous test's contacts again.
void ClearPolygonContacts()
{
    g_pendingVertexContacts.m_nCount = 0;
    g_pendingEdgeContacts.m_nCount = 0;
    for (PolygonFilterList<Vec3>& list : g_coveredVertices)
        list.m_nCount = 0;
    g_coveredVertexEdges.m_nCount = 0;
    for (PolygonFilterList<CoveredEdge>& list : g_coveredEdges)
        list.m_nCount = 0;
}

void AddCoveredVertex(const Vec3& vertex, int list)
{
    if (list >= 0 && list < k_nNumCoveredVertexLists)
        g_coveredVertices[list].Add(vertex);        // full: this mark is lost
}

void AddCoveredVertexEdge(const Vec3& vertex, const Vec3& edgeDirection)
{
    CoveredVertexEdge covered;
    covered.v3Vertex = vertex;
    covered.v3EdgeDirection = edgeDirection;
    g_coveredVertexEdges.Add(covered);
}

void AddCoveredEdge(const Vec3& a, const Vec3& b, int list)
{
    if (list < 0 || list >= k_nNumCoveredEdgeLists)
        return;
    CoveredEdge covered;
    GetCanonicalEdge(a, b, covered.v3EdgeA, covered.v3EdgeB);
    g_coveredEdges[list].Add(covered);
}

void AddPolygonVertexContact(float time, float depth, const CollisionObjectCachedPolyData::Polygon* pPolygon,
                             int corner, bool correctNormal, const Vec3& vertex, const Vec3& position,
                             const Vec3& normal)
{
    // Leaving here also skips the marks this corner would have placed.
    if (g_pendingVertexContacts.IsFull())
        return;                                     // full: this contact is lost
    // The contact is built in place in a slot that may hold an older entry, so every field is
    // assigned below.
    PendingVertexContact& contact = g_pendingVertexContacts.m_entries[g_pendingVertexContacts.m_nCount++];
    contact.fDepth = depth;
    contact.fTime = time;
    contact.nAttribute = pPolygon->nAttribute;
    contact.nState = POLYGON_VERTEX_CONTACT_PLAIN;
    contact.v3Vertex = vertex;
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.v3EdgeDirection = Vec3();
    if (!correctNormal)
        return;
    const CollisionObjectCachedPolyData::Vertex* pCorners = pPolygon->GetVertices();
    const int count = pPolygon->nNumVertices;
    // Neighbours wrap around: with four corners, corner 3 has next 0 and previous 2, and corner 0
    // has previous 3. Each corner stores the normal of the edge leaving it, so the edge arriving
    // here is read from the previous corner.
    const int next = corner + 1 < count ? corner + 1 : 0;
    const int previous = corner > 0 ? corner - 1 : count - 1;
    const float acrossNext = Dot(normal, pCorners[corner].v3EdgeNormal);
    const float acrossPrevious = Dot(normal, pCorners[previous].v3EdgeNormal);
    if (acrossNext >= 0.0f && acrossPrevious >= 0.0f)
    {
        contact.v3Normal = pPolygon->v3Normal;
        contact.nState = POLYGON_VERTEX_CONTACT_FACE;
        AddCoveredVertex(vertex, 0);
        return;
    }
    // Both edges may straighten the normal; the previous edge's correction, made last, stands.
    CorrectAlongEdge(contact, normal, pCorners[next].v3Position - vertex, acrossNext, pPolygon->v3Normal);
    // Both calls receive the original normal, so the second does not build on the first's result.
    // If neither straightens it, the contact stays plain with the normal it came with.
    CorrectAlongEdge(contact, normal, pCorners[previous].v3Position - vertex, acrossPrevious, pPolygon->v3Normal);
}

void AddPolygonEdgeContact(float time, float depth, unsigned int attribute, const Vec3& a, const Vec3& b,
                           const Vec3& position, const Vec3& normal, int list)
{
    if (list < 0 || list >= k_nNumCoveredEdgeLists)
        return;
    PendingEdgeContact contact;
    contact.fDepth = depth;
    contact.fTime = time;
    contact.nAttribute = attribute;
    contact.nCoveredEdgeList = list;
    GetCanonicalEdge(a, b, contact.v3EdgeA, contact.v3EdgeB);
    contact.v3Position = position;
    contact.v3Normal = normal;
    g_pendingEdgeContacts.Add(contact);             // full: this contact is lost
}

// Changes no list, so a second call without a clear in between would report the same contacts
// again.
void FlushPolygonContacts(CollisionCallData* callData)
{
    for (int i = 0; i < g_pendingVertexContacts.m_nCount; ++i)
    {
        const PendingVertexContact& contact = g_pendingVertexContacts.m_entries[i];
        if (!IsSuppressed(contact))
            Report(contact.v3Position, contact.v3Normal, contact.fTime, contact.fDepth, contact.nAttribute, callData);
    }
    for (int i = 0; i < g_pendingEdgeContacts.m_nCount; ++i)
    {
        const PendingEdgeContact& contact = g_pendingEdgeContacts.m_entries[i];
        if (!IsEdgeCovered(contact))
            Report(contact.v3Position, contact.v3Normal, contact.fTime, contact.fDepth, contact.nAttribute, callData);
    }
}
} // namespace KQ
