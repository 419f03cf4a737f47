// FuzzMesh.cpp
//
// The polygon mesh under arbitrary input: size hints, vertices, polygons with counts and indices in and out of
// range, builds of the tree, and line and box queries in any order. Every stored polygon is checked against what
// was added, and every query of a built mesh against a brute-force scan of the polygons in its tree, in double
// precision: a line must find the nearest polygon it clearly crosses and nothing it clearly misses, a box every
// polygon whose box it clearly meets (unless the cache is full) and none it clearly misses.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzGeometry.h"
#include "kq/collision/Collision.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include <cmath>
#include <set>
#include <vector>

namespace
{
using KQ::Vec3;
using KQFuzz::Wide;
typedef KQ::CollisionObjectAABBMesh Mesh;
typedef KQ::CollisionObjectCachedPolyData Cache;

constexpr int k_nMaxIndices = 34;
constexpr double k_dRelative = 1.0e-5;      // single-precision rounding, with room for a few operations
constexpr double k_dLargest = 1.0e15;       // beyond this the checks' own products lose their meaning

struct D3
{
    double x, y, z;
};

D3 ToD3(const Vec3& v) { return { Wide(v.x), Wide(v.y), Wide(v.z) }; }
D3 Sub(const D3& a, const D3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
D3 Add(const D3& a, const D3& b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
D3 Scale(const D3& a, double s) { return { a.x * s, a.y * s, a.z * s }; }
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(const D3& a, const D3& b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
double Length(const D3& a) { return sqrt(Dot(a, a)); }
double Largest(const D3& a) { return fmax(fabs(a.x), fmax(fabs(a.y), fabs(a.z))); }

struct ModelPolygon
{
    std::vector<int> corners;
    unsigned int nAttribute;
    const int* pRecord;                     // refreshed before every check: the data may move as polygons are added
};

// What was added, kept apart from the mesh, and which polygons the last build put in the tree.
class Model
{
public:
    std::vector<Vec3> vertices;
    std::vector<ModelPolygon> polygons;
    std::set<int> inTree;
    bool bTreeComplete = true;              // false when a block was refused while the tree was built

    void Reset()
    {
        vertices.clear();
        polygons.clear();
        inTree.clear();
        bTreeComplete = true;
    }
};

// Walks the records: one per polygon added, in order, each as added, its normal unit or (degenerate) zero.
void CheckRecords(const Mesh& mesh, Model& model)
{
    const Mesh::Data& data = *mesh.pData;
    KQFUZZ_CHECK(data.nNumPolygons == static_cast<int>(model.polygons.size()), "%d polygons, %d added",
                 data.nNumPolygons, static_cast<int>(model.polygons.size()));
    KQFUZZ_CHECK(data.av3Vertices.GetCount() == static_cast<int>(model.vertices.size()), "%d vertices, %d added",
                 data.av3Vertices.GetCount(), static_cast<int>(model.vertices.size()));
    int offset = 0;
    for (size_t p = 0; p < model.polygons.size(); ++p)
    {
        KQFUZZ_CHECK(offset + Mesh::Polygon::k_nVertexIndices <= data.anPolygonData.GetCount(), "record %d is cut",
                     static_cast<int>(p));
        const int* pRecord = &data.anPolygonData[offset];
        ModelPolygon& polygon = model.polygons[p];
        polygon.pRecord = pRecord;
        const int count = pRecord[Mesh::Polygon::k_nNumVertices];
        KQFUZZ_CHECK(count == static_cast<int>(polygon.corners.size()), "polygon %d has %d corners, %d added",
                     static_cast<int>(p), count, static_cast<int>(polygon.corners.size()));
        KQFUZZ_CHECK(pRecord[Mesh::Polygon::k_nPolygonIndex] == static_cast<int>(p), "record %d is numbered %d",
                     static_cast<int>(p), pRecord[Mesh::Polygon::k_nPolygonIndex]);
        for (int k = 0; k < count; ++k)
            KQFUZZ_CHECK(pRecord[Mesh::Polygon::k_nVertexIndices + k] == polygon.corners[k], "polygon %d corner %d",
                         static_cast<int>(p), k);
        const unsigned int attribute = Mesh::Polygon::GetAttribute(pRecord);
        KQFUZZ_CHECK((attribute & Mesh::k_nAttributeMask) == (polygon.nAttribute & Mesh::k_nAttributeMask) &&
                         (attribute & ~(Mesh::k_nAttributeMask | Mesh::MESH_POLYGON_DEGENERATE)) == 0,
                     "polygon %d attribute %x, %x added", static_cast<int>(p), attribute, polygon.nAttribute);
        const Vec3 normal = Mesh::Polygon::GetNormal(pRecord);
        if (attribute & Mesh::MESH_POLYGON_DEGENERATE)
        {
            KQFUZZ_CHECK(normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f, "degenerate polygon %d has a normal",
                         static_cast<int>(p));
        }
        else
        {
            const Vec3& corner = model.vertices[polygon.corners[0]];
            KQFUZZ_CHECK(fabsf(normal.GetMagnitude() - 1.0f) < 1.0e-5f,
                         "polygon %d normal (%g, %g, %g) is not a unit vector; its first corner (%g, %g, %g)",
                         static_cast<int>(p), Wide(normal.x), Wide(normal.y), Wide(normal.z), Wide(corner.x),
                         Wide(corner.y), Wide(corner.z));
            for (int corner : polygon.corners)
                KQFUZZ_CHECK(KQFuzz::IsFinite(model.vertices[corner]), "polygon %d has a corner that is not finite",
                             static_cast<int>(p));
        }
        offset += Mesh::Polygon::GetSize(pRecord);
    }
    KQFUZZ_CHECK(offset == data.anPolygonData.GetCount(), "the polygon data runs past its records");
}

bool IsDegenerate(const ModelPolygon& polygon)
{
    return (Mesh::Polygon::GetAttribute(polygon.pRecord) & Mesh::MESH_POLYGON_DEGENERATE) != 0;
}

double PolygonLargest(const Model& model, const ModelPolygon& polygon)
{
    double largest = 0.0;
    for (int corner : polygon.corners)
        largest = fmax(largest, Largest(ToD3(model.vertices[corner])));
    return largest;
}

// Where the segment meets one polygon's plane, by the mesh's rule (the plane of the normal through corner 0,
// entered from the front), and how far inside its edges the point lies; or, given a fraction t, how far inside them
// the segment's point at t lies (a segment parallel to the plane meets it nowhere in particular).
struct Crossing
{
    double dStart;          // signed distance of the start from the plane
    double dEnd;
    double dT;              // fraction of the segment
    double dWorstEdge;      // the largest (point - from)·(n × edge) over the edges: positive outside
    double dLongestEdge;
};

Crossing Cross(const Model& model, const ModelPolygon& polygon, const D3& start, const D3& direction, double length,
               double t = static_cast<double>(NAN))
{
    const D3 normal = ToD3(Mesh::Polygon::GetNormal(polygon.pRecord));
    Crossing crossing;
    crossing.dStart = Dot(normal, Sub(start, ToD3(model.vertices[polygon.corners[0]])));
    crossing.dEnd = crossing.dStart + Dot(normal, direction) * length;
    crossing.dT = std::isnan(t) ? crossing.dStart / (crossing.dStart - crossing.dEnd) : t;
    const D3 point = Add(start, Scale(direction, length * crossing.dT));
    crossing.dWorstEdge = -1.0e300;
    crossing.dLongestEdge = 0.0;
    const size_t count = polygon.corners.size();
    for (size_t k = 0; k < count; ++k)
    {
        const D3 from = ToD3(model.vertices[polygon.corners[k]]);
        const D3 edge = Sub(ToD3(model.vertices[polygon.corners[(k + 1) % count]]), from);
        crossing.dWorstEdge = fmax(crossing.dWorstEdge, Dot(Sub(point, from), Cross(normal, edge)));
        crossing.dLongestEdge = fmax(crossing.dLongestEdge, Length(edge));
    }
    return crossing;
}

void CheckLine(const Mesh& mesh, const Model& model, KQFuzz::Input& input)
{
    const Vec3 start = input.Choice(4) == 0 ? input.Vector() : input.OrdinaryVector(8.0f);
    const Vec3 direction = KQFuzz::ReadDirection(input);
    const float length = input.Choice(4) == 0 ? input.Float() : fabsf(input.OrdinaryFloat(16.0f));
    KQ::Collision collision;
    collision.fTime = 1.0f;
    collision.fIntersectingDepth = length;
    const bool hit = mesh.TestLineForCollision(start, direction, length, collision);
    if (hit)
    {
        KQFUZZ_CHECK(model.inTree.count(collision.nPolygonIndex) == 1, "the line hit polygon %d, not in the tree",
                     collision.nPolygonIndex);
        KQFUZZ_CHECK((collision.nFlags & (KQ::COLLISION_FLAG_OCCURRED | KQ::COLLISION_FLAG_POLYGON_HIT)) ==
                         (KQ::COLLISION_FLAG_OCCURRED | KQ::COLLISION_FLAG_POLYGON_HIT) &&
                         collision.pCollisionObjectA == &mesh,
                     "a hit without its flags or its mesh");
        const ModelPolygon& polygon = model.polygons[collision.nPolygonIndex];
        KQFUZZ_CHECK(collision.nAttributeB == Mesh::Polygon::GetAttribute(polygon.pRecord), "the hit's attribute");
    }
    const D3 s = ToD3(start);
    const D3 d = ToD3(direction);
    const double l = Wide(length);
    if (!KQFuzz::IsFinite(start) || !isfinite(length) || length < 0.0f || Largest(s) > k_dLargest ||
        l > k_dLargest || fabs(Length(d) - 1.0) > 1.0e-5)
        return;
    for (int p : model.inTree)
    {
        const ModelPolygon& polygon = model.polygons[p];
        const double scale = fmax(PolygonLargest(model, polygon), fmax(Largest(s), l)) + 1.0;
        if (scale > k_dLargest)
            continue;
        const double tolerance = k_dRelative * scale;
        const Crossing c = Cross(model, polygon, s, d, l);
        const double along = c.dStart - c.dEnd;
        if (hit && p == collision.nPolygonIndex)
        {
            // The polygon reported is one the segment may cross, where it was said to. A segment that grazes the
            // plane meets it at a point that rounding of its two heights moves far along it: by up to drift. One
            // that does not descend meets the plane nowhere in particular (exactly parallel, nowhere at all): the
            // point the hit names must lie on the polygon then.
            const double drift = fmin(along > 0.0 ? 2.0 * tolerance / along : 1.0, 1.0) * l;
            const Crossing at =
                along > 0.0 ? c : Cross(model, polygon, s, d, l, static_cast<double>(collision.fTime));
            KQFUZZ_CHECK(c.dStart > -tolerance && c.dEnd < tolerance &&
                             at.dWorstEdge <= 0.005 + tolerance * (at.dLongestEdge + 1.0) + drift * at.dLongestEdge,
                         "polygon %d was hit, but the segment passes it (%g, %g, %g)", p, c.dStart, c.dEnd,
                         at.dWorstEdge);
            if (along > 1.0e-3 * l)
                KQFUZZ_CHECK(fabs(c.dT - static_cast<double>(collision.fTime)) <= 2.0 * tolerance / along + 1.0e-5,
                             "polygon %d was hit at %g, crossed at %g", p, static_cast<double>(collision.fTime),
                             c.dT);
        }
        // A clear crossing, well inside every edge and at a clear angle, must be found, or a nearer one instead.
        const bool clear = c.dStart > tolerance && c.dEnd < -tolerance && along > 1.0e-3 * l &&
                           c.dWorstEdge < -tolerance * (c.dLongestEdge + 1.0);
        if (!clear)
            continue;
        KQFUZZ_CHECK(hit, "the line misses polygon %d, which it crosses at %g", p, c.dT);
        KQFUZZ_CHECK(static_cast<double>(collision.fTime) <= c.dT + 2.0 * tolerance / along + 1.0e-5,
                     "the line stops at %g on polygon %d, but crosses polygon %d at %g",
                     static_cast<double>(collision.fTime), collision.nPolygonIndex, p, c.dT);
    }
}

void CheckBox(const Mesh& mesh, const Model& model, Cache& cache, KQFuzz::Input& input)
{
    const KQ::AABB box{ input.Choice(4) == 0 ? input.Vector() : input.OrdinaryVector(8.0f),
                        input.Choice(4) == 0 ? input.Vector() : input.OrdinaryVector(4.0f) };
    cache.Initialise();
    mesh.CachedLocalPolygons(cache, box, nullptr);
    std::set<int> cached;
    for (const Cache::Polygon* pPolygon = cache.GetFirstPolygon(); pPolygon; pPolygon = cache.GetNextPolygon(pPolygon))
    {
        const int p = pPolygon->nMeshPolygonIndex;
        KQFUZZ_CHECK(model.inTree.count(p) == 1, "the box gave polygon %d, not in the tree", p);
        KQFUZZ_CHECK(cached.insert(p).second, "the box gave polygon %d twice", p);
        const ModelPolygon& polygon = model.polygons[p];
        KQFUZZ_CHECK(pPolygon->nNumVertices == static_cast<int>(polygon.corners.size()) &&
                         pPolygon->nAttribute == Mesh::Polygon::GetAttribute(polygon.pRecord),
                     "cached polygon %d differs from the mesh's", p);
        const Vec3 normal = Mesh::Polygon::GetNormal(polygon.pRecord);
        KQFUZZ_CHECK(pPolygon->v3Normal.x == normal.x && pPolygon->v3Normal.y == normal.y &&
                         pPolygon->v3Normal.z == normal.z && pPolygon->v3Normal.w == 0.0f,
                     "cached polygon %d has another normal", p);
        for (int k = 0; k < pPolygon->nNumVertices; ++k)
        {
            const Vec3& a = pPolygon->GetVertices()[k].v3Position;
            const Vec3& b = model.vertices[polygon.corners[k]];
            KQFUZZ_CHECK(a.x == b.x && a.y == b.y && a.z == b.z, "cached polygon %d corner %d moved", p, k);
        }
    }
    const D3 centre = ToD3(box.m_v3Centre);
    const D3 half = ToD3(box.m_v3HalfExtent);
    if (!KQFuzz::IsFinite(box.m_v3Centre) || !KQFuzz::IsFinite(box.m_v3HalfExtent) || half.x < 0.0 ||
        half.y < 0.0 || half.z < 0.0 || Largest(centre) + Largest(half) > k_dLargest)
        return;
    const int room = Cache::k_nPolygonBufferSize - cache.acPolygonBuffer.GetCount();
    for (int p : model.inTree)
    {
        const ModelPolygon& polygon = model.polygons[p];
        const double scale = PolygonLargest(model, polygon) + Largest(centre) + Largest(half) + 1.0;
        if (scale > k_dLargest)
            continue;
        const double tolerance = k_dRelative * scale;
        double low[3], high[3];
        const Vec3& first = model.vertices[polygon.corners[0]];
        for (int axis = 0; axis < 3; ++axis)
            low[axis] = high[axis] = Wide(first[axis]);
        for (int corner : polygon.corners)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = fmin(low[axis], Wide(model.vertices[corner][axis]));
                high[axis] = fmax(high[axis], Wide(model.vertices[corner][axis]));
            }
        }
        const double margin = 0.0011 * fmax(high[0] - low[0], fmax(high[1] - low[1], high[2] - low[2]));
        const double c[3] = { centre.x, centre.y, centre.z };
        const double h[3] = { half.x, half.y, half.z };
        bool must = true;
        bool may = true;
        for (int axis = 0; axis < 3; ++axis)
        {
            must = must && low[axis] < c[axis] + h[axis] - tolerance && high[axis] > c[axis] - h[axis] + tolerance;
            may = may && low[axis] - margin - tolerance <= c[axis] + h[axis] &&
                  high[axis] + margin + tolerance >= c[axis] - h[axis];
        }
        if (cached.count(p))
            KQFUZZ_CHECK(may, "the box gave polygon %d, which lies clear of it", p);
        else if (must && model.bTreeComplete && cache.acPolygonBuffer.GetData())
            KQFUZZ_CHECK(Cache::Polygon::GetSize(static_cast<int>(polygon.corners.size())) > room,
                         "the box missed polygon %d, which it meets, with %d bytes of room", p, room);
    }
}

void AddPolygon(Mesh& mesh, Model& model, KQFuzz::Input& input)
{
    const int n = input.Int(3, k_nMaxIndices);
    int indices[k_nMaxIndices];
    const int vertexCount = static_cast<int>(model.vertices.size());
    const bool wild = input.Choice(8) == 0;
    for (int& index : indices)
        index = wild ? input.Int(0, vertexCount) : (vertexCount > 0 ? input.Byte() % vertexCount : 0);
    const unsigned int attribute = input.Choice(2) ? input.Word() : input.Byte();
    const bool null = input.Choice(32) == 0;
    const int before = mesh.pData ? mesh.pData->nNumPolygons : 0;
    const float length = mesh.AddPolygon(n, null ? nullptr : indices, attribute);
    if (!mesh.pData || mesh.pData->nNumPolygons == before)
    {
        KQFUZZ_CHECK(length == 0.0f, "a polygon not added returned %g", static_cast<double>(length));
        return;
    }
    const int count = n < Mesh::k_nMaxPolygonVertices ? n : Mesh::k_nMaxPolygonVertices;
    KQFUZZ_CHECK(!null && n >= 3, "a polygon of %d corners was added", n);
    ModelPolygon polygon;
    for (int k = 0; k < count; ++k)
    {
        KQFUZZ_CHECK(indices[k] >= 0 && indices[k] < vertexCount, "a polygon naming vertex %d was added", indices[k]);
        polygon.corners.push_back(indices[k]);
    }
    polygon.nAttribute = attribute;
    polygon.pRecord = nullptr;
    model.polygons.push_back(polygon);
}

void Finish(Mesh& mesh, Model& model)
{
    const int refusedBefore = KQTest::GetFailedAllocCount();
    mesh.FinishedAddingGeometry();
    if (!mesh.pData)
        return;
    CheckRecords(mesh, model);
    model.inTree.clear();
    for (size_t p = 0; p < model.polygons.size(); ++p)
    {
        if (!IsDegenerate(model.polygons[p]))
            model.inTree.insert(static_cast<int>(p));
    }
    model.bTreeComplete = KQTest::GetFailedAllocCount() == refusedBefore;
}

// A size hint: small, or one of the edge values (INT_MAX asks for more than an unsigned size holds and is refused
// whole). Large ordinary hints are left out: the mesh would take them, and the fuzzer's memory limit with them.
int ReadHint(KQFuzz::Input& input, int usual)
{
    const int hint = input.Int(0, usual);
    return hint == INT_MAX || hint == INT_MIN || (hint >= -4096 && hint <= 4096) ? hint : hint % 4096;
}

void Initialise(Mesh& mesh, KQFuzz::Input& input)
{
    const int vertices = ReadHint(input, 64);
    const int polygons = ReadHint(input, 32);
    const int indices = ReadHint(input, 128);
    mesh.Initialise(vertices, polygons, indices);
}

void Run(Mesh& mesh, Cache& cache, KQFuzz::Input& input)
{
    Model model;
    while (!input.IsEmpty())
    {
        switch (input.Choice(16))
        {
        case 0:
            Initialise(mesh, input);
            model.Reset();
            break;
        case 1: case 2: case 3: case 4: case 5:
        {
            const Vec3 v = input.Choice(8) == 0 ? input.Vector() : input.OrdinaryVector(8.0f);
            const int before = mesh.pData ? mesh.pData->av3Vertices.GetCount() : 0;
            mesh.AddVertex(v);
            if (mesh.pData && mesh.pData->av3Vertices.GetCount() > before)
                model.vertices.push_back(v);
            break;
        }
        case 6: case 7: case 8: case 9:
            AddPolygon(mesh, model, input);
            break;
        case 10: case 11:
            Finish(mesh, model);
            break;
        case 12: case 13:
            if (mesh.pData)
                CheckRecords(mesh, model);
            CheckLine(mesh, model, input);
            break;
        default:
            if (mesh.pData)
                CheckRecords(mesh, model);
            CheckBox(mesh, model, cache, input);
            break;
        }
        if (!mesh.pData)
            model.Reset();
    }
    const KQ::AABB& bounds = mesh.GetAABB();
    (void)bounds;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    KQFuzz::Input input(pData, size);
    KQFuzz::Session session(input);
    Mesh* pMesh = Mesh::CreateNew();
    Cache* pCache = Cache::CreateNew();
    if (pMesh && pCache)
    {
        Initialise(*pMesh, input);
        Run(*pMesh, *pCache, input);
    }
    if (pMesh)
        pMesh->Release();
    if (pCache)
        pCache->Release();
    return 0;
}
