// FlatFace.cpp
#include "collision/FlatFace.h"
#include "collision/PairTestRecords.h"
#include "collision/PolygonContactFilter.h"

namespace KQ
{
namespace
{
// An axis contact over a face whose normal is this close to the face's also counts as a face contact.
constexpr float k_fFaceAlignment = 0.95f;
} // namespace

// Nothing is copied: the face keeps pointers to the polygon and its vertices, so both must stay in
// place while the face is in use. The non-null m_pPolygon is what later sends edge and vertex
// contacts to the filter.
bool FlatFace::InitialiseFromPolygon(const CollisionObjectCachedPolyData::Polygon& polygon)
{
    m_pPolygon = &polygon;
    m_v3Normal = polygon.v3Normal;
    m_pCorners = polygon.GetVertices();
    m_nNumCorners = polygon.nNumVertices;
    // Zero corners are refused too, since GetFirstCorner reads corner 0 without a check.
    return m_nNumCorners >= 1 && m_nNumCorners <= k_nMaxCorners;
}

bool FlatFace::InitialiseFromConvex(const CollisionObjectConvex::Data& data, int face)
{
    const CollisionObjectConvex::Polygon plane = data.GetPolygon(face);
    m_pPolygon = nullptr;
    m_v3Normal = plane.v3Normal;
    // The pointer leads into this object's own array, so the corners last only as long as this
    // face and are overwritten by its next convex initialisation.
    m_pCorners = m_convexCorners;
    m_nNumCorners = plane.nNumVertices;
    // The count must be checked before the loop, which would otherwise write past the end of
    // m_convexCorners.
    if (!(m_nNumCorners >= 1 && m_nNumCorners <= k_nMaxCorners))
        return false;
    for (int k = 0; k < m_nNumCorners; ++k)
    {
        const CollisionObjectConvex::PolygonVertex corner = data.GetPolygonVertex(face, k);
        m_convexCorners[k].v3Position = data.av3Vertices[corner.nVertex];
        m_convexCorners[k].v3EdgeNormal = corner.v3EdgeNormal;
    }
    return true;
}

bool FlatFace::IsInside(const Vec3& point) const
{
    for (int k = 0; k < m_nNumCorners; ++k)
    {
        // Edge normals point inwards, so a negative distance is outside. With an edge through x =
        // 2 and normal (1, 0, 0), x = 2 gives 0 and passes, while x = 1.5 gives -0.5 and fails.
        // The negated test also rejects a NaN.
        if (!(Dot(point - m_pCorners[k].v3Position, m_pCorners[k].v3EdgeNormal) >= 0.0f))
            return false;
    }
    return true;
}

void FlatFace::ReportContact(const Vec3& position, const Vec3& normal, float time, float depth,
                             CollisionCallData* callData) const
{
    Collision contact = MakeShapeContact(position, normal, time, depth);
    if (m_pPolygon == nullptr)
    {
        CollisionShared_NewCollision(contact, callData);
        return;
    }
    contact.nAttributeB = m_pPolygon->nAttribute;
    CollisionShared_NewCollisionWithComplex(contact, callData);
}

void FlatFace::QueueEdgeContact(int k, int list, const Vec3& position, const Vec3& normal, float time, float depth,
                                CollisionCallData* callData) const
{
    // A convex face has no use for the list, and its contact reaches the callback without waiting
    // for a flush.
    if (m_pPolygon == nullptr)
        ReportContact(position, normal, time, depth, callData);
    else
        AddPolygonEdgeContact(time, depth, m_pPolygon->nAttribute, GetPosition(k), GetPosition(GetNext(k)), position,
                              normal, list);
}

void FlatFace::QueueVertexContact(int k, bool correctNormal, const Vec3& position, const Vec3& normal, float time,
                                  float depth, CollisionCallData* callData) const
{
    if (m_pPolygon == nullptr)
        ReportContact(position, normal, time, depth, callData);
    else
        AddPolygonVertexContact(time, depth, m_pPolygon, k, correctNormal, GetPosition(k), position, normal);
}

void FlatFace::CoverEdge(int k, int list) const
{
    if (m_pPolygon != nullptr)
        AddCoveredEdge(GetPosition(k), GetPosition(GetNext(k)), list);
}

void FlatFace::CoverVertex(int k) const
{
    if (m_pPolygon != nullptr)
        AddCoveredVertex(GetPosition(k), 0);
}

void HandOffAxisEdgeContact(const FlatFace& face, int k, int list, const Vec3& position, const Vec3& contactNormal,
                            float time, float depth, CollisionCallData* callData, bool reportFace)
{
    const Vec3& faceNormal = face.GetNormal();
    const Vec3& edgeNormal = face.GetCorner(k).v3EdgeNormal;
    if (face.IsPolygon())
    {
        // With face normal (0, 0, 1) and inward edge normal (1, 0, 0), a contact normal of (-0.6,
        // 0, 0.8) gives -0.6 and is queued. (0.6, 0, 0.8) only covers the edge, as 0.8 is below
        // the face alignment limit.
        if (Dot(contactNormal, edgeNormal) < 0.0f)
        {
            face.QueueEdgeContact(k, list, position, contactNormal, time, depth, callData);
            return;
        }
        // The edge is covered even when reportFace is false or the normal is too far from the
        // face's to give a contact.
        face.CoverEdge(k, list);
        if (reportFace && Dot(contactNormal, faceNormal) > k_fFaceAlignment)
            face.ReportContact(position, faceNormal, time, depth, callData);
        return;
    }
    // The turn must come before the edge test, because it also reverses which side of the edge the
    // normal leans to.
    const Vec3 normal = Dot(contactNormal, faceNormal) < 0.0f ? -contactNormal : contactNormal;
    if (Dot(normal, edgeNormal) < 0.0f)
        face.ReportContact(position, normal, time, depth, callData);
    else if (reportFace && Dot(normal, faceNormal) > k_fFaceAlignment)
        face.ReportContact(position, faceNormal, time, depth, callData);
}
} // namespace KQ
