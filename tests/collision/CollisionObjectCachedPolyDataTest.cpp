// The polygon cache: room in the fixed buffer (exact fits, refusals, bad counts), walking the cached polygons,
// edge normals against the geometry, and the life of the buffer.
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "maths/AllocationRecorder.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <vector>

namespace
{
using Cache = KQ::CollisionObjectCachedPolyData;

class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCache = Cache::CreateNew();
        ASSERT_NE(nullptr, m_pCache);
        m_pCache->Initialise();
    }
    void TearDown() override
    {
        if (m_pCache)
            m_pCache->Release();
    }

    int Used() const { return m_pCache->acPolygonBuffer.GetCount(); }

    Cache* m_pCache = nullptr;
};
} // namespace

TEST_F(CacheTest, StartsEmptyWithItsWholeBuffer)
{
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_CACHED_POLY_DATA, m_pCache->nCollisionObjectType);
    EXPECT_EQ(8192, m_pCache->acPolygonBuffer.GetCapacity());
    EXPECT_EQ(0, Used());
    EXPECT_EQ(nullptr, m_pCache->pSourceMesh);
    EXPECT_EQ(nullptr, m_pCache->GetFirstPolygon());
    EXPECT_EQ(0, reinterpret_cast<uintptr_t>(m_pCache->acPolygonBuffer.GetData()) % 16);
}

// A polygon of n corners takes 32 + 32·n bytes; room is reserved only when it fits, up to the last byte.
TEST_F(CacheTest, ReservesRoomOnlyWhenThePolygonFits)
{
    struct Step { const char* pName; int nCorners; bool bFits; int nUsedAfter; };
    const Step steps[] = {
        { "no corners",                  0,   false, 0 },
        { "negative corners",           -4,   false, 0 },
        { "more corners than can ever fit", 1 << 28, false, 0 },
        { "a triangle",                  3,   true,  128 },
        { "31 corners",                  31,  true,  128 + 1024 },
        { "255: fits an empty buffer only", 255, false, 1152 },
        { "a polygon of 218 corners",    218, true,  1152 + 7008 },     // 8160 used, 32 left
        { "one corner: 64 bytes",        1,   false, 8160 },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.pName);
        Cache::Polygon* pPolygon = m_pCache->GetNewPolygon(step.nCorners);
        EXPECT_EQ(step.bFits, pPolygon != nullptr);
        EXPECT_EQ(step.nUsedAfter, Used());
        if (pPolygon)
        {
            EXPECT_EQ(step.nCorners, pPolygon->nNumVertices);
            EXPECT_EQ(32 + 32 * step.nCorners, pPolygon->GetSize());
            EXPECT_EQ(0, reinterpret_cast<uintptr_t>(pPolygon) % 16);
        }
    }

    m_pCache->acPolygonBuffer.m_nCount = 0;         // emptied, as the narrow phase does after each mesh pair
    int triangles = 0;
    while (m_pCache->GetNewPolygon(3))
        ++triangles;
    EXPECT_EQ(64, triangles);
    EXPECT_EQ(8192, Used());
}

// Walking the buffer finds every reserved polygon once, in order, with what was written into it.
TEST_F(CacheTest, CachedPolygonsAreWalkedInOrder)
{
    const int corners[] = { 3, 4, 31, 5, 3 };
    std::vector<const Cache::Polygon*> reserved;
    for (int i = 0; i < 5; ++i)
    {
        Cache::Polygon* pPolygon = m_pCache->GetNewPolygon(corners[i]);
        ASSERT_NE(nullptr, pPolygon);
        pPolygon->nMeshPolygonIndex = 100 + i;
        pPolygon->GetVertices()[corners[i] - 1].v3Position = KQ::Vec3(static_cast<float>(i), 0, 0);
        reserved.push_back(pPolygon);
    }
    int i = 0;
    for (const Cache::Polygon* p = m_pCache->GetFirstPolygon(); p; p = m_pCache->GetNextPolygon(p), ++i)
    {
        ASSERT_LT(i, 5);
        EXPECT_EQ(reserved[i], p);
        EXPECT_EQ(100 + i, p->nMeshPolygonIndex);
        EXPECT_EQ(corners[i], p->nNumVertices);
        EXPECT_EQ(static_cast<float>(i), p->GetVertices()[corners[i] - 1].v3Position.x);
    }
    EXPECT_EQ(5, i);
}

// A square clockwise seen from above (normal +z): each edge normal is the unit vector across its edge towards
// the square's inside. A repeated corner makes an edge of no length, whose normal is the zero vector.
TEST_F(CacheTest, EdgeNormalsPointIntoThePolygon)
{
    struct Case { const char* pName; std::vector<KQ::Vec3> corners; std::vector<KQ::Vec3> edgeNormals; };
    const Case cases[] = {
        { "square",
          { { 0, 0, 0 }, { 0, 2, 0 }, { 2, 2, 0 }, { 2, 0, 0 } },
          { { 1, 0, 0 }, { 0, -1, 0 }, { -1, 0, 0 }, { 0, 1, 0 } } },
        { "square with a repeated corner",
          { { 0, 0, 0 }, { 0, 2, 0 }, { 0, 2, 0 }, { 2, 2, 0 }, { 2, 0, 0 } },
          { { 1, 0, 0 }, { 0, 0, 0 }, { 0, -1, 0 }, { -1, 0, 0 }, { 0, 1, 0 } } },
        { "long thin triangle",
          { { 0, 0, 0 }, { 0, 100, 0 }, { 0.5f, 0, 0 } },
          { { 1, 0, 0 }, { -0.99998750f, -0.00499994f, 0 }, { 0, 1, 0 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const int n = static_cast<int>(c.corners.size());
        Cache::Polygon* pPolygon = m_pCache->GetNewPolygon(n);
        ASSERT_NE(nullptr, pPolygon);
        pPolygon->v3Normal = KQ::k_v3UnitZ;
        for (int k = 0; k < n; ++k)
            pPolygon->GetVertices()[k].v3Position = c.corners[k];
        pPolygon->GenerateEdgeNormals();
        for (int k = 0; k < n; ++k)
        {
            EXPECT_TRUE(KQTest::Vec3Near(c.edgeNormals[k], pPolygon->GetVertices()[k].v3EdgeNormal, 1.0e-6f))
                << "edge " << k;
            EXPECT_EQ(0.0f, pPolygon->GetVertices()[k].v3EdgeNormal.w);
        }
    }
}

TEST_F(CacheTest, IsNeverHitByLines)
{
    Cache::Polygon* pPolygon = m_pCache->GetNewPolygon(3);
    ASSERT_NE(nullptr, pPolygon);
    pPolygon->v3Normal = KQ::k_v3UnitZ;
    pPolygon->GetVertices()[1].v3Position = KQ::Vec3(0, 5, 0);
    pPolygon->GetVertices()[2].v3Position = KQ::Vec3(5, 5, 0);
    KQ::Collision collision;
    collision.fTime = 1.0f;
    collision.nPolygonIndex = 4;
    EXPECT_FALSE(m_pCache->TestLineForCollision(KQ::Vec3(1, 3, 1), KQ::Vec3(0, 0, -1), 2.0f, collision));
    EXPECT_EQ(0u, collision.nFlags);
    EXPECT_EQ(1.0f, collision.fTime);
    EXPECT_EQ(4, collision.nPolygonIndex);
    EXPECT_EQ(nullptr, collision.pCollisionObjectA);
}

// Initialise again gives a fresh buffer, Finalise gives it back; without a buffer nothing fits. The test
// listener checks that every buffer went back.
TEST_F(CacheTest, TheBufferLivesFromInitialiseToFinalise)
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    ASSERT_NE(nullptr, pMesh);
    m_pCache->GetNewPolygon(3);
    m_pCache->pSourceMesh = pMesh;
    m_pCache->Initialise();
    pMesh->Release();
    EXPECT_EQ(0, Used());
    EXPECT_EQ(nullptr, m_pCache->pSourceMesh);
    EXPECT_EQ(8192, m_pCache->acPolygonBuffer.GetCapacity());

    m_pCache->Finalise();
    EXPECT_EQ(0, m_pCache->acPolygonBuffer.GetCapacity());
    EXPECT_EQ(nullptr, m_pCache->GetNewPolygon(1));
    EXPECT_EQ(nullptr, m_pCache->GetFirstPolygon());

    const int failedBefore = KQTest::GetFailedAllocCount();
    KQTest::FailAllocationsAfter(0);
    m_pCache->Initialise();
    KQTest::StopFailingAllocations();
    EXPECT_EQ(nullptr, m_pCache->GetNewPolygon(1));
    KQTest::FailAllocationsAfter(0);
    EXPECT_EQ(nullptr, Cache::CreateNew());
    KQTest::StopFailingAllocations();
    EXPECT_EQ(failedBefore + 2, KQTest::GetFailedAllocCount());
    KQTest::SquareRefusedAllocations(failedBefore);
}
