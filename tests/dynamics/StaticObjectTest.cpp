// Static objects: the proxy's making and giving back (twice, refused blocks, no shape, while marked in a world),
// placing, the stop-or-move decision of SetNextFrame on exact frames, and the line test in world space.
#include "kq/dynamics/StaticObject.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/DynamicObject.h"
#include "collision/ShapeChecks.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <cmath>
#include <limits>

namespace
{
using KQ::DynamicObject;
using KQ::MFrame;
using KQ::StaticObject;
using KQ::Vec3;

constexpr unsigned int k_nMovementDisabled = DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
constexpr unsigned int k_nFindVelocity = DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME;

// A frame turned about x and lifted, so that the floor below is tilted and off the origin.
MFrame PlacedFrame()
{
    KQ::Mat33 rotation;
    rotation.Initialise(KQ::GetNormalised(Vec3(1.0f, 0.0f, 0.5f)), 0.3f);
    return MFrame(rotation, Vec3(0.5f, 2.0f, -1.0f));
}

// A 2 by 2 floor in the plane y = 0 facing up, centred on the origin, on a static object of its own.
class StaticObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        ASSERT_NE(nullptr, m_pMesh);
        m_pMesh->Initialise(4, 1, 4);
        m_pMesh->AddVertex(Vec3(-1.0f, 0.0f, -1.0f));
        m_pMesh->AddVertex(Vec3(1.0f, 0.0f, -1.0f));
        m_pMesh->AddVertex(Vec3(1.0f, 0.0f, 1.0f));
        m_pMesh->AddVertex(Vec3(-1.0f, 0.0f, 1.0f));
        const int corners[4] = { 0, 1, 2, 3 };
        ASSERT_GT(m_pMesh->AddPolygon(4, corners, 7u), 0.0f);
        m_pMesh->FinishedAddingGeometry();
        m_pStatic = StaticObject::CreateNew();
        ASSERT_NE(nullptr, m_pStatic);
    }
    void TearDown() override
    {
        if (m_pStatic)
            m_pStatic->Release();
        if (m_pMesh)
            m_pMesh->Release();
    }

    DynamicObject& Proxy() { return *m_pStatic->m_pDynamicObject; }

    KQ::CollisionObjectAABBMesh* m_pMesh = nullptr;
    StaticObject* m_pStatic = nullptr;
};

TEST_F(StaticObjectTest, InitialiseBuildsAFixedProxyHoldingTheShape)
{
    EXPECT_EQ(1, m_pStatic->m_nRefCount);
    EXPECT_EQ(0, m_pStatic->m_bInWorld);
    EXPECT_EQ(nullptr, m_pStatic->m_pDynamicObject);
    m_pStatic->Initialise(m_pMesh);
    ASSERT_NE(nullptr, m_pStatic->m_pDynamicObject);
    EXPECT_EQ(1, Proxy().m_nRefCount);
    EXPECT_EQ(m_pMesh, Proxy().m_pCollisionObject);
    EXPECT_EQ(2, m_pMesh->m_nRefCount);
    EXPECT_EQ(1.0e9f, Proxy().m_fMass);
    EXPECT_EQ(1.0e-9f, Proxy().m_fInverseMass);
    EXPECT_EQ(1.0e6f, Proxy().m_fRadius);
    EXPECT_NE(0u, Proxy().m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS);
    EXPECT_NE(0u, Proxy().m_nFlags & k_nMovementDisabled);
    m_pStatic->Finalise();
    EXPECT_EQ(nullptr, m_pStatic->m_pDynamicObject);
    EXPECT_EQ(1, m_pMesh->m_nRefCount);
}

// The first proxy is given back (its reference on the mesh with it); the leak check sees nothing kept.
TEST_F(StaticObjectTest, InitialiseTwiceGivesTheFirstProxyBack)
{
    m_pStatic->Initialise(m_pMesh);
    m_pStatic->SetFrame(PlacedFrame());
    m_pStatic->Initialise(m_pMesh);
    ASSERT_NE(nullptr, m_pStatic->m_pDynamicObject);
    EXPECT_EQ(2, m_pMesh->m_nRefCount);
    EXPECT_TRUE(KQTest::FrameNear(MFrame(KQ::k_m33Identity, Vec3()), Proxy().m_frame, 0.0f));
}

// Without a shape, or without the blocks, there is no proxy: the object places nothing and every line misses.
TEST_F(StaticObjectTest, WithoutAProxyNothingMovesAndEveryLineMisses)
{
    m_pStatic->Initialise(m_pMesh);
    m_pStatic->Initialise(nullptr);
    EXPECT_EQ(nullptr, m_pStatic->m_pDynamicObject);
    EXPECT_EQ(1, m_pMesh->m_nRefCount);
    {
        KQTest::RefusedBlocks refused(0);
        m_pStatic->Initialise(m_pMesh);
    }
    EXPECT_EQ(nullptr, m_pStatic->m_pDynamicObject);
    EXPECT_EQ(1, m_pMesh->m_nRefCount);

    m_pStatic->SetFrame(PlacedFrame());
    m_pStatic->SetNextFrame(PlacedFrame());
    const KQ::Collision preset = KQTest::PresetMiss(10.0f);
    KQ::Collision record = preset;
    EXPECT_FALSE(m_pStatic->TestLineForCollision(Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 10.0f, record));
    EXPECT_TRUE(KQTest::SameCollision(preset, record));
}

// While a world holds the object its proxy is filed there: neither call may give it back. The destructor still
// does, for a world that lets go of the object last.
TEST_F(StaticObjectTest, InitialiseAndFinaliseAreRefusedWhileInAWorld)
{
    m_pStatic->Initialise(m_pMesh);
    DynamicObject* pProxy = m_pStatic->m_pDynamicObject;
    m_pStatic->m_bInWorld = 1;
    m_pStatic->Finalise();
    EXPECT_EQ(pProxy, m_pStatic->m_pDynamicObject);
    m_pStatic->Initialise(m_pMesh);
    m_pStatic->Initialise(nullptr);
    EXPECT_EQ(pProxy, m_pStatic->m_pDynamicObject);
    EXPECT_EQ(2, m_pMesh->m_nRefCount);
    m_pStatic->Release();
    m_pStatic = nullptr;
    EXPECT_EQ(1, m_pMesh->m_nRefCount);
}

TEST_F(StaticObjectTest, SetFramePlacesTheProxy)
{
    m_pStatic->Initialise(m_pMesh);
    m_pStatic->SetFrame(PlacedFrame());
    EXPECT_TRUE(KQTest::FrameNear(PlacedFrame(), Proxy().m_frame, 0.0f));
    EXPECT_TRUE(KQTest::FrameNear(PlacedFrame(), Proxy().m_nextFrame, 0.0f));
}

// Every one of the twelve floats nudged by one ulp is a move; the same frame, or one whose zeros are negative zeros,
// is a stop. Outside a world the proxy gets no moving-list node, so the frame itself is not taken.
TEST_F(StaticObjectTest, SetNextFrameTellsAMoveFromAStopByExactFrames)
{
    m_pStatic->Initialise(m_pMesh);
    m_pStatic->SetFrame(PlacedFrame());
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(::testing::Message() << "float " << i);
        MFrame moved = PlacedFrame();
        float& f = i < 9 ? moved.m_m33Rotation[i / 3][i % 3] : moved.m_v3Translation[i - 9];
        f = std::nextafter(f, 10.0f);
        const int before = KQTest::GetAllocCount();
        m_pStatic->SetNextFrame(moved);
        EXPECT_EQ(before, KQTest::GetAllocCount());
        EXPECT_EQ(0u, Proxy().m_nFlags & k_nMovementDisabled);
        EXPECT_EQ(0u, Proxy().m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE);
        EXPECT_NE(0u, Proxy().m_nFlags & k_nFindVelocity);
        EXPECT_TRUE(KQTest::FrameNear(PlacedFrame(), Proxy().m_nextFrame, 0.0f));

        Proxy().m_v3LinearVelocity = Vec3(1.0f, 2.0f, 3.0f);
        m_pStatic->SetNextFrame(PlacedFrame());
        EXPECT_NE(0u, Proxy().m_nFlags & k_nMovementDisabled);
        EXPECT_NE(0u, Proxy().m_nFlags & k_nFindVelocity);         // stays once given
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(), Proxy().m_v3LinearVelocity, 0.0f));
    }
    m_pStatic->SetFrame(MFrame(KQ::k_m33Identity, Vec3()));
    MFrame negativeZeros(KQ::Mat33(Vec3(1, -0.0f, -0.0f), Vec3(-0.0f, 1, -0.0f), Vec3(-0.0f, -0.0f, 1)),
                         Vec3(-0.0f, -0.0f, -0.0f));
    m_pStatic->SetNextFrame(negativeZeros);
    EXPECT_NE(0u, Proxy().m_nFlags & k_nMovementDisabled);
}

TEST_F(StaticObjectTest, ANonFiniteNextFrameChangesNothing)
{
    m_pStatic->Initialise(m_pMesh);
    const unsigned int flags = Proxy().m_nFlags;
    MFrame bad = PlacedFrame();
    bad.m_m33Rotation[1][2] = std::numeric_limits<float>::quiet_NaN();
    m_pStatic->SetNextFrame(bad);
    bad = PlacedFrame();
    bad.m_v3Translation.x = std::numeric_limits<float>::infinity();
    m_pStatic->SetNextFrame(bad);
    EXPECT_EQ(flags, Proxy().m_nFlags);
    EXPECT_TRUE(KQTest::FrameNear(MFrame(KQ::k_m33Identity, Vec3()), Proxy().m_nextFrame, 0.0f));
}

// A proxy that holds a moving-list node takes the frame, and the centre of mass that goes with it.
TEST_F(StaticObjectTest, AMovingProxyTakesTheNextFrameAndItsCentreOfMass)
{
    m_pStatic->Initialise(m_pMesh);
    Proxy().SetCenterOffset(Vec3(0.0f, 0.5f, 0.0f));
    DynamicObject::MovingListNode node{};
    Proxy().m_pMovingListNode = &node;
    m_pStatic->SetNextFrame(PlacedFrame());
    EXPECT_TRUE(KQTest::FrameNear(PlacedFrame(), Proxy().m_nextFrame, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.0f, 0.5f, 0.0f) * PlacedFrame(), Proxy().m_v3NextCenterOfMass, 0.0f));
    EXPECT_TRUE(KQTest::FrameNear(MFrame(KQ::k_m33Identity, Vec3()), Proxy().m_frame, 0.0f));
    Proxy().m_pMovingListNode = nullptr;
}

// A line down the placed floor's normal onto its centre hits at the frame's translation, in world space, with the
// proxy as object A; one beside the floor misses.
TEST_F(StaticObjectTest, ALineHitsThePlacedMeshInWorldSpace)
{
    m_pStatic->Initialise(m_pMesh);
    m_pStatic->SetFrame(PlacedFrame());
    const MFrame frame = PlacedFrame();
    const Vec3 up = Vec3(0.0f, 1.0f, 0.0f) * frame.m_m33Rotation;
    const Vec3 centre = frame.m_v3Translation;
    KQ::Collision hit = KQTest::PresetMiss(10.0f);
    ASSERT_TRUE(m_pStatic->TestLineForCollision(centre + up * 3.0f, -up, 10.0f, hit));
    EXPECT_EQ(m_pStatic->m_pDynamicObject, hit.pObjectA);
    EXPECT_EQ(nullptr, hit.pObjectB);
    EXPECT_TRUE(KQTest::Vec3Near(centre, hit.v3Position, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(up, hit.v3Normal, 1.0e-6f));
    EXPECT_NEAR(3.0f, hit.fIntersectingDepth, 1.0e-5f);
    EXPECT_EQ(7u, hit.nAttributeB);

    const Vec3 beside = Vec3(3.0f, 0.0f, 0.0f) * frame.m_m33Rotation;
    KQ::Collision miss = KQTest::PresetMiss(10.0f);
    EXPECT_FALSE(m_pStatic->TestLineForCollision(centre + beside + up * 3.0f, -up, 10.0f, miss));
}
} // namespace
