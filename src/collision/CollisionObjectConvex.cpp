// CollisionObjectConvex.cpp
//
// Object life, the builders and the steps that fill the record. The line test, bounds, mass and feature searches
// are in CollisionObjectConvexQueries.cpp.
#include "kq/collision/CollisionObjectConvex.h"
#include "collision/ShapeMaths.h"
#include "kq/collision/ConvexHull.h"
#include "maths/Construct.h"
#include <math.h>

namespace KQ
{
namespace
{
typedef CollisionObjectConvex::Data Data;

constexpr float k_fIdentityTolerance = 0.00001f;   // a rotation this near the identity leaves a box axis-aligned
constexpr float k_fMinFallbackHalfExtent = 0.04f;
constexpr float k_fDefaultHalfExtent = 0.5f;
constexpr float k_fUnitTolerance = 1.0e-4f;          // of a unit normal's squared length

// The box's corners as signs of the half extent, and its faces as corners counter-clockwise from outside.
constexpr float k_afCornerSigns[8][3] =
{
    { 1, 1, 1 }, { -1, 1, 1 }, { -1, 1, -1 }, { 1, 1, -1 }, { 1, -1, 1 }, { -1, -1, 1 }, { -1, -1, -1 }, { 1, -1, -1 },
};
constexpr int k_anBoxFaces[6][4] =
{
    { 3, 2, 1, 0 },         // +y
    { 4, 5, 6, 7 },         // -y
    { 0, 1, 5, 4 },         // +z
    { 1, 2, 6, 5 },         // -x
    { 2, 3, 7, 6 },         // -z
    { 3, 0, 4, 7 },         // +x
};

Data* CreateData()
{
    return ConstructNew<Data>();
}

void WriteInt(Array<unsigned char>& bytes, int offset, int value)
{
    std::memcpy(bytes.GetData() + offset, &value, sizeof(int));
}

int PolygonVertexOffset(const Data& data, int polygon, int k)
{
    return data.anPolygonOffsets[polygon] + Data::k_nPolygonHeaderSize + k * Data::k_nPolygonVertexSize;
}

void SetNeighbour(Data& data, int polygon, int k, int neighbour)
{
    WriteInt(data.acPolygons, PolygonVertexOffset(data, polygon, k) + Data::k_nCornerNeighbourOffset, neighbour);
}

// Appends a polygon record with the corners and neighbours given, its normal, plane and edge normals zero until
// CalculateNormals. False when no block comes back.
bool AppendPolygon(Data& data, const int* vertices, const int* neighbours, int count)
{
    const int offset = data.acPolygons.GetCount();
    const int size = Data::k_nPolygonHeaderSize + count * Data::k_nPolygonVertexSize;
    data.acPolygons.IncrementSize(size);
    if (data.acPolygons.GetCount() != offset + size || !data.anPolygonOffsets.Append(offset))
        return false;
    std::memset(data.acPolygons.GetData() + offset, 0, static_cast<size_t>(size));
    WriteInt(data.acPolygons, offset + Data::k_nPolygonCountOffset, count);
    const int polygon = data.GetNumPolygons() - 1;
    for (int k = 0; k < count; ++k)
    {
        WriteInt(data.acPolygons, PolygonVertexOffset(data, polygon, k) + Data::k_nCornerVertexOffset, vertices[k]);
        SetNeighbour(data, polygon, k, neighbours[k]);
    }
    return true;
}

// Whether some edge already joins a and b, either way round.
bool HasEdge(const Data& data, int a, int b)
{
    for (int e = 0; e < data.aEdges.GetCount(); ++e)
    {
        const CollisionObjectConvex::Edge& edge = data.aEdges[e];
        if ((edge.nVertex0 == a && edge.nVertex1 == b) || (edge.nVertex0 == b && edge.nVertex1 == a))
            return true;
    }
    return false;
}

// The box's neighbours and edges: each edge of each polygon that has no neighbour yet is looked for, either way
// round, in the later polygons; the two corners name each other and the edge is listed once.
bool LinkBoxPolygons(Data& data)
{
    const int polygons = data.GetNumPolygons();
    for (int p = 0; p < polygons; ++p)
    {
        const int count = data.GetPolygonVertexCount(p);
        for (int k = 0; k < count; ++k)
        {
            if (data.GetPolygonVertex(p, k).nNeighbour >= 0)
                continue;
            const int a = data.GetPolygonVertex(p, k).nVertex;
            const int b = data.GetPolygonVertex(p, (k + 1) % count).nVertex;
            for (int q = p + 1; q < polygons; ++q)
            {
                const int other = data.GetPolygonVertexCount(q);
                int j = 0;
                for (; j < other; ++j)
                {
                    const int c = data.GetPolygonVertex(q, j).nVertex;
                    const int d = data.GetPolygonVertex(q, (j + 1) % other).nVertex;
                    if ((c == a && d == b) || (c == b && d == a))
                        break;
                }
                if (j == other)
                    continue;
                SetNeighbour(data, p, k, q);
                SetNeighbour(data, q, j, p);
                if (!data.aEdges.Append(CollisionObjectConvex::Edge{ a, b, p, q }))
                    return false;
                break;
            }
        }
    }
    return true;
}

// Per polygon: the normal of the fan from the first corner, the plane through that corner, and for each edge the
// normal in the plane pointing inwards.
void CalculateNormalsOf(Data& data)
{
    const Array<Vec3>& vertices = data.av3Vertices;
    for (int p = 0; p < data.GetNumPolygons(); ++p)
    {
        const int count = data.GetPolygonVertexCount(p);
        const Vec3 v0 = vertices[data.GetPolygonVertex(p, 0).nVertex];
        Vec3 sum;
        for (int k = 1; k < count; ++k)
        {
            const Vec3 next = k + 1 < count ? vertices[data.GetPolygonVertex(p, k + 1).nVertex] : v0;
            sum += Cross(vertices[data.GetPolygonVertex(p, k).nVertex] - v0, next - v0);
        }
        const Vec3 normal = GetNormalisedOrZero(sum);
        const float d = Dot(normal, v0);
        unsigned char* pBytes = data.acPolygons.GetData() + data.anPolygonOffsets[p];
        std::memcpy(pBytes, &normal, sizeof(Vec3));
        std::memcpy(pBytes + Data::k_nPolygonPlaneOffset, &d, sizeof(float));
        for (int k = 0; k < count; ++k)
        {
            const Vec3 from = vertices[data.GetPolygonVertex(p, k).nVertex];
            const Vec3 to = vertices[data.GetPolygonVertex(p, (k + 1) % count).nVertex];
            const Vec3 edgeNormal = GetNormalisedOrZero(Cross(normal, to - from));
            std::memcpy(data.acPolygons.GetData() + PolygonVertexOffset(data, p, k), &edgeNormal, sizeof(Vec3));
        }
    }
}

void CalculateCenterOf(Data& data)
{
    const int count = data.GetNumVertices();
    if ((data.nFlags & CollisionObjectConvex::CONVEX_FLAG_AXIS_ALIGNED_BOX) && count > 0)
    {
        const Bounds bounds(data.av3Vertices.GetData(), count);
        data.aabbVertices.InitialiseToFit2Points(bounds.m_v3Low, bounds.m_v3High);
        data.v3Centre = data.aabbVertices.m_v3Centre;
        return;
    }
    Vec3 sum;
    for (int v = 0; v < count; ++v)
        sum += data.av3Vertices[v];
    data.v3Centre = count > 0 ? sum * (1.0f / static_cast<float>(count)) : Vec3();
}

// Per vertex, the other ends of the edges that touch it, in edge order. The two arrays are sized first, so a
// missing block leaves both empty rather than half filled.
bool InitialiseCommonOf(Data& data)
{
    const int vertices = data.GetNumVertices();
    const int edges = data.GetNumEdges();
    int size = static_cast<int>(sizeof(int)) * (vertices + 2 * edges);
    data.anVertexNeighbourOffsets.Initialise(vertices, vertices, -1);
    data.acVertexNeighbours.Initialise(size, size, -1);
    if (data.anVertexNeighbourOffsets.GetCount() != vertices || data.acVertexNeighbours.GetCount() != size)
    {
        data.anVertexNeighbourOffsets.m_nCount = 0;
        data.acVertexNeighbours.m_nCount = 0;
        return false;
    }
    int offset = 0;
    for (int v = 0; v < vertices; ++v)
    {
        data.anVertexNeighbourOffsets[v] = offset;
        int count = 0;
        for (int e = 0; e < edges; ++e)
        {
            const CollisionObjectConvex::Edge& edge = data.aEdges[e];
            if (edge.nVertex0 != v && edge.nVertex1 != v)
                continue;
            ++count;
            WriteInt(data.acVertexNeighbours, offset + static_cast<int>(sizeof(int)) * count,
                     edge.nVertex0 == v ? edge.nVertex1 : edge.nVertex0);
        }
        WriteInt(data.acVertexNeighbours, offset, count);
        offset += static_cast<int>(sizeof(int)) * (1 + count);
    }
    return true;
}

// The builders' last steps, the centre and the neighbour lists, on a record whose polygons and edges are in; the
// record is given back, and null returned, when a block was missing on the way.
Data* Completed(Data* pData, bool built)
{
    if (built)
    {
        CalculateCenterOf(*pData);
        built = InitialiseCommonOf(*pData);
    }
    if (built)
        return pData;
    DestroyAndFree(pData);
    return nullptr;
}

// A face's normal is the normalised cross product of its edges. Sides far thinner than their distance from the
// origin collapse when the corners are rounded, a product of two half extents can underflow or overflow in the
// square of its length, and a face left without a unit normal is no face.
bool EveryPolygonHasAUnitNormal(const Data& data)
{
    for (int p = 0; p < data.GetNumPolygons(); ++p)
    {
        const Vec3 normal = data.GetPolygon(p).v3Normal;
        if (!(fabsf(Dot(normal, normal) - 1.0f) < k_fUnitTolerance))
            return false;
    }
    return true;
}

Data* BuildBox(const AABB& box, const MFrame* pFrame)
{
    Data* pData = CreateData();
    if (!pData)
        return nullptr;
    pData->nFlags = CollisionObjectConvex::CONVEX_FLAG_AXIS_ALIGNED_BOX;
    if (pFrame)
    {
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                const float identity = row == column ? 1.0f : 0.0f;
                if (fabsf(pFrame->m_m33Rotation[row][column] - identity) > k_fIdentityTolerance)
                    pData->nFlags = 0;
            }
        }
    }
    pData->av3Vertices.Initialise(8, 8, -1);
    pData->anPolygonOffsets.Initialise(0, 6, -1);
    pData->acPolygons.Initialise(0, 6 * (Data::k_nPolygonHeaderSize + 4 * Data::k_nPolygonVertexSize), -1);
    pData->aEdges.Initialise(0, 12, -1);
    bool built = pData->av3Vertices.GetCount() == 8;
    for (int v = 0; v < 8 && built; ++v)
    {
        const Vec3& e = box.m_v3HalfExtent;
        const Vec3 corner = box.m_v3Centre +
                            Vec3(k_afCornerSigns[v][0] * e.x, k_afCornerSigns[v][1] * e.y, k_afCornerSigns[v][2] * e.z);
        pData->av3Vertices[v] = pFrame ? corner * *pFrame : corner;
    }
    const int noNeighbours[4] = { -1, -1, -1, -1 };
    for (int p = 0; p < 6 && built; ++p)
        built = AppendPolygon(*pData, k_anBoxFaces[p], noNeighbours, 4);
    built = built && LinkBoxPolygons(*pData);
    if (built)
        CalculateNormalsOf(*pData);
    return Completed(pData, built && EveryPolygonHasAUnitNormal(*pData));
}

// A hull the shape can hold: 1 to 128 vertices, faces of 3 to 31 corners laid out one after another, naming only
// vertices and faces the hull has.
bool CanHold(const ConvexHull& hull)
{
    const int vertices = hull.GetNumVertices();
    const int faces = hull.GetNumFaces();
    if (vertices < 1 || vertices > CollisionObjectConvex::k_nMaxVertices || faces < 1)
        return false;
    int expected = 0;
    for (int f = 0; f < faces; ++f)
    {
        if (hull.anFaceOffsets[f] != expected || expected >= hull.anFaces.GetCount())
            return false;
        const int count = hull.GetFaceVertexCount(f);
        if (count < 3 || count > CollisionObjectConvex::k_nMaxPolygonVertices ||
            expected + 1 + 2 * count > hull.anFaces.GetCount())
            return false;
        for (int k = 0; k < count; ++k)
        {
            const int vertex = hull.GetFaceVertex(f, k);
            const int neighbour = hull.GetFaceNeighbour(f, k);
            if (vertex < 0 || vertex >= vertices || neighbour < 0 || neighbour >= faces)
                return false;
        }
        expected += 1 + 2 * count;
    }
    return true;
}

Data* CopyHull(const ConvexHull& hull)
{
    Data* pData = CreateData();
    if (!pData)
        return nullptr;
    const int vertices = hull.GetNumVertices();
    pData->av3Vertices.Initialise(vertices, vertices, -1);
    pData->anPolygonOffsets.Initialise(0, hull.GetNumFaces(), -1);
    const int faces = hull.GetNumFaces();
    const int corners = (hull.anFaces.GetCount() - faces) / 2;
    pData->acPolygons.Initialise(0, faces * Data::k_nPolygonHeaderSize + corners * Data::k_nPolygonVertexSize, -1);
    pData->aEdges.Initialise(0, corners / 2, -1);
    bool built = pData->av3Vertices.GetCount() == vertices;
    for (int v = 0; v < vertices && built; ++v)
        pData->av3Vertices[v] = hull.av3Vertices[v];
    int faceVertices[CollisionObjectConvex::k_nMaxPolygonVertices];
    int faceNeighbours[CollisionObjectConvex::k_nMaxPolygonVertices];
    for (int f = 0; f < faces && built; ++f)
    {
        const int count = hull.GetFaceVertexCount(f);
        for (int k = 0; k < count; ++k)
        {
            faceVertices[k] = hull.GetFaceVertex(f, k);
            faceNeighbours[k] = hull.GetFaceNeighbour(f, k);
        }
        built = AppendPolygon(*pData, faceVertices, faceNeighbours, count);
    }
    if (built)
        CalculateNormalsOf(*pData);
    for (int p = 0; p < pData->GetNumPolygons() && built; ++p)
    {
        const int count = pData->GetPolygonVertexCount(p);
        for (int k = 0; k < count && built; ++k)
        {
            const CollisionObjectConvex::PolygonVertex corner = pData->GetPolygonVertex(p, k);
            const int next = pData->GetPolygonVertex(p, (k + 1) % count).nVertex;
            if (!HasEdge(*pData, corner.nVertex, next))
                built = pData->aEdges.Append(CollisionObjectConvex::Edge{ corner.nVertex, next, p, corner.nNeighbour });
        }
    }
    return Completed(pData, built);
}
} // namespace

CollisionObjectConvex::Data::Data() : nFlags(0), v3Centre(), aabbVertices()
{
}

CollisionObjectConvex* CollisionObjectConvex::CreateNew()
{
    return ConstructNew<CollisionObjectConvex>();
}

CollisionObjectConvex::CollisionObjectConvex() : CollisionObjectSimple(COLLISION_OBJECT_TYPE_CONVEX), pData(nullptr)
{
}

CollisionObjectConvex::~CollisionObjectConvex()
{
    Finalise();
}

void CollisionObjectConvex::Install(Data* pNew)
{
    Finalise();
    pData = pNew;
    UpdateBaseBox();
}

void CollisionObjectConvex::InitialiseAsABoxInternal(const AABB& box, const MFrame* frame)
{
    const Vec3& e = box.m_v3HalfExtent;
    if (!IsFinite(box.m_v3Centre) || !(e.x > 0.0f && e.y > 0.0f && e.z > 0.0f) || !IsFinite(e) ||
        (frame && !IsFinite(*frame)))
        return;
    Data* pNew = BuildBox(box, frame);
    if (pNew)
        Install(pNew);
}

void CollisionObjectConvex::InitialiseAsABox(const AABB& box)
{
    InitialiseAsABoxInternal(box, nullptr);
}

void CollisionObjectConvex::InitialiseAsABox(float width, float height, float depth)
{
    InitialiseAsABoxInternal(AABB(Vec3(), Vec3(width * 0.5f, height * 0.5f, depth * 0.5f)), nullptr);
}

void CollisionObjectConvex::InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame)
{
    InitialiseAsABoxInternal(box, &frame);
}

void CollisionObjectConvex::Initialise()
{
    InitialiseAsABox(1.0f, 1.0f, 1.0f);
}

bool CollisionObjectConvex::InitialiseFromPointList(const Vec3* points, int count)
{
    ConvexHull hull;
    if (hull.Initialise(points, count, k_nMaxPolygonVertices) && CanHold(hull))
    {
        Data* pNew = CopyHull(hull);
        if (pNew)
        {
            Install(pNew);
            return true;
        }
    }
    bool usable = points && count > 0;
    for (int i = 0; i < count && usable; ++i)
        usable = IsFinite(points[i]);
    if (!usable)
    {
        InitialiseAsABoxInternal(AABB(Vec3(), Vec3(k_fDefaultHalfExtent, k_fDefaultHalfExtent, k_fDefaultHalfExtent)),
                                 nullptr);
        return false;
    }
    const Bounds bounds(points, count);
    // Halves first, so that points near the float limit do not overflow.
    AABB box(bounds.m_v3Low * 0.5f + bounds.m_v3High * 0.5f, bounds.m_v3High * 0.5f - bounds.m_v3Low * 0.5f);
    for (int axis = 0; axis < 3; ++axis)
        box.m_v3HalfExtent[axis] = fmaxf(box.m_v3HalfExtent[axis], k_fMinFallbackHalfExtent);
    InitialiseAsABoxInternal(box, nullptr);
    return false;
}

void CollisionObjectConvex::InitialiseFromPlaneList(const Vec3* normals, const Vec3* points, int count)
{
    ConvexHull hull;
    if (hull.Initialise(normals, points, count))
        InitialiseFromConvexHull(hull);
}

void CollisionObjectConvex::InitialiseFromConvexHull(ConvexHull& hull)
{
    if (!CanHold(hull))
        return;
    Data* pNew = CopyHull(hull);
    if (pNew)
        Install(pNew);
}

void CollisionObjectConvex::Finalise()
{
    DestroyAndFree(pData);
    pData = nullptr;
    UpdateBaseBox();
}

void CollisionObjectConvex::Transform(const MFrame& frame)
{
    if (!pData || !IsFinite(frame))
        return;
    for (int v = 0; v < pData->GetNumVertices(); ++v)
        pData->av3Vertices[v] = pData->av3Vertices[v] * frame;
    pData->v3Centre = pData->v3Centre * frame;
    CalculateNormalsOf(*pData);
    // No longer a box on the axes: the vertex box, which only such a box keeps, would name the old place.
    pData->nFlags &= ~static_cast<unsigned int>(CONVEX_FLAG_AXIS_ALIGNED_BOX);
    pData->aabbVertices = AABB();
    UpdateBaseBox();
}

void CollisionObjectConvex::CalculateCenter()
{
    if (pData)
        CalculateCenterOf(*pData);
}

void CollisionObjectConvex::CalculateNormals()
{
    if (pData)
        CalculateNormalsOf(*pData);
}

void CollisionObjectConvex::InitialiseCommon()
{
    if (pData)
        InitialiseCommonOf(*pData);
}
} // namespace KQ
