// The dispatch forms that read the world: through a real world's globals a probe line meets a mesh floor in both
// orders, exactly as the explicit-state forms do with the world's cache; a globals record without a world, or a
// world without a cache, gives no mesh contacts.
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/NarrowPhase.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"
#include "collision/ContactRecorder.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;

// A floor from −10 to 10 in x and z at y = 0 facing up, a probe line from (0, 1, 0) to (0, −1, 0) through it, and
// a sphere of radius 0.5 on the line, in a world made for the test.
class ThroughTheWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KQ::Physics::CreateInstance();
        ASSERT_NE(nullptr, KQ::Physics::s_pPhysics);
        m_pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        ASSERT_NE(nullptr, m_pMesh);
        m_pMesh->Initialise(4, 1, 4);
        m_pMesh->AddVertex(Vec3(-10, 0, -10));
        m_pMesh->AddVertex(Vec3(10, 0, -10));
        m_pMesh->AddVertex(Vec3(10, 0, 10));
        m_pMesh->AddVertex(Vec3(-10, 0, 10));
        const int indices[4] = { 0, 1, 2, 3 };
        ASSERT_GT(m_pMesh->AddPolygon(4, indices, 3), 0.0f);
        m_pMesh->FinishedAddingGeometry();
        const Vec3 points[2] = { Vec3(0, 1, 0), Vec3(0, -1, 0) };
        KQTest::InitialiseAsLineList(m_lines, points, 1);
        m_sphere.InitialiseAsASphere(Vec3(), 0.5f);
    }
    void TearDown() override
    {
        if (m_pMesh)
            m_pMesh->Release();
        KQ::Physics::DestroyInstance();
    }

    KQ::Globals& WorldGlobals() { return *KQ::Physics::s_pPhysics->m_pGlobals; }

    KQ::CollisionObjectAABBMesh* m_pMesh = nullptr;
    KQ::CollisionObjectCombo m_lines;
    KQ::CollisionObjectCombo m_sphere;
    ContactRecorder m_recorder;
};

TEST_F(ThroughTheWorld, TheWorldsCacheLendsTheMeshItsPolygonsInBothOrders)
{
    const KQ::MFrame still = KQTest::Translation(Vec3());
    KQ::CollisionObject& lines = m_lines;
    KQ::CollisionObject& mesh = *m_pMesh;
    KQ::TestMovementForCollision(WorldGlobals(), lines, still, still, mesh, nullptr, ContactRecorder::CallBack,
                                 &m_recorder);
    ASSERT_EQ(1, m_recorder.m_nCount);
    EXPECT_EQ(m_pMesh, m_recorder[0].pCollisionObjectB);
    EXPECT_NEAR(0.5f, m_recorder[0].fIntersectingDepth, 1.0e-5f);
    EXPECT_EQ(0, KQ::Physics::s_pPhysics->m_pCachedPolyData->acPolygonBuffer.GetCount());
    EXPECT_EQ(m_pMesh, KQ::Physics::s_pPhysics->m_pCachedPolyData->pSourceMesh);
    // The mesh first: the contact comes back in the compound's space, the mesh as shape A.
    KQ::TestMovementForCollision(WorldGlobals(), mesh, still, still, lines, nullptr, ContactRecorder::CallBack,
                                 &m_recorder);
    ASSERT_EQ(2, m_recorder.m_nCount);
    EXPECT_EQ(m_pMesh, m_recorder[1].pCollisionObjectA);
    // The polygon form itself, and the explicit-state form it stands for, on the world's cache.
    KQ::TestMovementForCollision(WorldGlobals(), m_lines, still, still, *m_pMesh, ContactRecorder::CallBack,
                                 &m_recorder, nullptr, false);
    KQ::TestMovementForCollisionScaled(KQ::Physics::s_pPhysics->m_pCachedPolyData, KQ::g_fSolverScale, m_lines, still,
                                       still, *m_pMesh, ContactRecorder::CallBack, &m_recorder, nullptr, false);
    ASSERT_EQ(4, m_recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(m_recorder[2].v3Position, m_recorder[3].v3Position, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(m_recorder[0].v3Position, m_recorder[2].v3Position, 0.0f));
}

TEST_F(ThroughTheWorld, WithoutAWorldOrItsCacheAMeshMeetsNothing)
{
    const KQ::MFrame still = KQTest::Translation(Vec3());
    KQ::Globals orphan;                 // a record naming no world
    KQ::TestMovementForCollision(orphan, m_lines, still, still, *m_pMesh, ContactRecorder::CallBack, &m_recorder,
                                 nullptr, false);
    KQ::CollisionObject& lines = m_lines;
    KQ::TestMovementForCollision(orphan, lines, still, still, *m_pMesh, nullptr, ContactRecorder::CallBack,
                                 &m_recorder);
    KQ::CollisionObjectCachedPolyData* pCache = KQ::Physics::s_pPhysics->m_pCachedPolyData;
    KQ::Physics::s_pPhysics->m_pCachedPolyData = nullptr;
    KQ::TestMovementForCollision(WorldGlobals(), lines, still, still, *m_pMesh, nullptr, ContactRecorder::CallBack,
                                 &m_recorder);
    KQ::Physics::s_pPhysics->m_pCachedPolyData = pCache;
    EXPECT_EQ(0, m_recorder.m_nCount);
    // Compound against compound needs no cache: the sphere on the line is met through the record without a world.
    KQ::CollisionObject& sphere = m_sphere;
    KQ::TestMovementForCollision(orphan, sphere, still, still, lines, nullptr, ContactRecorder::CallBack,
                                 &m_recorder);
    EXPECT_GT(m_recorder.m_nCount, 0);
}
} // namespace
