// The flat ground: a square at height 0 around the origin, sized by its argument or by the world box, found by rays
// from above; the references it leaves; gAABB written only when the world box is read; and a refused block at
// every allocation it makes, which leaves no ground, nothing added and nothing kept.
#include "dynamics/TestWorld.h"
#include "flat/FlatShapeChecks.h"
#include "flat/FlatWorldChecks.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/StaticObject.h"
#include "support/RefusedBlocks.h"
#include <math.h>

namespace
{
using FlatTest::FlatWorldTest;
using FlatTest::Registers;
using KQ::AABB;
using KQ::StaticObject;
using KQ::Vec3;

typedef KQTest::Held<StaticObject> HeldGround;

// A ray straight down from (x, 10, z): true when it hits the ground at height 0 facing up.
bool HitsTheGroundAt(float x, float z)
{
    const unsigned flags = PhysicsTestRayForCollision(x, 10.0f, z, 0.0f, -1.0f, 0.0f, 20.0f, 0x2);
    if (!(flags & KQ::COLLISION_FLAG_OCCURRED))
        return false;
    float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
    CollisionGetPosition(&px, &py, &pz);
    CollisionGetNormal(&nx, &ny, &nz);
    return fabsf(px - x) < 1e-3f && fabsf(py) < 1e-4f && fabsf(pz - z) < 1e-3f && nx == 0.0f && ny == 1.0f &&
           nz == 0.0f;
}

int CountStaticObjects(const KQ::Physics& world)
{
    int count = 0;
    for (const KQ::Physics::StaticObjectNode* pNode = world.m_staticObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
        ++count;
    return count;
}

const KQ::CollisionObjectAABBMesh* MeshOf(const StaticObject& ground)
{
    return static_cast<const KQ::CollisionObjectAABBMesh*>(ground.m_pDynamicObject->m_pCollisionObject);
}
} // namespace

// On the default world box (centre 0, half extent 1000) a negative side gives a 2000 by 2000 square.
TEST_F(FlatWorldTest, TheGroundSpansTheWorldBoxAndIsFoundFromAbove)
{
    HeldGround ground(PhysicsAddStaticGround(-1.0f));
    ASSERT_TRUE(ground);
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(ground.Get()));
    for (float x : { -999.0f, 999.0f })
    {
        for (float z : { -999.0f, 999.0f })
        {
            SCOPED_TRACE(testing::Message() << x << ", " << z);
            EXPECT_TRUE(HitsTheGroundAt(x, z));
            EXPECT_EQ(ground->m_pDynamicObject, CollisionGetObjectA());
            EXPECT_EQ(0, CollisionGetAttributeB());
        }
    }
    EXPECT_FALSE(HitsTheGroundAt(1001.0f, 0.0f));
    EXPECT_FALSE(HitsTheGroundAt(0.0f, -1001.0f));

    // The mesh: the four corners in order, one polygon of attribute 0 facing up.
    const KQ::CollisionObjectAABBMesh* pMesh = MeshOf(*ground);
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_AABB_MESH, pMesh->nCollisionObjectType);
    ASSERT_EQ(4, pMesh->pData->av3Vertices.GetCount());
    const Vec3 corners[4] = { Vec3(1000, 0, 1000), Vec3(-1000, 0, 1000), Vec3(-1000, 0, -1000), Vec3(1000, 0, -1000) };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(FlatTest::SameBits(corners[i], pMesh->pData->av3Vertices[i]));
    ASSERT_EQ(1, pMesh->pData->nNumPolygons);
    EXPECT_EQ(0u, KQ::CollisionObjectAABBMesh::Polygon::GetAttribute(pMesh->pData->anPolygonData.GetData()));
}

// Only the half extents along x and z count, the larger of them; the world's centre and its y extent do not.
TEST_F(FlatWorldTest, TheGroundStaysAroundTheOriginWhateverTheWorldBoxCentre)
{
    struct BoxCase { const char* pName; AABB box; float fInside; float fOutside; };
    const BoxCase cases[] =
    {
        { "centred at (500, 0, 0)", AABB(Vec3(500, 0, 0), Vec3(1000, 1000, 1000)), 999.0f, 1001.0f },
        { "z the larger", AABB(Vec3(0, 300, 0), Vec3(10, 5000, 40)), 39.0f, 41.0f },
        { "x the larger", AABB(Vec3(0, 0, -70), Vec3(60, 1, 20)), 59.0f, 61.0f },
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        PhysicsAABBSetWorldDimensions(&c.box);
        HeldGround ground(PhysicsAddStaticGround(-5.0f));
        ASSERT_TRUE(ground);
        EXPECT_TRUE(HitsTheGroundAt(-c.fInside, -c.fInside));
        EXPECT_TRUE(HitsTheGroundAt(c.fInside, c.fInside));
        EXPECT_FALSE(HitsTheGroundAt(-c.fOutside, 0.0f));
        PhysicsRemoveStaticObject(ground.Get());
    }
}

// A given side is used as it is, and the world box is not read: gAABB keeps its value. A negative side copies the
// world box into gAABB first.
TEST_F(FlatWorldTest, OnlyANegativeSideReadsTheWorldBoxThroughGAABB)
{
    const Registers before = Registers::Mark();
    HeldGround given(PhysicsAddStaticGround(5.0f));
    ASSERT_TRUE(given);
    EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
    EXPECT_TRUE(HitsTheGroundAt(4.9f, -4.9f));
    EXPECT_FALSE(HitsTheGroundAt(5.1f, 0.0f));

    Registers expected = Registers::Mark();
    HeldGround sized(PhysicsAddStaticGround(-0.5f));
    ASSERT_TRUE(sized);
    expected.aabb = pPhysics->GetWorldDimensions();
    EXPECT_TRUE(FlatTest::SameRegisters(expected, Registers::Now()));
}

// A side of 0 or NaN makes a square without area: the ground is built and added all the same, and finds nothing.
TEST_F(FlatWorldTest, AGroundWithoutAreaIsAddedAndFindsNothing)
{
    for (float side : { 0.0f, NAN })
    {
        SCOPED_TRACE(side);
        HeldGround ground(PhysicsAddStaticGround(side));
        ASSERT_TRUE(ground);
        EXPECT_EQ(1, PhysicsObjectAddedToPhysics(ground.Get()));
        EXPECT_FALSE(HitsTheGroundAt(0.0f, 0.0f));
        PhysicsRemoveStaticObject(ground.Get());
    }
}

// The host holds the reference the ground was created with and the world one more; the mesh is held by the proxy
// alone, and the register that held it while it was built is null again.
TEST_F(FlatWorldTest, TheGroundLeavesTheHostOneReferenceAndTheMeshToTheProxy)
{
    StaticObject* pGround = PhysicsAddStaticGround(10.0f);
    ASSERT_NE(nullptr, pGround);
    EXPECT_EQ(nullptr, pCollisionObjectAABBMesh);
    EXPECT_EQ(2, pGround->m_nRefCount);
    EXPECT_EQ(1, MeshOf(*pGround)->m_nRefCount);
    PhysicsRemoveStaticObject(pGround);
    EXPECT_EQ(0, PhysicsObjectAddedToPhysics(pGround));
    EXPECT_EQ(1, pGround->m_nRefCount);
    StaticObjectRelease(&pGround);
    EXPECT_EQ(nullptr, pGround);
}

// Every allocation the ground makes refused in turn: null, no static object or body added, the register null, and
// (the listener's check) no block kept. Then the first success is a whole ground.
TEST_F(FlatWorldTest, ARefusedBlockLeavesNoGround)
{
    PhysicsSetupSimulation(0);                  // the world's own parts built first: only the ground's blocks count
    const std::vector<KQ::DynamicObject*> bodies = KQTest::WorldBodies(*pPhysics);
    int successes = 0;
    for (;; ++successes)
    {
        SCOPED_TRACE(successes);
        const int failedBefore = KQTest::GetFailedAllocCount();
        KQTest::RefusedBlocks refused(successes);
        StaticObject* pGround = PhysicsAddStaticGround(-1.0f);
        const bool anyRefused = KQTest::GetFailedAllocCount() > failedBefore;
        refused.End();
        EXPECT_EQ(nullptr, pCollisionObjectAABBMesh);
        if (pGround != nullptr)
        {
            EXPECT_TRUE(HitsTheGroundAt(999.0f, 999.0f));
            PhysicsRemoveStaticObject(pGround);
            StaticObjectRelease(&pGround);
            break;
        }
        EXPECT_TRUE(anyRefused);
        EXPECT_EQ(0, CountStaticObjects(*pPhysics));
        EXPECT_EQ(bodies, KQTest::WorldBodies(*pPhysics));
        ASSERT_LT(successes, 100);
    }
    EXPECT_GE(successes, 5);                    // object, mesh, its record and arrays, the proxy, the list nodes
}
