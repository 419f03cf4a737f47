// The polygon contact filter on the cached polygons of a real mesh: which queued contacts survive the marks, the
// normal correction at a corner, the canonical order of edges, the list limits and what a flush hands off.
#include "collision/PolygonContactFilter.h"
#include "collision/CachedMesh.h"
#include "collision/ContactRecorder.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;
constexpr unsigned int k_nAttributeT1 = 11;
constexpr unsigned int k_nAttributeT2 = 22;

const Vec3 k_v0(0, 0, 0);
const Vec3 k_v1(1, 0, 0);
const Vec3 k_v2(0, 0, 1);
const Vec3 k_v3(1, 0, 1);
const Vec3 k_up(0, 1, 0);

// Two triangles facing up in the plane y = 0 that share the edge from v1 to v2: T1 (v0, v1, v2) and T2
// (v1, v3, v2), which walks the shared edge the other way.
class PolygonContactFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_mesh.Initialise());
        for (const Vec3& v : { k_v0, k_v1, k_v2, k_v3 })
            m_mesh.AddVertex(v);
        m_mesh.AddPolygon({ 0, 1, 2 }, k_nAttributeT1);
        m_mesh.AddPolygon({ 1, 3, 2 }, k_nAttributeT2);
        m_mesh.Cache();
        m_pT1 = m_mesh.GetPolygon(0);
        m_pT2 = m_mesh.GetPolygon(1);
        ASSERT_NE(nullptr, m_pT1);
        ASSERT_NE(nullptr, m_pT2);
        m_callData = KQTest::MakeCallData(m_recorder, nullptr, m_mesh.m_pCache, false);
        KQ::ClearPolygonContacts();
    }

    void Flush() { KQ::FlushPolygonContacts(&m_callData); }

    // A vertex contact at the polygon's corner, at the corner itself, depth 0.1.
    void QueueVertex(const KQ::CollisionObjectCachedPolyData::Polygon* pPolygon, int corner, bool correct,
                     const Vec3& normal)
    {
        const Vec3& vertex = pPolygon->GetVertices()[corner].v3Position;
        KQ::AddPolygonVertexContact(0.0f, 0.1f, pPolygon, corner, correct, vertex, vertex, normal);
    }

    KQTest::CachedMesh m_mesh;
    const KQ::CollisionObjectCachedPolyData::Polygon* m_pT1 = nullptr;
    const KQ::CollisionObjectCachedPolyData::Polygon* m_pT2 = nullptr;
    ContactRecorder m_recorder;
    KQ::CollisionCallData m_callData;
};

TEST_F(PolygonContactFilter, AFaceRegionNormalIsReportedAsThePolygonsNormalWhateverCoversTheVertex)
{
    KQ::AddCoveredVertex(k_v0, 0);
    KQ::AddCoveredVertex(k_v0, 1);
    QueueVertex(m_pT1, 0, true, KQ::GetNormalised(Vec3(1, 1, 1)));
    EXPECT_EQ(3, KQ::g_coveredVertices[0].m_nCount + KQ::g_coveredVertices[1].m_nCount);   // and it covers v0 in 0
    Flush();
    ASSERT_EQ(1, m_recorder.m_nCount);
    const KQ::Collision& contact = m_recorder[0];
    EXPECT_TRUE(KQTest::Vec3Near(k_up, contact.v3Normal, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(k_v0, contact.v3Position, 0.0f));
    EXPECT_EQ(0.1f, contact.fIntersectingDepth);
    EXPECT_EQ(0.0f, contact.fTime);
    EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, contact.nFlags);
    EXPECT_EQ(0u, contact.nAttributeA);
    EXPECT_EQ(k_nAttributeT1, contact.nAttributeB);
    EXPECT_EQ(m_mesh.m_pMesh, contact.pCollisionObjectB);          // the mesh, never the cache
}

// At v1 the normal lies in T2's face region but leans out of T1 across the shared edge: T2 covers v1 in list 0, and
// T1's contact there, corrected or plain, is not reported, in either order of queueing.
TEST_F(PolygonContactFilter, ASharedVertexReportsOnlyThePolygonWhoseFaceRegionHoldsTheNormal)
{
    const Vec3 normal = KQ::GetNormalised(Vec3(-0.3f, 1, 0.6f));
    const struct
    {
        const char* pName;
        bool bT1First;
        bool bCorrectT1;
    } cases[] = {
        { "corrected, T1 first", true, true },
        { "corrected, T2 first", false, true },
        { "plain, T1 first", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ClearPolygonContacts();
        m_recorder.m_nCount = 0;
        if (c.bT1First)
            QueueVertex(m_pT1, 1, c.bCorrectT1, normal);
        QueueVertex(m_pT2, 0, true, normal);
        if (!c.bT1First)
            QueueVertex(m_pT1, 1, c.bCorrectT1, normal);
        Flush();
        ASSERT_EQ(1, m_recorder.m_nCount);
        EXPECT_EQ(k_nAttributeT2, m_recorder[0].nAttributeB);
        EXPECT_TRUE(KQTest::Vec3Near(k_up, m_recorder[0].v3Normal, 0.0f));
    }
}

// Leaning out of T1 across the edge from v1 to v2 and along it, the normal loses its component along the edge; it
// also leans along the edge towards v0 without crossing it, which marks that vertex and edge direction.
TEST_F(PolygonContactFilter, ANormalLeaningAcrossAnEdgeIsStraightenedPerpendicularToIt)
{
    const Vec3 normal = KQ::GetNormalised(Vec3(-0.3f, 1, 0.6f));
    QueueVertex(m_pT1, 1, true, normal);
    Flush();
    ASSERT_EQ(1, m_recorder.m_nCount);
    const Vec3 edge = k_v2 - k_v1;
    const Vec3 expected = KQ::GetNormalised(normal - edge * (KQ::Dot(normal, edge) / KQ::Dot(edge, edge)));
    EXPECT_TRUE(KQTest::Vec3Near(expected, m_recorder[0].v3Normal, k_fTolerance));
    EXPECT_NEAR(0.0f, KQ::Dot(m_recorder[0].v3Normal, edge), k_fTolerance);
    EXPECT_EQ(1, KQ::g_coveredVertices[1].m_nCount);
    ASSERT_EQ(1, KQ::g_coveredVertexEdges.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(k_v1, KQ::g_coveredVertexEdges.m_entries[0].v3Vertex, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(k_v0 - k_v1, KQ::g_coveredVertexEdges.m_entries[0].v3EdgeDirection, 0.0f));
}

// Along an edge 0.001 long, a normal that crosses it only by 0.001 has, once straightened, a length of about 1e-9
// before normalising: the polygon's normal stands in. Crossing it by 0.1, it is straightened.
TEST_F(PolygonContactFilter, AStraightenedNormalWithoutLengthBecomesThePolygonsNormal)
{
    KQTest::CachedMesh sliver;
    ASSERT_NO_FATAL_FAILURE(sliver.Initialise());
    sliver.AddPolygon({ Vec3(0, 0, 0), Vec3(0.001f, 0, 0), Vec3(0, 0, 1) }, 5);
    sliver.Cache();
    const KQ::CollisionObjectCachedPolyData::Polygon* pSliver = sliver.GetPolygon(0);
    ASSERT_NE(nullptr, pSliver);
    m_callData.m_pCollisionObjectB = sliver.m_pCache;
    const Vec3 normals[2] = { KQ::GetNormalised(Vec3(1, 0, -0.001f)), KQ::GetNormalised(Vec3(1, 0, -0.1f)) };
    for (const Vec3& normal : normals)
        KQ::AddPolygonVertexContact(0.0f, 0.1f, pSliver, 0, true, Vec3(), Vec3(), normal);
    EXPECT_EQ(KQ::POLYGON_VERTEX_CONTACT_EDGE_CORRECTED, KQ::g_pendingVertexContacts.m_entries[0].nState);
    Flush();
    ASSERT_EQ(2, m_recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(k_up, m_recorder[0].v3Normal, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), m_recorder[1].v3Normal, k_fTolerance));
}

TEST_F(PolygonContactFilter, AnEdgeCorrectedContactIsSuppressedByItsVertexAndEdgeButNotByEitherAlone)
{
    const Vec3 normal = KQ::GetNormalised(Vec3(-0.3f, 1, 0.6f));
    const struct
    {
        const char* pName;
        Vec3 v3Vertex;
        Vec3 v3Direction;
        bool bSuppressed;
    } cases[] = {
        { "vertex and direction", k_v1, k_v2 - k_v1, true },
        { "vertex, other direction", k_v1, k_v0 - k_v1, false },
        { "direction, other vertex", k_v2, k_v2 - k_v1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ClearPolygonContacts();
        m_recorder.m_nCount = 0;
        KQ::AddCoveredVertexEdge(c.v3Vertex, c.v3Direction);
        QueueVertex(m_pT1, 1, true, normal);
        Flush();
        EXPECT_EQ(c.bSuppressed ? 0 : 1, m_recorder.m_nCount);
    }
}

TEST_F(PolygonContactFilter, APlainContactIsSuppressedByEitherCoveredVertexListWithinTheMatchingDistance)
{
    const struct
    {
        const char* pName;
        int nList;
        Vec3 v3Covered;
        bool bSuppressed;
    } cases[] = {
        { "list 0", 0, k_v0, true },
        { "list 1", 1, k_v0, true },
        { "0.00009 away", 0, Vec3(0.00009f, 0, 0), true },
        { "0.00011 away", 1, Vec3(0, 0, 0.00011f), false },
        { "no such list", 2, k_v0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ClearPolygonContacts();
        m_recorder.m_nCount = 0;
        KQ::AddCoveredVertex(c.v3Covered, c.nList);
        KQ::AddCoveredVertexEdge(k_v0, k_v1 - k_v0);        // covers only corrected contacts
        QueueVertex(m_pT1, 0, false, k_up);
        Flush();
        EXPECT_EQ(c.bSuppressed ? 0 : 1, m_recorder.m_nCount);
    }
}

// The edge from v1 to v2 covered by T2, which gives its ends in the other order, suppresses T1's contact on it in
// the same list only.
TEST_F(PolygonContactFilter, ACoveredEdgeSuppressesItsReversedTwinInItsOwnListOnly)
{
    KQ::AddCoveredEdge(k_v2, k_v1, 1);
    const Vec3 position(0.5f, 0, 0.5f);
    KQ::AddPolygonEdgeContact(0.0f, 0.1f, k_nAttributeT1, k_v1, k_v2, position, k_up, 1);
    KQ::AddPolygonEdgeContact(0.0f, 0.2f, k_nAttributeT1, k_v1, k_v2, position, k_up, 2);
    KQ::AddPolygonEdgeContact(0.0f, 0.3f, k_nAttributeT1, k_v0, k_v1, position, k_up, 1);
    KQ::AddPolygonEdgeContact(0.0f, 0.4f, k_nAttributeT1, k_v0, k_v1, position, k_up, 3);   // no such list
    Flush();
    ASSERT_EQ(2, m_recorder.m_nCount);
    EXPECT_EQ(0.2f, m_recorder[0].fIntersectingDepth);
    EXPECT_EQ(0.3f, m_recorder[1].fIntersectingDepth);
}

// Vertex contacts go out before edge contacts, each in the order queued; a false result stops nothing, and a flush
// leaves the lists for the next clear.
TEST_F(PolygonContactFilter, AFlushHandsOffVerticesThenEdgesInOrderAndKeepsTheLists)
{
    m_recorder.m_bResult = false;
    KQ::AddPolygonEdgeContact(0.5f, 0.0f, 7, k_v0, k_v1, Vec3(0.5f, 0, 0), Vec3(0, 0, -1), 0);
    KQ::AddPolygonVertexContact(0.25f, 0.0f, m_pT2, 1, false, k_v3, Vec3(1, 0.5f, 1), k_up);
    KQ::AddPolygonVertexContact(0.0f, 0.125f, m_pT1, 2, false, k_v2, k_v2, k_up);
    Flush();
    Flush();
    ASSERT_EQ(6, m_recorder.m_nCount);
    for (int pass = 0; pass < 2; ++pass)
    {
        const KQ::Collision* pContacts = &m_recorder.m_contacts[3 * pass];
        EXPECT_EQ(k_nAttributeT2, pContacts[0].nAttributeB);
        EXPECT_EQ(0.25f, pContacts[0].fTime);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 0.5f, 1), pContacts[0].v3Position, 0.0f));
        EXPECT_EQ(k_nAttributeT1, pContacts[1].nAttributeB);
        EXPECT_EQ(0.125f, pContacts[1].fIntersectingDepth);
        EXPECT_EQ(7u, pContacts[2].nAttributeB);
        EXPECT_EQ(0.5f, pContacts[2].fTime);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), pContacts[2].v3Normal, 0.0f));
    }
}

TEST_F(PolygonContactFilter, AFlushWithNothingQueuedCallsNothingAndAClearEmptiesEveryList)
{
    Flush();
    EXPECT_EQ(0, m_recorder.m_nCount);
    KQ::AddCoveredVertex(k_v0, 0);
    KQ::AddCoveredVertex(k_v0, 1);
    KQ::AddCoveredVertexEdge(k_v0, k_v1);
    for (int list = 0; list < KQ::k_nNumCoveredEdgeLists; ++list)
        KQ::AddCoveredEdge(k_v0, k_v1, list);
    QueueVertex(m_pT1, 0, false, k_up);
    KQ::AddPolygonEdgeContact(0.0f, 0.1f, 0, k_v1, k_v3, k_v1, k_up, 0);
    KQ::ClearPolygonContacts();
    EXPECT_EQ(0, KQ::g_pendingVertexContacts.m_nCount + KQ::g_pendingEdgeContacts.m_nCount +
                     KQ::g_coveredVertices[0].m_nCount + KQ::g_coveredVertices[1].m_nCount +
                     KQ::g_coveredVertexEdges.m_nCount + KQ::g_coveredEdges[0].m_nCount +
                     KQ::g_coveredEdges[1].m_nCount + KQ::g_coveredEdges[2].m_nCount);
    Flush();
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// Each list holds 32: the 33rd contact is never reported, and the 33rd mark no longer suppresses.
TEST_F(PolygonContactFilter, EveryListDropsWhatComesPastItsThirtySecondEntry)
{
    const int limit = KQ::k_nMaxPolygonFilterEntries;
    for (int i = 0; i <= limit; ++i)
    {
        const Vec3 point(0, 0, 0.01f * static_cast<float>(i));
        QueueVertex(m_pT1, 0, false, k_up);
        KQ::AddPolygonEdgeContact(0.0f, 0.1f, 0, point, point + k_v1, point, k_up, 0);
    }
    Flush();
    EXPECT_EQ(2 * limit, m_recorder.m_nCount);

    KQ::ClearPolygonContacts();
    m_recorder.m_nCount = 0;
    KQ::AddCoveredVertex(k_v2, 0);
    for (int i = 1; i < limit; ++i)
        KQ::AddCoveredVertex(Vec3(5, 0, static_cast<float>(i)), 0);
    KQ::AddCoveredVertex(k_v0, 0);                      // the 33rd mark: dropped
    QueueVertex(m_pT1, 2, false, k_up);                 // at v2: covered
    QueueVertex(m_pT1, 0, false, k_up);                 // at v0: reported
    Flush();
    ASSERT_EQ(1, m_recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(k_v0, m_recorder[0].v3Position, 0.0f));
}

// The canonical order keeps (a, b) when b − a is positive along the axis chosen; the rows where two magnitudes
// tie name the axis that wins, and each would come out the other way round on the losing axis.
TEST(PolygonContactFilterEdges, TheCanonicalOrderFollowsTheLargestCoordinateWithItsTies)
{
    const struct
    {
        const char* pName;
        Vec3 v3B;
        bool bKept;
    } cases[] = {
        { "x largest, positive", Vec3(2, 1, -1), true },
        { "x largest, negative", Vec3(-2, 1, 1), false },
        { "y largest, negative", Vec3(0.5f, -2, 1), false },
        { "z largest, positive", Vec3(-0.5f, 0.2f, 3), true },
        { "x ties y: y", Vec3(1, -1, 0), false },
        { "x ties z: z", Vec3(1, 0, -1), false },
        { "y ties z: z", Vec3(0, 1, -1), false },
        { "all tie: z", Vec3(1, 1, -1), false },
        { "all tie, z positive", Vec3(-1, -1, 1), true },
    };
    const Vec3 a(0.25f, 0.5f, 0.75f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const Vec3 b = a + c.v3B;
        const Vec3& expectedFirst = c.bKept ? a : b;
        const Vec3& expectedSecond = c.bKept ? b : a;
        KQ::ClearPolygonContacts();
        for (int walk = 0; walk < 2; ++walk)
        {
            const Vec3& from = walk == 0 ? a : b;
            const Vec3& to = walk == 0 ? b : a;
            KQ::AddCoveredEdge(from, to, 2);
            KQ::AddPolygonEdgeContact(0.0f, 0.0f, 0, from, to, Vec3(), Vec3(), 2);
        }
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(KQTest::Vec3Near(expectedFirst, KQ::g_coveredEdges[2].m_entries[i].v3EdgeA, 0.0f));
            EXPECT_TRUE(KQTest::Vec3Near(expectedSecond, KQ::g_coveredEdges[2].m_entries[i].v3EdgeB, 0.0f));
            EXPECT_TRUE(KQTest::Vec3Near(expectedFirst, KQ::g_pendingEdgeContacts.m_entries[i].v3EdgeA, 0.0f));
            EXPECT_TRUE(KQTest::Vec3Near(expectedSecond, KQ::g_pendingEdgeContacts.m_entries[i].v3EdgeB, 0.0f));
        }
    }
    KQ::ClearPolygonContacts();
}
} // namespace
