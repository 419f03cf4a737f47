// The polygon mesh: polygon records (normal, attribute, index, the 31-corner limit), refused and degenerate
// polygons, the line test on known triangles and against a brute-force scan, polygons added after the tree was
// built, and the copy into the polygon cache.
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "maths/AllocationRecorder.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Mesh = KQ::CollisionObjectAABBMesh;
using Cache = KQ::CollisionObjectCachedPolyData;

// A mesh held for one test and released at its end.
class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pMesh = Mesh::CreateNew();
        ASSERT_NE(nullptr, m_pMesh);
        m_pMesh->Initialise(0, 0, 0);
        m_pCache = Cache::CreateNew();
        ASSERT_NE(nullptr, m_pCache);
        m_pCache->Initialise();
    }
    void TearDown() override
    {
        if (m_pMesh)
            m_pMesh->Release();
        if (m_pCache)
            m_pCache->Release();
    }

    int AddVertex(const KQ::Vec3& v)
    {
        m_pMesh->AddVertex(v);
        return m_pMesh->pData->av3Vertices.GetCount() - 1;
    }

    // Adds the corners as new vertices and the polygon over them; returns AddPolygon's result.
    float AddPolygon(const std::vector<KQ::Vec3>& corners, unsigned int attribute)
    {
        std::vector<int> indices;
        for (const KQ::Vec3& corner : corners)
            indices.push_back(AddVertex(corner));
        return m_pMesh->AddPolygon(static_cast<int>(indices.size()), indices.data(), attribute);
    }

    const int* Record(int offset) const { return &m_pMesh->pData->anPolygonData[offset]; }

    // Offsets of every record, in the order added.
    std::vector<int> RecordOffsets() const
    {
        std::vector<int> offsets;
        const KQ::Array<int>& data = m_pMesh->pData->anPolygonData;
        for (int offset = 0; offset < data.GetCount(); offset += Mesh::Polygon::GetSize(&data[offset]))
            offsets.push_back(offset);
        return offsets;
    }

    // A line test on a record preset as a miss, as the world's line queries do.
    bool Line(const KQ::Vec3& start, const KQ::Vec3& direction, float length, KQ::Collision& collision) const
    {
        collision.Clear();
        collision.fTime = 1.0f;
        collision.fIntersectingDepth = length;
        return m_pMesh->TestLineForCollision(start, KQ::GetNormalised(direction), length, collision);
    }

    std::vector<int> CachedMeshIndices() const
    {
        std::vector<int> indices;
        for (const Cache::Polygon* p = m_pCache->GetFirstPolygon(); p; p = m_pCache->GetNextPolygon(p))
            indices.push_back(p->nMeshPolygonIndex);
        return indices;
    }

    Mesh* m_pMesh = nullptr;
    Cache* m_pCache = nullptr;
};

KQ::AABB Around(const KQ::Vec3& centre, float halfExtent)
{
    return KQ::AABB(centre, KQ::Vec3(halfExtent, halfExtent, halfExtent));
}

// Every field a line test may write, compared one by one.
::testing::AssertionResult SameRecord(const KQ::Collision& a, const KQ::Collision& b)
{
    if (a.pCollisionObjectA == b.pCollisionObjectA && a.fTime == b.fTime && a.nFlags == b.nFlags &&
        a.nAttributeA == b.nAttributeA && a.nAttributeB == b.nAttributeB &&
        a.fIntersectingDepth == b.fIntersectingDepth && a.nPolygonIndex == b.nPolygonIndex &&
        KQTest::Vec3Near(a.v3Position, b.v3Position, 0.0f) && KQTest::Vec3Near(a.v3Normal, b.v3Normal, 0.0f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the record changed";
}

const float k_fInvRoot2 = 0.70710678f;
} // namespace

// Clockwise seen from the front: the normal points to the side from which the corners turn clockwise.
TEST_F(MeshTest, RecordsHoldTheNormalAttributeAndCorners)
{
    const float area2 = AddPolygon({ { 0, 0, 0 }, { 0, 4, 0 }, { 4, 4, 0 } }, 11);   // clockwise from above
    EXPECT_FLOAT_EQ(16.0f, area2);
    EXPECT_FLOAT_EQ(32.0f, AddPolygon({ { 10, 0, 0 }, { 10, 4, 0 }, { 10, 4, 4 }, { 10, 0, 4 } }, 0xF0000005u));
    const std::vector<int> offsets = RecordOffsets();
    ASSERT_EQ((std::vector<int>{ 0, 9 }), offsets);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 1), Mesh::Polygon::GetNormal(Record(0)), 0.0f));
    EXPECT_EQ(11u, Mesh::Polygon::GetAttribute(Record(0)));
    EXPECT_EQ(0, Record(0)[Mesh::Polygon::k_nPolygonIndex]);
    EXPECT_EQ(3, Record(0)[Mesh::Polygon::k_nNumVertices]);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-1, 0, 0), Mesh::Polygon::GetNormal(Record(9)), 0.0f));
    EXPECT_EQ(5u, Mesh::Polygon::GetAttribute(Record(9)));                    // masked to its low 28 bits
    EXPECT_EQ(1, Record(9)[Mesh::Polygon::k_nPolygonIndex]);
    EXPECT_EQ((std::vector<int>{ 3, 4, 5, 6 }),
              std::vector<int>(Record(9) + Mesh::Polygon::k_nVertexIndices, Record(9) + 10));
    EXPECT_EQ(2, m_pMesh->pData->nNumPolygons);
}

// A normal whose squares fall among the subnormal floats is still unit: a sliver 5e-22 wide, which counts as a
// polygon since its size reaches only the corners after the second. The normal's squares used to keep a few bits,
// and the stored normal missed unit length by 3e-4.
TEST_F(MeshTest, ATinyNormalIsStillUnit)
{
    const float a = 5.16524007e-22f;
    AddPolygon({ { a, a, a }, { 2, 0, 2 }, { 0, 0, 0 } }, 1);
    ASSERT_EQ(1u, RecordOffsets().size());
    EXPECT_EQ(1u, Mesh::Polygon::GetAttribute(Record(0)));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-k_fInvRoot2, 0, k_fInvRoot2), Mesh::Polygon::GetNormal(Record(0)), 1.0e-7f));
}

// Forty indices keep the first 31; the next polygon follows directly after the shortened record.
TEST_F(MeshTest, APolygonKeepsAtMost31Corners)
{
    std::vector<int> ring;
    for (int k = 0; k < 40; ++k)
    {
        const float angle = -6.2831853f * static_cast<float>(k) / 40.0f;                 // clockwise from above
        ring.push_back(AddVertex(KQ::Vec3(cosf(angle), sinf(angle), 0.0f)));
    }
    EXPECT_GT(m_pMesh->AddPolygon(40, ring.data(), 3), 0.0f);
    const int triangle[3] = { ring[0], ring[39], ring[38] };
    m_pMesh->AddPolygon(3, triangle, 4);
    ASSERT_EQ((std::vector<int>{ 0, 37 }), RecordOffsets());
    EXPECT_EQ(31, Record(0)[Mesh::Polygon::k_nNumVertices]);
    EXPECT_EQ(std::vector<int>(ring.begin(), ring.begin() + 31),
              std::vector<int>(Record(0) + 6, Record(0) + 37));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 1), Mesh::Polygon::GetNormal(Record(0)), 1.0e-6f));
    EXPECT_EQ(1, Record(37)[Mesh::Polygon::k_nPolygonIndex]);
    EXPECT_EQ(4u, Mesh::Polygon::GetAttribute(Record(37)));
    EXPECT_EQ(3, Record(37)[Mesh::Polygon::k_nNumVertices]);
    EXPECT_EQ((std::vector<int>{ ring[0], ring[39], ring[38] }), std::vector<int>(Record(37) + 6, Record(37) + 9));
    EXPECT_EQ(37 + 9, m_pMesh->pData->anPolygonData.GetCount());
}

// Indices that name no vertex refuse the polygon: nothing is stored and it takes no number.
TEST_F(MeshTest, BadIndicesRefuseThePolygon)
{
    for (int i = 0; i < 4; ++i)
        AddVertex(KQ::Vec3(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.0f));
    struct Case { const char* pName; int nCount; std::vector<int> indices; };
    const Case cases[] = {
        { "negative",              3, { 0, -1, 2 } },
        { "one past the last",     3, { 0, 1, 4 } },
        { "far past the last",     4, { 0, 1, 2, 1 << 30 } },
        { "two corners",           2, { 0, 1 } },
        { "no corners",            0, {} },
        { "negative count",       -3, { 0, 1, 2 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(0.0f, m_pMesh->AddPolygon(c.nCount, c.indices.data(), 1));
        EXPECT_EQ(0, m_pMesh->pData->anPolygonData.GetCount());
        EXPECT_EQ(0, m_pMesh->pData->nNumPolygons);
    }
    EXPECT_EQ(0.0f, m_pMesh->AddPolygon(3, nullptr, 1));
    const int good[3] = { 0, 2, 3 };
    EXPECT_GT(m_pMesh->AddPolygon(3, good, 1), 0.0f);
    EXPECT_EQ(0, Record(0)[Mesh::Polygon::k_nPolygonIndex]);
}

// A polygon without a plane is stored and numbered but marked, with a zero normal, and never enters the tree.
TEST_F(MeshTest, DegeneratePolygonsAreCountedButNeverMet)
{
    const float nan = std::nanf("");
    struct Case { const char* pName; std::vector<KQ::Vec3> corners; };
    const Case cases[] = {
        { "four corners on a line", { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 } } },
        { "all corners equal",      { { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 } } },
        { "a sliver",               { { 0, 0, 0 }, { 1.0e-6f, 5, 0 }, { 0, 10, 0 } } },
        { "a corner not a number",  { { 0, 0, 0 }, { nan, 1, 0 }, { 1, 1, 0 } } },
        { "a corner at infinity",   { { 0, 0, 0 }, { 0, 1, 0 }, { HUGE_VALF, 1, 0 } } },
        { "a normal beyond floats", { { 0, 0, 0 }, { 0, 3.0e19f, 0 }, { 3.0e19f, 0, 0 } } },
    };
    AddPolygon({ { -5, -5, 0 }, { -5, 5, 0 }, { 5, 5, 0 } }, 9);                        // a real one first
    for (const Case& c : cases)
        AddPolygon(c.corners, 0x10000003u);
    AddPolygon({ { -5, -5, 0 }, { 5, 5, 0 }, { 5, -5, 0 } }, 9);
    m_pMesh->FinishedAddingGeometry();

    const std::vector<int> offsets = RecordOffsets();
    ASSERT_EQ(8u, offsets.size());
    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const int* pRecord = Record(offsets[i]);
        EXPECT_EQ(static_cast<int>(i), pRecord[Mesh::Polygon::k_nPolygonIndex]);
        const bool degenerate = i >= 1 && i <= 6;
        EXPECT_EQ(degenerate ? 0x80000003u : 9u, Mesh::Polygon::GetAttribute(pRecord));
        if (degenerate)
        {
            EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, Mesh::Polygon::GetNormal(pRecord), 0.0f));
        }
    }
    EXPECT_EQ(2, m_pMesh->pData->polygonTree.nNumItems);
    EXPECT_EQ(8, m_pMesh->pData->nNumPolygons);
    m_pMesh->CachedLocalPolygons(*m_pCache, Around(KQ::Vec3(), 100.0f), nullptr);
    std::vector<int> cached = CachedMeshIndices();
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ((std::vector<int>{ 0, 7 }), cached);

    // A line through the degenerate triangles' region meets only the real ones below.
    KQ::Collision hit;
    ASSERT_TRUE(Line(KQ::Vec3(0.5f, 1.0f, 3.0f), KQ::Vec3(0, 0, -1), 6.0f, hit));
    EXPECT_EQ(0, hit.nPolygonIndex);
}

namespace
{
// Known polygons: two floor triangles over [0, 4]² facing up, a wall at x = 10 facing -x, and a quad in the
// plane x + z = 24 facing (1, 0, 1).
struct LineCase
{
    const char* pName;
    KQ::Vec3 v3Start;
    KQ::Vec3 v3Direction;
    float fLength;
    int nPolygon;               // -1: a miss
    float fTime;
    KQ::Vec3 v3Point;
};

const LineCase k_lineCases[] = {
    { "down onto the first triangle",     { 1, 3, 5 },     { 0, 0, -1 },  10.0f, 0, 0.5f,  { 1, 3, 0 } },
    { "down onto the second triangle",    { 3, 1, 2 },     { 0, 0, -1 },  8.0f,  1, 0.25f, { 3, 1, 0 } },
    { "slanting onto the floor",          { 0.5f, 0.5f, 3 }, { 1, 2, -3 }, 7.483315f, 0, 0.5f, { 1.5f, 2.5f, 0 } },
    { "into the wall from its front",     { 5, 2, 2 },     { 1, 0, 0 },   10.0f, 2, 0.5f,  { 10, 2, 2 } },
    { "onto the sloping quad",            { 26, 2, 2 },    { -1, 0, 0 },  8.0f,  3, 0.5f,  { 22, 2, 2 } },
    { "up through the floor from below",  { 1, 3, -1 },    { 0, 0, 1 },   5.0f,  -1, 0, {} },
    { "into the wall from behind",        { 15, 2, 2 },    { -1, 0, 0 },  10.0f, -1, 0, {} },
    { "starting on the plane",            { 1, 3, 0 },     { 0, 0, -1 },  5.0f,  -1, 0, {} },
    { "ending on the plane",              { 1, 3, 2 },     { 0, 0, -1 },  2.0f,  -1, 0, {} },
    { "stopping short",                   { 1, 3, 5 },     { 0, 0, -1 },  4.0f,  -1, 0, {} },
    { "parallel above the floor",         { -1, 2, 1 },    { 1, 0, 0 },   6.0f,  -1, 0, {} },
    // The edge from (0, 0) to (0, 4) is 4 long: 0.001 outside it makes 0.004 of the allowance of 0.005.
    { "0.001 outside an edge of length 4",  { -0.001f, 2, 1 }, { 0, 0, -1 }, 2.0f, 0, 0.5f, { -0.001f, 2, 0 } },
    { "0.0015 outside an edge of length 4", { -0.0015f, 2, 1 }, { 0, 0, -1 }, 2.0f, -1, 0, {} },
};
} // namespace

TEST_F(MeshTest, LinesHitKnownPolygonsAtKnownFractions)
{
    AddPolygon({ { 0, 0, 0 }, { 0, 4, 0 }, { 4, 4, 0 } }, 11);
    AddPolygon({ { 0, 0, 0 }, { 4, 4, 0 }, { 4, 0, 0 } }, 12);
    AddPolygon({ { 10, 0, 0 }, { 10, 4, 0 }, { 10, 4, 4 }, { 10, 0, 4 } }, 0xF0000005u);
    AddPolygon({ { 20, 0, 4 }, { 20, 4, 4 }, { 24, 4, 0 }, { 24, 0, 0 } }, 7);
    m_pMesh->FinishedAddingGeometry();
    const unsigned int attributes[] = { 11, 12, 5, 7 };
    const KQ::Vec3 normals[] = { { 0, 0, 1 }, { 0, 0, 1 }, { -1, 0, 0 }, { k_fInvRoot2, 0, k_fInvRoot2 } };
    for (const LineCase& c : k_lineCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::Collision collision;
        collision.nPolygonIndex = -7;
        const bool hit = Line(c.v3Start, c.v3Direction, c.fLength, collision);
        ASSERT_EQ(c.nPolygon >= 0, hit);
        if (!hit)
        {
            EXPECT_EQ(0u, collision.nFlags);
            EXPECT_EQ(1.0f, collision.fTime);
            EXPECT_EQ(-7, collision.nPolygonIndex);
            continue;
        }
        EXPECT_EQ(static_cast<KQ::CollisionObject*>(m_pMesh), collision.pCollisionObjectA);
        EXPECT_EQ(0x4040u, collision.nFlags);
        EXPECT_NEAR(c.fTime, collision.fTime, 1.0e-6f);
        EXPECT_NEAR(c.fTime * c.fLength, collision.fIntersectingDepth, 1.0e-5f);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Point, collision.v3Position, 1.0e-5f));
        EXPECT_TRUE(KQTest::Vec3Near(normals[c.nPolygon], collision.v3Normal, 1.0e-6f));
        EXPECT_EQ(attributes[c.nPolygon], collision.nAttributeB);
        EXPECT_EQ(c.nPolygon, collision.nPolygonIndex);
    }
}

// The record arrives holding the nearest hit so far: the mesh takes an equally near hit too, but not a farther
// one, and then leaves the record exactly as it was. Flags are added to, not replaced.
TEST_F(MeshTest, AnEquallyNearHitReplacesTheRecordAndAFartherOneDoesNot)
{
    AddPolygon({ { 0, 0, 0 }, { 0, 4, 0 }, { 4, 4, 0 } }, 11);
    m_pMesh->FinishedAddingGeometry();
    const KQ::Vec3 start(1, 3, 5);
    const KQ::Vec3 down(0, 0, -1);

    KQ::Collision equal;
    equal.fTime = 0.5f;                             // the hit is at exactly 5/10
    equal.nFlags = 0x1;
    EXPECT_TRUE(m_pMesh->TestLineForCollision(start, down, 10.0f, equal));
    EXPECT_EQ(0x4041u, equal.nFlags);
    EXPECT_EQ(0.5f, equal.fTime);

    KQ::Collision nearer;
    nearer.fTime = 0.4999f;
    nearer.nFlags = 0x40;
    nearer.nPolygonIndex = 3;
    nearer.nAttributeB = 77;
    const KQ::Collision before = nearer;
    EXPECT_FALSE(m_pMesh->TestLineForCollision(start, down, 10.0f, nearer));
    EXPECT_TRUE(SameRecord(before, nearer));
}

namespace
{
// A ridged, bumpy terrain: a grid of cells with random heights, each cell two triangles facing up.
struct Terrain
{
    std::vector<KQ::Vec3> vertices;
    std::vector<int> triangles;                     // three indices each, clockwise seen from above
};

Terrain MakeTerrain(int cells, float cellSize, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-1.5f, 1.5f);
    Terrain terrain;
    for (int j = 0; j <= cells; ++j)
    {
        for (int i = 0; i <= cells; ++i)
            terrain.vertices.push_back(
                KQ::Vec3(cellSize * static_cast<float>(i), cellSize * static_cast<float>(j), height(random)));
    }
    for (int j = 0; j < cells; ++j)
    {
        for (int i = 0; i < cells; ++i)
        {
            const int a = j * (cells + 1) + i;
            const int b = a + 1;
            const int c = a + cells + 1;
            const int d = c + 1;
            terrain.triangles.insert(terrain.triangles.end(), { a, c, d, a, d, b });
        }
    }
    return terrain;
}

// The segment's crossing of one triangle from front to back in double precision: -1 when it does not cross,
// otherwise the fraction, with margin the least distance of the crossing point inside the three edges (negative
// outside).
double CrossingOf(const KQ::Vec3& start, const KQ::Vec3& end, const KQ::Vec3* corners, double& margin)
{
    double p[3][3];
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 3; ++i)
            p[k][i] = static_cast<double>(corners[k][i]);
    }
    const double u[3] = { p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2] };
    const double v[3] = { p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2] };
    double n[3] = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& c : n)
        c /= length;
    double s = 0.0;
    double e = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        s += n[i] * (static_cast<double>(start[i]) - p[0][i]);
        e += n[i] * (static_cast<double>(end[i]) - p[0][i]);
    }
    if (!(s > 0.0 && e < 0.0))
        return -1.0;
    const double t = s / (s - e);
    double x[3];
    for (int i = 0; i < 3; ++i)
        x[i] = static_cast<double>(start[i]) + t * (static_cast<double>(end[i]) - static_cast<double>(start[i]));
    margin = 1e30;
    for (int k = 0; k < 3; ++k)
    {
        const double* a = p[k];
        const double* b = p[(k + 1) % 3];
        const double edge[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
        // Inward, for corners clockwise about n: n × (a - b).
        double inward[3] = { -(n[1] * edge[2] - n[2] * edge[1]), -(n[2] * edge[0] - n[0] * edge[2]),
                             -(n[0] * edge[1] - n[1] * edge[0]) };
        const double inwardLength = std::sqrt(inward[0] * inward[0] + inward[1] * inward[1] + inward[2] * inward[2]);
        double distance = 0.0;
        for (int i = 0; i < 3; ++i)
            distance += (x[i] - a[i]) * inward[i] / inwardLength;
        margin = std::min(margin, distance);
    }
    return t;
}
} // namespace

// Random segments over a terrain, against every triangle scanned in double precision: a hit clearly inside a
// triangle is never missed, the reported triangle is crossed there, and none clearly crossed is nearer.
TEST_F(MeshTest, LineTestsMatchABruteForceScan)
{
    const Terrain terrain = MakeTerrain(16, 1.0f, 41);
    for (const KQ::Vec3& v : terrain.vertices)
        m_pMesh->AddVertex(v);
    const int numTriangles = static_cast<int>(terrain.triangles.size() / 3);
    for (int t = 0; t < numTriangles; ++t)
        m_pMesh->AddPolygon(3, &terrain.triangles[3 * t], static_cast<unsigned int>(t));
    m_pMesh->FinishedAddingGeometry();

    std::mt19937 random(43);
    std::uniform_real_distribution<float> across(-2.0f, 18.0f);
    std::uniform_real_distribution<float> up(-4.0f, 4.0f);
    int hits = 0;
    const int trials = 3000;
    for (int trial = 0; trial < trials; ++trial)
    {
        const KQ::Vec3 start(across(random), across(random), up(random));
        KQ::Vec3 end(across(random), across(random), up(random));
        if (trial % 4 == 0)
            end = KQ::Vec3(start.x, start.y, start.z - 6.0f);           // straight down: the tree's box query
        const float length = KQ::Distance(start, end);
        if (length < 1.0e-3f)
            continue;
        double nearestClear = 2.0;
        for (int t = 0; t < numTriangles; ++t)
        {
            const KQ::Vec3 corners[3] = { terrain.vertices[terrain.triangles[3 * t]],
                                          terrain.vertices[terrain.triangles[3 * t + 1]],
                                          terrain.vertices[terrain.triangles[3 * t + 2]] };
            double margin = 0.0;
            const double crossing = CrossingOf(start, end, corners, margin);
            if (crossing >= 0.0 && margin > 1.0e-3)
                nearestClear = std::min(nearestClear, crossing);
        }
        KQ::Collision collision;
        const bool hit = Line(start, end - start, length, collision);
        if (nearestClear <= 1.0)
        {
            ASSERT_TRUE(hit) << "trial " << trial;
        }
        if (!hit)
            continue;
        ++hits;
        const int t = collision.nPolygonIndex;
        ASSERT_EQ(static_cast<unsigned int>(t), collision.nAttributeB);
        const KQ::Vec3 corners[3] = { terrain.vertices[terrain.triangles[3 * t]],
                                      terrain.vertices[terrain.triangles[3 * t + 1]],
                                      terrain.vertices[terrain.triangles[3 * t + 2]] };
        double margin = 0.0;
        const double crossing = CrossingOf(start, end, corners, margin);
        ASSERT_GE(crossing, 0.0) << "trial " << trial;
        EXPECT_GT(margin, -0.01) << "trial " << trial;
        EXPECT_NEAR(crossing, static_cast<double>(collision.fTime), 1.0e-4) << "trial " << trial;
        EXPECT_LE(static_cast<double>(collision.fTime), nearestClear + 1.0e-4) << "trial " << trial;
    }
    EXPECT_GT(hits, trials / 4);
}

// The tree holds record offsets: polygons added after the build, however far the polygon data grows and moves,
// are never met until the tree is built again, and then all are.
TEST_F(MeshTest, PolygonsAddedAfterTheBuildStayOutsideTheTree)
{
    m_pMesh->Initialise(3, 1, 3);                   // declared with one polygon
    AddPolygon({ { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } }, 1);
    m_pMesh->FinishedAddingGeometry();
    const int* pDataBefore = m_pMesh->pData->anPolygonData.GetData();
    for (int i = 1; i <= 200; ++i)
    {
        const float x = 2.0f * static_cast<float>(i);
        AddPolygon({ { x, 0, 0 }, { x, 1, 0 }, { x + 1, 1, 0 } }, 1);
    }
    EXPECT_NE(pDataBefore, m_pMesh->pData->anPolygonData.GetData());       // the records moved

    KQ::Collision collision;
    EXPECT_TRUE(Line(KQ::Vec3(0.2f, 0.5f, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));
    EXPECT_FALSE(Line(KQ::Vec3(20.2f, 0.5f, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));
    m_pMesh->CachedLocalPolygons(*m_pCache, KQ::AABB(KQ::Vec3(200, 0, 0), KQ::Vec3(250, 5, 5)), nullptr);
    EXPECT_EQ(std::vector<int>{ 0 }, CachedMeshIndices());
    EXPECT_EQ(1, m_pMesh->pData->polygonTree.nNumItems);

    m_pMesh->FinishedAddingGeometry();              // again: now over all 201, more than declared
    EXPECT_EQ(201, m_pMesh->pData->polygonTree.nNumItems);
    ASSERT_TRUE(Line(KQ::Vec3(20.2f, 0.5f, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));
    EXPECT_EQ(10, collision.nPolygonIndex);
    m_pMesh->FinishedAddingGeometry();              // a third build changes nothing
    EXPECT_EQ(201, m_pMesh->pData->polygonTree.nNumItems);
    ASSERT_TRUE(Line(KQ::Vec3(400.2f, 0.5f, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));
    EXPECT_EQ(200, collision.nPolygonIndex);
}

TEST_F(MeshTest, TheBoxIsTheTreesRootBox)
{
    const KQ::AABB& empty = m_pMesh->GetAABB();
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, empty.m_v3HalfExtent, 0.0f));
    AddPolygon({ { 0, 0, 0 }, { 0, 4, 0 }, { 4, 4, 0 } }, 1);
    AddPolygon({ { 10, 0, 0 }, { 10, 4, 0 }, { 10, 4, 4 }, { 10, 0, 4 } }, 1);
    m_pMesh->FinishedAddingGeometry();
    const KQ::AABB& box = m_pMesh->GetAABB();
    // The union of the polygon boxes, each widened by a thousandth of its largest half extent (2 for both).
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(5, 2, 2), box.m_v3Centre, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(5.002f, 2.002f, 2.002f), box.m_v3HalfExtent, 1.0e-5f));
    m_pMesh->Finalise();
    EXPECT_EQ(nullptr, m_pMesh->pData);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, m_pMesh->GetAABB().m_v3HalfExtent, 0.0f));
    KQ::Collision collision;
    EXPECT_FALSE(Line(KQ::Vec3(1, 3, 5), KQ::Vec3(0, 0, -1), 10.0f, collision));
}

// Each cached polygon is the mesh polygon: normal, attribute, number and corners, with edge normals that are unit,
// in the plane and point into the polygon (every other corner lies on their inner side). Polygons come in the
// order the tree's box query reports them.
namespace
{
void CollectOffsets(KQ::AABBTree::Item* pItem, void* pUser)
{
    static_cast<std::vector<int>*>(pUser)->push_back(static_cast<int>(reinterpret_cast<uintptr_t>(pItem->pItem)));
}
} // namespace

TEST_F(MeshTest, CachedPolygonsCarryTheMeshPolygonsWithInwardEdgeNormals)
{
    AddPolygon({ { 0, 0, 0 }, { 0, 4, 0 }, { 4, 4, 0 } }, 11);
    AddPolygon({ { 10, 0, 0 }, { 10, 4, 0 }, { 10, 4, 4 }, { 10, 0, 4 } }, 0xF0000005u);
    AddPolygon({ { 20, 0, 4 }, { 20, 4, 4 }, { 24, 4, 0 }, { 24, 0, 0 } }, 7);
    std::vector<KQ::Vec3> pentagon;
    for (int k = 0; k < 5; ++k)
    {
        const float angle = -1.2566371f * static_cast<float>(k);
        pentagon.push_back(KQ::Vec3(3 + 2 * cosf(angle), 1.0f + 0.5f * sinf(angle), 2 * sinf(angle)));
    }
    AddPolygon(pentagon, 0x0ABCDEF1u);
    m_pMesh->FinishedAddingGeometry();

    const KQ::AABB everything = Around(KQ::Vec3(), 50.0f);
    std::vector<int> treeOrder;
    m_pMesh->pData->polygonTree.ForAllItemsInBox(everything, CollectOffsets, &treeOrder);
    m_pMesh->CachedLocalPolygons(*m_pCache, everything, nullptr);
    EXPECT_EQ(128 + 160 + 160 + 192, m_pCache->acPolygonBuffer.GetCount());

    size_t n = 0;
    for (const Cache::Polygon* p = m_pCache->GetFirstPolygon(); p; p = m_pCache->GetNextPolygon(p), ++n)
    {
        SCOPED_TRACE(n);
        ASSERT_LT(n, treeOrder.size());
        const int* pRecord = Record(treeOrder[n]);
        EXPECT_EQ(pRecord[Mesh::Polygon::k_nPolygonIndex], p->nMeshPolygonIndex);
        EXPECT_EQ(Mesh::Polygon::GetAttribute(pRecord), p->nAttribute);
        ASSERT_EQ(pRecord[Mesh::Polygon::k_nNumVertices], p->nNumVertices);
        EXPECT_TRUE(KQTest::Vec3Near(Mesh::Polygon::GetNormal(pRecord), p->v3Normal, 0.0f));
        EXPECT_EQ(0.0f, p->v3Normal.w);
        EXPECT_EQ(0, p->nPadding);
        const Cache::Vertex* pCorners = p->GetVertices();
        for (int k = 0; k < p->nNumVertices; ++k)
        {
            const KQ::Vec3& mesh = m_pMesh->pData->av3Vertices[pRecord[Mesh::Polygon::k_nVertexIndices + k]];
            EXPECT_TRUE(KQTest::Vec3Near(mesh, pCorners[k].v3Position, 0.0f));
            const KQ::Vec3& edgeNormal = pCorners[k].v3EdgeNormal;
            EXPECT_NEAR(1.0f, edgeNormal.GetMagnitude(), 1.0e-6f);
            EXPECT_NEAR(0.0f, KQ::Dot(edgeNormal, p->v3Normal), 1.0e-6f);
            EXPECT_NEAR(0.0f, KQ::Dot(edgeNormal, pCorners[(k + 1) % p->nNumVertices].v3Position - mesh), 1.0e-5f);
            EXPECT_EQ(0.0f, edgeNormal.w);
            for (int j = 0; j < p->nNumVertices; ++j)
            {
                if (j != k && j != (k + 1) % p->nNumVertices)
                {
                    EXPECT_GT(KQ::Dot(pCorners[j].v3Position - mesh, edgeNormal), 0.1f) << "corner " << j;
                }
            }
        }
    }
    EXPECT_EQ(4u, n);
}

// Three hundred triangles in the query box: each takes 128 bytes, so the first 64 the tree reports fill the 8192
// bytes exactly and the rest are dropped.
TEST_F(MeshTest, TheCacheTakesTheFirstPolygonsThatFit)
{
    for (int i = 0; i < 300; ++i)
    {
        const float x = static_cast<float>(i % 20);
        const float y = static_cast<float>(i / 20);
        AddPolygon({ { x, y, 0 }, { x, y + 0.9f, 0 }, { x + 0.9f, y + 0.9f, 0 } }, static_cast<unsigned int>(i));
    }
    m_pMesh->FinishedAddingGeometry();
    const KQ::AABB everything = Around(KQ::Vec3(10, 10, 0), 30.0f);
    std::vector<int> treeOrder;
    m_pMesh->pData->polygonTree.ForAllItemsInBox(everything, CollectOffsets, &treeOrder);
    ASSERT_EQ(300u, treeOrder.size());
    m_pMesh->CachedLocalPolygons(*m_pCache, everything, nullptr);
    EXPECT_EQ(8192, m_pCache->acPolygonBuffer.GetCount());
    std::vector<int> expected;
    for (int i = 0; i < 64; ++i)
        expected.push_back(Record(treeOrder[i])[Mesh::Polygon::k_nPolygonIndex]);
    EXPECT_EQ(expected, CachedMeshIndices());
}

// The cache only appends, and a polygon too large for what is left is dropped while a later smaller one still
// goes in.
TEST_F(MeshTest, ASmallerPolygonStillFitsAfterALargerOneIsDropped)
{
    for (int i = 0; i < 63; ++i)
    {
        const float x = static_cast<float>(i);
        AddPolygon({ { x, 0, 0 }, { x, 0.9f, 0 }, { x + 0.9f, 0.9f, 0 } }, 1);
    }
    AddPolygon({ { 100, 0, 0 }, { 100, 1, 0 }, { 101, 1, 0 }, { 101, 0, 0 } }, 2);   // a quad: 160 bytes
    AddPolygon({ { 200, 0, 0 }, { 200, 1, 0 }, { 201, 1, 0 } }, 3);                  // a triangle: 128 bytes
    m_pMesh->FinishedAddingGeometry();
    m_pMesh->CachedLocalPolygons(*m_pCache, KQ::AABB(KQ::Vec3(32, 0, 0), KQ::Vec3(33, 2, 2)), nullptr);
    EXPECT_EQ(63 * 128, m_pCache->acPolygonBuffer.GetCount());
    m_pMesh->CachedLocalPolygons(*m_pCache, Around(KQ::Vec3(100.5f, 0.5f, 0), 1.0f), nullptr);
    EXPECT_EQ(63 * 128, m_pCache->acPolygonBuffer.GetCount());
    m_pMesh->CachedLocalPolygons(*m_pCache, Around(KQ::Vec3(200.5f, 0.5f, 0), 1.0f), nullptr);
    EXPECT_EQ(8192, m_pCache->acPolygonBuffer.GetCount());
    const std::vector<int> cached = CachedMeshIndices();
    ASSERT_EQ(64u, cached.size());
    EXPECT_EQ(64, cached.back());
}

TEST(CollisionObjectAABBMesh, IsTheComplexShapeOfType5)
{
    Mesh* pMesh = Mesh::CreateNew();
    ASSERT_NE(nullptr, pMesh);
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_AABB_MESH, pMesh->nCollisionObjectType);
    EXPECT_EQ(nullptr, pMesh->pData);
    EXPECT_EQ(nullptr, pMesh->pUserData);
    EXPECT_EQ(1, pMesh->m_nRefCount);
    pMesh->Release();
}

// Refused memory: no mesh, a mesh without data (which acts as empty), a polygon that finds no room, a tree that
// cannot be built. Nothing crashes or leaks, and the mesh works once memory comes back.
TEST(CollisionObjectAABBMesh, RefusedMemoryLeavesAWorkingMesh)
{
    const int failedBefore = KQTest::GetFailedAllocCount();
    KQTest::FailAllocationsAfter(0);
    EXPECT_EQ(nullptr, Mesh::CreateNew());
    KQTest::StopFailingAllocations();

    Mesh* pMesh = Mesh::CreateNew();
    ASSERT_NE(nullptr, pMesh);
    KQTest::FailAllocationsAfter(0);
    pMesh->Initialise(3, 1, 3);
    KQTest::StopFailingAllocations();
    EXPECT_EQ(nullptr, pMesh->pData);
    pMesh->AddVertex(KQ::Vec3());
    const int indices[3] = { 0, 1, 2 };
    EXPECT_EQ(0.0f, pMesh->AddPolygon(3, indices, 1));
    pMesh->FinishedAddingGeometry();
    KQ::Collision collision;
    collision.fTime = 1.0f;
    EXPECT_FALSE(pMesh->TestLineForCollision(KQ::Vec3(0, 0, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));

    pMesh->Initialise(3, 1, 3);
    ASSERT_NE(nullptr, pMesh->pData);
    pMesh->AddVertex(KQ::Vec3(0, 0, 0));
    pMesh->AddVertex(KQ::Vec3(0, 1, 0));
    pMesh->AddVertex(KQ::Vec3(1, 1, 0));
    EXPECT_GT(pMesh->AddPolygon(3, indices, 1), 0.0f);
    KQTest::FailAllocationsAfter(0);
    EXPECT_EQ(0.0f, pMesh->AddPolygon(3, indices, 2));     // the polygon data is full and cannot grow
    KQTest::StopFailingAllocations();
    EXPECT_EQ(9, pMesh->pData->anPolygonData.GetCount());
    EXPECT_EQ(1, pMesh->pData->nNumPolygons);
    EXPECT_GT(pMesh->AddPolygon(3, indices, 3), 0.0f);

    for (int successes = 0; successes < 6; ++successes)
    {
        KQTest::FailAllocationsAfter(successes);
        pMesh->FinishedAddingGeometry();
        KQTest::StopFailingAllocations();
        collision.Clear();
        collision.fTime = 1.0f;
        const bool hit = pMesh->TestLineForCollision(KQ::Vec3(0.2f, 0.5f, 1), KQ::Vec3(0, 0, -1), 2.0f, collision);
        EXPECT_EQ(hit, pMesh->pData->polygonTree.nRoot != -1);
    }
    pMesh->FinishedAddingGeometry();
    collision.Clear();
    collision.fTime = 1.0f;
    EXPECT_TRUE(pMesh->TestLineForCollision(KQ::Vec3(0.2f, 0.5f, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));
    pMesh->Release();
    EXPECT_GT(KQTest::GetFailedAllocCount(), failedBefore + 3);
    KQTest::SquareRefusedAllocations(failedBefore);
}
