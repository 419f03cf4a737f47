// CollisionObjectAABBMesh.cpp
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "collision/ShapeMaths.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "maths/Construct.h"
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace KQ
{
namespace
{
const AABB k_aabbNoData;                            // the box of a mesh without data

constexpr float k_fDegenerateRatio = 0.0001f;       // |normal| at or below this times the size: no plane
constexpr float k_fTreeBoxMargin = 0.001f;          // relative to the polygon box's largest half extent
constexpr float k_fEdgeAllowance = 0.005f;          // how far outside an edge a line hit still counts (scaled)

typedef CollisionObjectAABBMesh::Polygon MeshPolygon;

// The tree holds the offset of each record in the polygon data, never its address: the data may move when
// polygons are added after the build, and offsets stay valid.
void* ItemFromOffset(int offset)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
}

int OffsetFromItem(const AABBTree::Item* pItem)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(pItem->pItem));
}

// N/|N|. A normal shorter than about 1e-19 has squares among the subnormal floats, which keep a few bits only, and
// its quotient missed unit length by 3e-4: such a normal is first scaled by a power of two, which is exact.
Vec3 UnitNormal(const Vec3& normal, float length)
{
    if (normal.GetMagnitudeSqrd() >= FLT_MIN)
        return normal * (1.0f / length);
    const float largest = fmaxf(fabsf(normal.x), fmaxf(fabsf(normal.y), fabsf(normal.z)));
    int exponent = 0;
    frexpf(largest, &exponent);
    const Vec3 scaled = normal * ldexpf(1.0f, -exponent);
    return scaled * (1.0f / scaled.GetMagnitude());
}

int CeilingOfInt(long long value)
{
    return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
}

struct LineQuery
{
    const CollisionObjectAABBMesh* pMesh;
    Vec3 v3Start;
    Vec3 v3Direction;
    float fLength;
    Collision* pCollision;
    bool bHit;
};

// One polygon reported by the tree against the running line test.
void TestLineAgainstPolygon(AABBTree::Item* pItem, void* pUser)
{
    LineQuery& query = *static_cast<LineQuery*>(pUser);
    const CollisionObjectAABBMesh::Data& data = *query.pMesh->pData;
    const int* pRecord = &data.anPolygonData[OffsetFromItem(pItem)];
    const int* pIndices = pRecord + MeshPolygon::k_nVertexIndices;
    const int count = pRecord[MeshPolygon::k_nNumVertices];
    const Vec3* pVertices = data.av3Vertices.GetData();
    const Vec3 normal = MeshPolygon::GetNormal(pRecord);

    // Signed distances of the two ends from the plane: only a crossing from the front to the back counts.
    const float s = Dot(normal, query.v3Start) - Dot(normal, pVertices[pIndices[0]]);
    const float e = s + Dot(normal, query.v3Direction) * query.fLength;
    if (!(s > 0.0f && e < 0.0f))
        return;
    const float t = s / (s - e);
    Collision& collision = *query.pCollision;
    if (t > collision.fTime)
        return;
    const Vec3 point = query.v3Start + query.v3Direction * (query.fLength * t);
    for (int k = 0; k < count; ++k)
    {
        const Vec3& from = pVertices[pIndices[k]];
        const Vec3& to = pVertices[pIndices[k + 1 < count ? k + 1 : 0]];
        // normal × edge points out of a clockwise polygon; it is not normalised, so the allowance grows with the
        // edge's length.
        if (Dot(point - from, Cross(normal, to - from)) > k_fEdgeAllowance)
            return;
    }
    collision.pCollisionObjectA = const_cast<CollisionObjectAABBMesh*>(query.pMesh);
    collision.fTime = t;
    collision.nFlags |= COLLISION_FLAG_OCCURRED | COLLISION_FLAG_POLYGON_HIT;
    collision.nAttributeB = MeshPolygon::GetAttribute(pRecord);
    collision.fIntersectingDepth = query.fLength * t;
    collision.v3Position = point;
    collision.v3Normal = normal;
    collision.nPolygonIndex = pRecord[MeshPolygon::k_nPolygonIndex];
    query.bHit = true;
}

struct CacheFill
{
    const CollisionObjectAABBMesh::Data* pData;
    CollisionObjectCachedPolyData* pCache;
};

// One polygon reported by the tree, copied into the cache when it still fits.
void CopyPolygonToCache(AABBTree::Item* pItem, void* pUser)
{
    const CacheFill& fill = *static_cast<const CacheFill*>(pUser);
    const int* pRecord = &fill.pData->anPolygonData[OffsetFromItem(pItem)];
    const int count = pRecord[MeshPolygon::k_nNumVertices];
    CollisionObjectCachedPolyData::Polygon* pPolygon = fill.pCache->GetNewPolygon(count);
    if (!pPolygon)
        return;                                     // full: this polygon is lost, a smaller one may still fit
    pPolygon->v3Normal = MeshPolygon::GetNormal(pRecord);
    pPolygon->nAttribute = MeshPolygon::GetAttribute(pRecord);
    pPolygon->nMeshPolygonIndex = pRecord[MeshPolygon::k_nPolygonIndex];
    CollisionObjectCachedPolyData::Vertex* pVertices = pPolygon->GetVertices();
    const int* pIndices = pRecord + MeshPolygon::k_nVertexIndices;
    for (int k = 0; k < count; ++k)
        pVertices[k].v3Position = fill.pData->av3Vertices[pIndices[k]];
    pPolygon->GenerateEdgeNormals();
}
} // namespace

Vec3 CollisionObjectAABBMesh::Polygon::GetNormal(const int* pRecord)
{
    float normal[3];
    std::memcpy(normal, pRecord + k_nNormal, sizeof(normal));
    return Vec3(normal[0], normal[1], normal[2]);
}

void CollisionObjectAABBMesh::Polygon::SetNormal(int* pRecord, const Vec3& normal)
{
    const float components[3] = { normal.x, normal.y, normal.z };
    std::memcpy(pRecord + k_nNormal, components, sizeof(components));
}

unsigned int CollisionObjectAABBMesh::Polygon::GetAttribute(const int* pRecord)
{
    return static_cast<unsigned int>(pRecord[k_nAttribute]);
}

CollisionObjectAABBMesh* CollisionObjectAABBMesh::CreateNew()
{
    return ConstructNew<CollisionObjectAABBMesh>();
}

CollisionObjectAABBMesh::CollisionObjectAABBMesh()
    : CollisionObjectComplex(COLLISION_OBJECT_TYPE_AABB_MESH), pData(nullptr)
{
}

CollisionObjectAABBMesh::~CollisionObjectAABBMesh()
{
    Finalise();
}

void CollisionObjectAABBMesh::Initialise(int numVertices, int numPolygons, int numIndices)
{
    Finalise();
    pData = ConstructNew<Data>();
    if (!pData)
        return;
    pData->nNumPolygons = 0;
    const long long ints = static_cast<long long>(numIndices) + 6LL * numPolygons;
    pData->anPolygonData.Initialise(0, ints > 1 ? CeilingOfInt(ints) : 1, -1);
    pData->av3Vertices.Initialise(0, numVertices > 1 ? numVertices : 1, -1);
    pData->polygonTree.Initialise(numPolygons);
}

void CollisionObjectAABBMesh::AddVertex(const Vec3& v)
{
    if (pData)
        pData->av3Vertices.Append(v);
}

float CollisionObjectAABBMesh::AddPolygon(int n, const int* indices, unsigned int attribute)
{
    if (!pData || n <= 2 || !indices)
        return 0.0f;
    const int count = n < k_nMaxPolygonVertices ? n : k_nMaxPolygonVertices;
    const int numVertices = pData->av3Vertices.GetCount();
    for (int k = 0; k < count; ++k)
    {
        if (indices[k] < 0 || indices[k] >= numVertices)
            return 0.0f;                            // names no vertex: the polygon is refused
    }
    Array<int>& polygonData = pData->anPolygonData;
    const int offset = polygonData.GetCount();
    polygonData.IncrementSize(Polygon::k_nVertexIndices + count);
    if (polygonData.GetCount() == offset)
        return 0.0f;                                // no room
    int* pRecord = &polygonData[offset];
    pRecord[Polygon::k_nAttribute] = static_cast<int>(attribute & k_nAttributeMask);
    pRecord[Polygon::k_nNumVertices] = count;
    std::memcpy(pRecord + Polygon::k_nVertexIndices, indices, sizeof(int) * count);

    // The fan's cross products from vertex 0 sum to twice the area vector of a planar polygon; its size is the
    // distance from vertex 0 to the farthest of the fan's outer corners.
    const Vec3* pVertices = pData->av3Vertices.GetData();
    const Vec3& origin = pVertices[indices[0]];
    Vec3 normal;
    float size = 0.0f;
    for (int k = 2; k < count; ++k)
    {
        const Vec3 toVertex = pVertices[indices[k]] - origin;
        normal += Cross(toVertex, pVertices[indices[k - 1]] - origin);
        const float distance = toVertex.GetMagnitude();
        if (distance > size)
            size = distance;
    }
    const float length = normal.GetMagnitude();
    // Written as the negation so that a NaN or infinite vertex also makes the polygon degenerate, as do finite
    // corners so far apart that the normal's length overflows (dividing by it would leave a zero normal).
    if (!(length > k_fDegenerateRatio * size && size > 0.0f && length <= FLT_MAX))
    {
        pRecord[Polygon::k_nAttribute] = static_cast<int>((attribute & k_nAttributeMask) | MESH_POLYGON_DEGENERATE);
        Polygon::SetNormal(pRecord, Vec3());
    }
    else
    {
        Polygon::SetNormal(pRecord, UnitNormal(normal, length));
    }
    pRecord[Polygon::k_nPolygonIndex] = pData->nNumPolygons++;
    return length;
}

void CollisionObjectAABBMesh::FinishedAddingGeometry()
{
    if (!pData)
        return;
    const Array<int>& polygonData = pData->anPolygonData;
    int numInTree = 0;
    for (int offset = 0; offset < polygonData.GetCount(); offset += Polygon::GetSize(&polygonData[offset]))
    {
        if (!(Polygon::GetAttribute(&polygonData[offset]) & MESH_POLYGON_DEGENERATE))
            ++numInTree;
    }
    pData->polygonTree.Initialise(numInTree);
    for (int offset = 0; offset < polygonData.GetCount(); offset += Polygon::GetSize(&polygonData[offset]))
    {
        if (!(Polygon::GetAttribute(&polygonData[offset]) & MESH_POLYGON_DEGENERATE))
            AddPolygonToAABBTree(offset);
    }
    pData->polygonTree.Build();
}

// The smallest box around the polygon's corners, widened on every axis by a thousandth of its largest half
// extent so that a flat polygon still has a box of some thickness.
void CollisionObjectAABBMesh::AddPolygonToAABBTree(int offset)
{
    const int* pRecord = &pData->anPolygonData[offset];
    const int* pIndices = pRecord + Polygon::k_nVertexIndices;
    const int count = pRecord[Polygon::k_nNumVertices];
    Bounds bounds(pData->av3Vertices[pIndices[0]]);
    for (int k = 1; k < count; ++k)
        bounds.Add(pData->av3Vertices[pIndices[k]]);
    AABB box;
    box.InitialiseToFit2Points(bounds.m_v3Low, bounds.m_v3High);
    Vec3& halfExtent = box.m_v3HalfExtent;
    float largest = halfExtent.x > halfExtent.y ? halfExtent.x : halfExtent.y;
    if (halfExtent.z > largest)
        largest = halfExtent.z;
    const float margin = k_fTreeBoxMargin * largest;
    halfExtent += Vec3(margin, margin, margin);
    pData->polygonTree.AddItem(ItemFromOffset(offset), box);
}

void CollisionObjectAABBMesh::Finalise()
{
    DestroyAndFree(pData);
    pData = nullptr;
}

void CollisionObjectAABBMesh::Render()
{
}

const AABB& CollisionObjectAABBMesh::GetAABB() const
{
    return pData ? pData->polygonTree.GetAABB() : k_aabbNoData;
}

bool CollisionObjectAABBMesh::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                                   Collision& collision) const
{
    if (!pData)
        return false;
    LineQuery query = { this, start, unitDirection, length, &collision, false };
    pData->polygonTree.ForAllItemsAlongLine(start, unitDirection, length, TestLineAgainstPolygon, &query);
    return query.bHit;
}

void CollisionObjectAABBMesh::CachedLocalPolygons(CollisionObjectCachedPolyData& cache, const AABB& box,
                                                  void*) const
{
    if (!pData)
        return;
    CacheFill fill = { pData, &cache };
    pData->polygonTree.ForAllItemsInBox(box, CopyPolygonToCache, &fill);
}
} // namespace KQ
