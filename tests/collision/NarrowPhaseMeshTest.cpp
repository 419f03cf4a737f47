// Compound against polygon mesh through the explicit cache: probe lines against a real mesh in both orders, the
// query box over the step, the cache emptied after every call, no block taken, and the caches that hold nothing.
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/NarrowPhase.h"
#include "collision/ContactRecorder.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;
constexpr unsigned int k_nFloorAttribute = 7;

// A floor from −10 to 10 in x and z at y = 0, facing up, and a compound of two probe lines: the first far above the
// floor whatever the frame, the second from (1, 0, 0) to (−1, 0, 0), which the quarter turn stands upright,
// running down.
class LinesOverAFloor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        m_pCache = KQ::CollisionObjectCachedPolyData::CreateNew();
        ASSERT_NE(nullptr, m_pMesh);
        ASSERT_NE(nullptr, m_pCache);
        m_pCache->Initialise();
        m_pMesh->Initialise(4, 1, 4);
        AddQuad(0.0f, k_nFloorAttribute);
        m_pMesh->FinishedAddingGeometry();
        const Vec3 points[4] = { Vec3(0, 0, 5), Vec3(0, 0, 6), Vec3(1, 0, 0), Vec3(-1, 0, 0) };
        KQTest::InitialiseAsLineList(m_lines, points, 2);
    }

    void TearDown() override
    {
        m_pMesh->Release();
        m_pCache->Release();
    }

    // A square from −10 to 10 in x and z at the height, clockwise seen from above, so facing up.
    void AddQuad(float height, unsigned int attribute)
    {
        const int first = m_pMesh->pData->av3Vertices.GetCount();
        m_pMesh->AddVertex(Vec3(-10, height, -10));
        m_pMesh->AddVertex(Vec3(10, height, -10));
        m_pMesh->AddVertex(Vec3(10, height, 10));
        m_pMesh->AddVertex(Vec3(-10, height, 10));
        const int indices[4] = { first, first + 1, first + 2, first + 3 };
        ASSERT_GT(m_pMesh->AddPolygon(4, indices, attribute), 0.0f);
    }

    // The compound first, placed in the mesh's space by the frames.
    void CompoundFirst(const KQ::MFrame& start, const KQ::MFrame& end, float scale = 1.0f)
    {
        KQ::TestMovementForCollisionScaled(m_pCache, scale, m_lines, start, end, *m_pMesh, nullptr,
                                           ContactRecorder::CallBack, &m_recorder);
    }

    // The mesh first, placed in the compound's space by the frames.
    void MeshFirst(const KQ::MFrame& start, const KQ::MFrame& end)
    {
        KQ::TestMovementForCollisionScaled(m_pCache, 1.0f, *m_pMesh, start, end, m_lines, nullptr,
                                           ContactRecorder::CallBack, &m_recorder);
    }

    KQ::CollisionObjectLineList* LineList() { return m_lines.pLineList; }

    KQ::CollisionObjectAABBMesh* m_pMesh = nullptr;
    KQ::CollisionObjectCachedPolyData* m_pCache = nullptr;
    KQ::CollisionObjectCombo m_lines;
    ContactRecorder m_recorder;
};

// Places the second line from (2, 1.5, 3) to (2, −0.5, 3) in the mesh's space: it crosses the floor at 0.75.
const KQ::MFrame k_overTheFloor = KQTest::QuarterTurnZ(Vec3(2, 0.5f, 3));

TEST_F(LinesOverAFloor, CompoundFirstHitsInTheMeshsSpaceWithTheMeshNamed)
{
    CompoundFirst(k_overTheFloor, k_overTheFloor);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const KQ::Collision& contact = m_recorder[0];
    EXPECT_EQ(KQ::COLLISION_TYPE_LINE, contact.nFlags);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2, 0, 3), contact.v3Position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), contact.v3Normal, k_fTolerance));
    EXPECT_NEAR(0.75f, contact.fIntersectingDepth, k_fTolerance);
    EXPECT_EQ(0.0f, contact.fTime);
    EXPECT_EQ(LineList(), contact.pCollisionObjectA);
    EXPECT_EQ(m_pMesh, contact.pCollisionObjectB);
    EXPECT_EQ(1u, contact.nAttributeA);
    EXPECT_EQ(k_nFloorAttribute, contact.nAttributeB);
    EXPECT_EQ(0, m_pCache->acPolygonBuffer.GetCount());
    EXPECT_EQ(m_pMesh, m_pCache->pSourceMesh);
}

TEST_F(LinesOverAFloor, MeshFirstHitsInTheCompoundsSpaceWithTheAttributesBack)
{
    MeshFirst(k_overTheFloor.GetInverse(), k_overTheFloor.GetInverse());
    ASSERT_EQ(1, m_recorder.m_nCount);
    const KQ::Collision& contact = m_recorder[0];
    EXPECT_EQ(KQ::COLLISION_TYPE_LINE, contact.nFlags);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2, 0, 3), contact.v3Position * k_overTheFloor, k_fTolerance));
    // From object A, now the mesh, towards the line list: up, once carried into the mesh's space.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 1, 0), contact.v3Normal * k_overTheFloor.m_m33Rotation, k_fTolerance));
    EXPECT_NEAR(0.75f, contact.fIntersectingDepth, k_fTolerance);
    EXPECT_EQ(m_pMesh, contact.pCollisionObjectA);                 // the mesh, never the cache
    EXPECT_EQ(LineList(), contact.pCollisionObjectB);
    EXPECT_EQ(k_nFloorAttribute, contact.nAttributeA);
    EXPECT_EQ(1u, contact.nAttributeB);
    EXPECT_EQ(0, m_pCache->acPolygonBuffer.GetCount());
}

TEST_F(LinesOverAFloor, ACompoundFarFromTheFloorCachesNothing)
{
    const KQ::MFrame farAbove = KQTest::QuarterTurnZ(Vec3(2, 100, 3));
    CompoundFirst(farAbove, farAbove);
    MeshFirst(farAbove.GetInverse(), farAbove.GetInverse());
    EXPECT_EQ(0, m_recorder.m_nCount);
    EXPECT_EQ(0, m_pCache->acPolygonBuffer.GetCount());
    EXPECT_EQ(nullptr, m_pCache->pSourceMesh);                     // returned before naming the mesh
}

// Lines are tested at the start pose only, but the query box covers the whole step when the pair moves.
TEST_F(LinesOverAFloor, AMovingCompoundQueriesItsBoxOverTheStep)
{
    const KQ::MFrame farAbove = KQTest::QuarterTurnZ(Vec3(2, 100, 3));
    CompoundFirst(farAbove, k_overTheFloor, 10000.0f);            // 97.5 is no move at this scale
    EXPECT_EQ(nullptr, m_pCache->pSourceMesh);
    CompoundFirst(farAbove, k_overTheFloor);
    EXPECT_EQ(m_pMesh, m_pCache->pSourceMesh);
    EXPECT_EQ(0, m_recorder.m_nCount);
    EXPECT_EQ(0, m_pCache->acPolygonBuffer.GetCount());
}

TEST_F(LinesOverAFloor, NoCallTakesABlock)
{
    const KQ::MFrame farAbove = KQTest::QuarterTurnZ(Vec3(2, 100, 3));
    const int before = KQTest::GetAllocCount();
    CompoundFirst(k_overTheFloor, k_overTheFloor);
    MeshFirst(k_overTheFloor.GetInverse(), k_overTheFloor.GetInverse());
    CompoundFirst(farAbove, k_overTheFloor);
    EXPECT_EQ(before, KQTest::GetAllocCount());
    EXPECT_EQ(2, m_recorder.m_nCount);
}

TEST_F(LinesOverAFloor, WithoutACacheOrItsBufferTheCompoundMeetsNothing)
{
    KQ::TestMovementForCollisionScaled(nullptr, 1.0f, m_lines, k_overTheFloor, k_overTheFloor, *m_pMesh, nullptr,
                                       ContactRecorder::CallBack, &m_recorder);
    KQ::TestMovementForCollisionScaled(nullptr, 1.0f, *m_pMesh, k_overTheFloor.GetInverse(),
                                       k_overTheFloor.GetInverse(), m_lines, nullptr, ContactRecorder::CallBack,
                                       &m_recorder);
    KQ::CollisionObjectCachedPolyData bufferless;
    {
        KQTest::RefusedBlocks refused(0);
        bufferless.Initialise();
    }
    KQ::TestMovementForCollisionScaled(&bufferless, 1.0f, m_lines, k_overTheFloor, k_overTheFloor, *m_pMesh,
                                       nullptr, ContactRecorder::CallBack, &m_recorder);
    EXPECT_EQ(0, m_recorder.m_nCount);
    EXPECT_EQ(nullptr, bufferless.pSourceMesh);
}

TEST_F(LinesOverAFloor, TwoMeshesOrAMeshAndABareShapeNeverMeet)
{
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(), 5.0f);
    const KQ::MFrame still = KQTest::Translation(Vec3());
    KQ::TestMovementForCollisionScaled(m_pCache, 1.0f, *m_pMesh, still, still, *m_pMesh, nullptr,
                                       ContactRecorder::CallBack, &m_recorder);
    KQ::TestMovementForCollisionScaled(m_pCache, 1.0f, *m_pMesh, still, still, sphere, nullptr,
                                       ContactRecorder::CallBack, &m_recorder);
    KQ::TestMovementForCollisionScaled(m_pCache, 1.0f, sphere, still, still, *m_pMesh, nullptr,
                                       ContactRecorder::CallBack, &m_recorder);
    EXPECT_EQ(0, m_recorder.m_nCount);
    EXPECT_EQ(nullptr, m_pCache->pSourceMesh);
}

// A wheel line from (0, 1, 0) to (0, −1, 0) over a triangle in the plane y = 0.
class WheelOverATriangle : public LinesOverAFloor
{
protected:
    void SetUp() override
    {
        LinesOverAFloor::SetUp();
        m_pMesh->Initialise(3, 1, 3);
        m_pMesh->AddVertex(Vec3(-1, 0, -1));
        m_pMesh->AddVertex(Vec3(3, 0, -1));
        m_pMesh->AddVertex(Vec3(-1, 0, 3));
        const int indices[3] = { 0, 1, 2 };
        ASSERT_GT(m_pMesh->AddPolygon(3, indices, 0x123), 0.0f);
        m_pMesh->FinishedAddingGeometry();
    }

    void RunLine(const Vec3& start, const Vec3& end)
    {
        const Vec3 points[2] = { start, end };
        LineList()->Initialise(points, 1);
        m_lines.UpdateBoundingBox();
        const KQ::MFrame identity = KQTest::Translation(Vec3());
        CompoundFirst(identity, identity);
    }
};

TEST_F(WheelOverATriangle, HitsHalfwayWithTheTrianglesAttribute)
{
    RunLine(Vec3(0, 1, 0), Vec3(0, -1, 0));
    ASSERT_EQ(1, m_recorder.m_nCount);
    const KQ::Collision& contact = m_recorder[0];
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 0), contact.v3Position, k_fTolerance));
    EXPECT_NEAR(0.5f, contact.fIntersectingDepth, k_fTolerance);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), contact.v3Normal, k_fTolerance));
    EXPECT_EQ(0u, contact.nAttributeA);
    EXPECT_EQ(0x123u, contact.nAttributeB);
}

TEST_F(WheelOverATriangle, OnlyACrossingFromTheFrontInsideTheEdgesCounts)
{
    RunLine(Vec3(0, 1, 0), Vec3(0, 0, 0));              // ends in the plane
    RunLine(Vec3(0, 0, 0), Vec3(0, -1, 0));             // starts in the plane
    RunLine(Vec3(0, -1, 0), Vec3(0, 1, 0));             // from behind
    RunLine(Vec3(2, 1, 2), Vec3(2, -1, 2));             // beside the hypotenuse
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// The polygon test does not stop at a false result: both triangles of a stack report.
TEST_F(WheelOverATriangle, AFalseResultDoesNotStopThePolygons)
{
    m_pMesh->AddVertex(Vec3(-1, -0.5f, -1));
    m_pMesh->AddVertex(Vec3(3, -0.5f, -1));
    m_pMesh->AddVertex(Vec3(-1, -0.5f, 3));
    const int indices[3] = { 3, 4, 5 };
    ASSERT_GT(m_pMesh->AddPolygon(3, indices, 0x456), 0.0f);
    m_pMesh->FinishedAddingGeometry();
    m_recorder.m_bResult = false;
    RunLine(Vec3(0, 1, 0), Vec3(0, -1, 0));
    ASSERT_EQ(2, m_recorder.m_nCount);
    EXPECT_NE(m_recorder[0].nAttributeB, m_recorder[1].nAttributeB);
}
} // namespace
