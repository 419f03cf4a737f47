// CollisionObjectCachedPolyData.cpp
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "collision/ShapeMaths.h"
#include "maths/Construct.h"
#include <new>

namespace KQ
{
// Keeps polygons of varying corner counts packed end to end in one byte buffer, each a header
// followed directly by its corners. GetNewPolygon appends a record, the caller fills in the
// positions and the face normal, and GenerateEdgeNormals then derives the edge normals from them.
// Readers start at GetFirstPolygon and step with GetNextPolygon until null. The line test reports
// no hit.
CollisionObjectCachedPolyData::Vertex* CollisionObjectCachedPolyData::Polygon::GetVertices()
{
    // The corners were constructed right behind the header by GetNewPolygon.
    return std::launder(reinterpret_cast<Vertex*>(reinterpret_cast<unsigned char*>(this) + sizeof(Polygon)));
}

const CollisionObjectCachedPolyData::Vertex* CollisionObjectCachedPolyData::Polygon::GetVertices() const
{
    return std::launder(
        reinterpret_cast<const Vertex*>(reinterpret_cast<const unsigned char*>(this) + sizeof(Polygon)));
}

// Needs v3Normal and every corner position set first. With normal (0,0,1) and an edge from (0,0,0)
// to (1,0,0) the result is (0,-1,0), which is outwards when the corners run counter-clockwise
// about the normal.
void CollisionObjectCachedPolyData::Polygon::GenerateEdgeNormals()
{
    Vertex* pVertices = GetVertices();
    for (int k = 0; k < nNumVertices; ++k)
    {
        // The last corner pairs with the first: of four corners, k = 3 takes corner 0.
        const Vec3& next = pVertices[k + 1 < nNumVertices ? k + 1 : 0].v3Position;
        // Two equal corners make an edge without a direction, whose normal stays zero.
        pVertices[k].v3EdgeNormal = GetNormalisedOrZero(Cross(v3Normal, pVertices[k].v3Position - next));
    }
}

CollisionObjectCachedPolyData* CollisionObjectCachedPolyData::CreateNew()
{
    return ConstructNew<CollisionObjectCachedPolyData>();
}

CollisionObjectCachedPolyData::CollisionObjectCachedPolyData()
    : CollisionObject(COLLISION_OBJECT_TYPE_CACHED_POLY_DATA), pSourceMesh(nullptr)
{
}

CollisionObjectCachedPolyData::~CollisionObjectCachedPolyData()
{
    Finalise();
}

void CollisionObjectCachedPolyData::Initialise()
{
    acPolygonBuffer.Initialise(0, k_nPolygonBufferSize, 0);     // no buffer at all when no block comes back
    pSourceMesh = nullptr;
}

void CollisionObjectCachedPolyData::Finalise()
{
    acPolygonBuffer.Finalise();
    pSourceMesh = nullptr;
}

// Returns null when n is below 1 or the record does not fit. The buffer is not grown here, so
// polygons handed out earlier stay where they are.
CollisionObjectCachedPolyData::Polygon* CollisionObjectCachedPolyData::GetNewPolygon(int n)
{
    if (n < 1)
        return nullptr;
    // Summed in 64 bits, so a huge n fails the capacity check instead of wrapping past it.
    const long long size = static_cast<long long>(sizeof(Polygon)) + static_cast<long long>(sizeof(Vertex)) * n;
    const int used = acPolygonBuffer.GetCount();
    if (used + size > acPolygonBuffer.GetCapacity())
        return nullptr;
    unsigned char* pStart = acPolygonBuffer.GetData() + used;
    acPolygonBuffer.m_nCount = used + static_cast<int>(size);
    Polygon* pPolygon = new (pStart) Polygon();
    for (int k = 0; k < n; ++k)
        new (pStart + sizeof(Polygon) + sizeof(Vertex) * k) Vertex();
    pPolygon->nNumVertices = n;
    return pPolygon;
}

const CollisionObjectCachedPolyData::Polygon* CollisionObjectCachedPolyData::GetFirstPolygon() const
{
    if (acPolygonBuffer.GetCount() == 0)
        return nullptr;
    return std::launder(reinterpret_cast<const Polygon*>(acPolygonBuffer.GetData()));
}

// The polygon must lie in this object's buffer, since the step is taken from its own address and
// size.
const CollisionObjectCachedPolyData::Polygon*
CollisionObjectCachedPolyData::GetNextPolygon(const Polygon* pPolygon) const
{
    const unsigned char* pNext = reinterpret_cast<const unsigned char*>(pPolygon) + pPolygon->GetSize();
    // The last record ends exactly at the used count, so reaching it ends the walk.
    if (pNext >= acPolygonBuffer.GetData() + acPolygonBuffer.GetCount())
        return nullptr;
    return std::launder(reinterpret_cast<const Polygon*>(pNext));
}

bool CollisionObjectCachedPolyData::TestLineForCollision(const Vec3&, const Vec3&, float, Collision&) const
{
    return false;
}
} // namespace KQ
