// The flat world's life: one world in pPhysics from create to destroy, a second create refused, a world of the
// class interface taken in by create and left alone by destroy, a world destroyed behind the register's back, and
// refused blocks; then the set-up from an object count, the propagation switch and the in-world test.
#include "flat/FlatPhysicsLimits.h"
#include "flat/FlatWorldChecks.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/StaticObject.h"
#include "support/RefusedBlocks.h"
#include <limits.h>

namespace
{
using FlatTest::FlatWorldTest;
using FlatTest::HeldBody;
using KQ::Physics;
using KQ::Vec3;

class FlatPhysicsLife : public ::testing::Test
{
protected:
    void TearDown() override { FlatTest::EndEveryWorld(); }
};
} // namespace

TEST_F(FlatPhysicsLife, CreateSetsTheRegisterAndDestroyClearsIt)
{
    ASSERT_EQ(nullptr, pPhysics);
    ASSERT_EQ(1, PhysicsCreateInstance());
    EXPECT_NE(nullptr, pPhysics);
    EXPECT_EQ(Physics::s_pPhysics, pPhysics);
    PhysicsDestroyInstance();
    EXPECT_EQ(nullptr, pPhysics);
    EXPECT_EQ(nullptr, Physics::s_pPhysics);
    PhysicsDestroyInstance();                   // nothing left to destroy

    // A new world may follow.
    EXPECT_EQ(1, PhysicsCreateInstance());
    EXPECT_NE(nullptr, pPhysics);
}

TEST_F(FlatPhysicsLife, ASecondCreateReturnsZeroAndKeepsTheWorldAndItsSettings)
{
    ASSERT_EQ(1, PhysicsCreateInstance());
    Physics* const pWorld = pPhysics;
    PhysicsSetMaxNumCollisions(77);
    PhysicsSetGravity(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(0, PhysicsCreateInstance());
    EXPECT_EQ(pWorld, pPhysics);
    EXPECT_EQ(pWorld, Physics::s_pPhysics);
    EXPECT_EQ(77, PhysicsGetMaxNumCollisions());
    EXPECT_EQ(2.0f, pWorld->m_v3Gravity.y);
}

// The class operation does nothing while a world exists, so create takes that world in as it is.
TEST_F(FlatPhysicsLife, CreateTakesInAWorldTheClassInterfaceCreated)
{
    Physics::CreateInstance();
    Physics* const pWorld = Physics::s_pPhysics;
    ASSERT_NE(nullptr, pWorld);
    pWorld->SetMaxNumMovingObjects(33);
    EXPECT_EQ(1, PhysicsCreateInstance());
    EXPECT_EQ(pWorld, pPhysics);
    EXPECT_EQ(33, PhysicsGetMaxNumMovingObjects());
}

TEST_F(FlatPhysicsLife, DestroyWithoutTheRegisterLeavesAClassWorldAlone)
{
    Physics::CreateInstance();
    Physics* const pWorld = Physics::s_pPhysics;
    ASSERT_NE(nullptr, pWorld);
    PhysicsDestroyInstance();
    EXPECT_EQ(pWorld, Physics::s_pPhysics);
    EXPECT_EQ(nullptr, pPhysics);
}

// A world destroyed through the class interface leaves pPhysics naming freed memory: the flat functions treat it as
// no world (the no-world tests run every one of them so), create refuses while the register is set, and destroy
// only clears it.
TEST_F(FlatPhysicsLife, AWorldDestroyedThroughTheClassLeavesTheRegisterWithoutAWorld)
{
    ASSERT_EQ(1, PhysicsCreateInstance());
    Physics::DestroyInstance();
    ASSERT_NE(nullptr, pPhysics);
    EXPECT_EQ(0, PhysicsGetMaxNumCollisions());
    EXPECT_EQ(0, PhysicsCreateInstance());
    EXPECT_EQ(nullptr, Physics::s_pPhysics);

    PhysicsDestroyInstance();
    EXPECT_EQ(nullptr, pPhysics);
    EXPECT_EQ(1, PhysicsCreateInstance());
}

// Whichever block of the world is refused, create returns 0, leaves the register null and keeps nothing.
TEST_F(FlatPhysicsLife, ARefusedBlockLeavesNoWorld)
{
    int successes = 0;
    for (;; ++successes)
    {
        SCOPED_TRACE(successes);
        KQTest::RefusedBlocks refused(successes);
        const int created = PhysicsCreateInstance();
        refused.End();
        if (created == 1)
            break;
        EXPECT_EQ(nullptr, pPhysics);
        EXPECT_EQ(nullptr, Physics::s_pPhysics);
        ASSERT_LT(successes, 100);
    }
    EXPECT_GT(successes, 0);
    EXPECT_NE(nullptr, pPhysics);
}

namespace
{
struct SetupCase
{
    const char* pName;
    int n;
    int nPairs, nContacts, nMoving;     // the limits afterwards
};

// From the defaults 8192, 4096 and 1024: n <= 0 changes none.
const SetupCase k_setupCases[] =
{
    { "-5", -5, 8192, 4096, 1024 },
    { "0", 0, 8192, 4096, 1024 },
    { "1", 1, 400, 300, 50 },
    { "49", 49, 400, 300, 50 },
    { "50, by the second rule", 50, 400, 300, 50 },
    { "51", 51, 408, 306, 51 },
};
} // namespace

TEST_F(FlatWorldTest, SetupSimulationDerivesTheLimitsAndAlwaysRunsTheSetUp)
{
    for (const SetupCase& c : k_setupCases)
    {
        SCOPED_TRACE(c.pName);
        FlatTest::EndEveryWorld();
        ASSERT_EQ(1, PhysicsCreateInstance());
        PhysicsSetupSimulation(c.n);
        EXPECT_EQ(c.nPairs, PhysicsGetMaxNumObjectPairs());
        EXPECT_EQ(c.nContacts, PhysicsGetMaxNumCollisions());
        EXPECT_EQ(c.nMoving, PhysicsGetMaxNumMovingObjects());
        EXPECT_TRUE(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_SET_UP);
        EXPECT_FALSE(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
        EXPECT_EQ(c.nMoving, pPhysics->m_pGlobals->m_nMaxNumMovingObjects);   // built for the new limit
    }
}

// Eight and six times a large count leave the int range: they are formed in 64 bits and held at INT_MAX.
TEST(FlatPhysicsLimits, LargeCountsAreHeldAtTheLargestInt)
{
    struct LimitCase { const char* pName; int n; int nPairs, nContacts, nMoving; };
    const LimitCase cases[] =
    {
        { "8n just fits", 268435455, 2147483640, 1610612730, 268435455 },
        { "8n just overflows", 268435456, INT_MAX, 1610612736, 268435456 },
        { "300,000,000", 300000000, INT_MAX, 1800000000, 300000000 },
        { "6n overflows too", 357913942, INT_MAX, INT_MAX, 357913942 },
        { "INT_MAX", INT_MAX, INT_MAX, INT_MAX, INT_MAX },
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::Flat::SimulationLimits limits = KQ::Flat::LimitsForObjectCount(c.n);
        EXPECT_EQ(c.nPairs, limits.m_nMaxNumObjectPairs);
        EXPECT_EQ(c.nContacts, limits.m_nMaxNumCollisions);
        EXPECT_EQ(c.nMoving, limits.m_nMaxNumMovingObjects);
    }
}

// The switch acts on the flag word alone: the set-up is not marked changed, so the next step rebuilds nothing.
TEST_F(FlatWorldTest, ThePropagationSwitchMarksNothingChanged)
{
    PhysicsSetupSimulation(0);
    const unsigned int flags = pPhysics->m_nFlags;
    ASSERT_TRUE(flags & Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION);
    EXPECT_EQ(1, PhysicsIsMovementPropagationEnabled());
    const KQ::PhysicsSolver* const pSolver = pPhysics->m_pSolver;
    const KQ::CollisionGroupMgr* const pGroups = pPhysics->m_pCollisionGroupMgr;

    PhysicsSetMovementPropagationEnabled(0);
    EXPECT_EQ(flags & ~static_cast<unsigned int>(Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION), pPhysics->m_nFlags);
    EXPECT_EQ(0, PhysicsIsMovementPropagationEnabled());
    PhysicsUpdate(1.0f / 60.0f);
    EXPECT_EQ(pSolver, pPhysics->m_pSolver);
    EXPECT_EQ(pGroups, pPhysics->m_pCollisionGroupMgr);

    PhysicsSetMovementPropagationEnabled(-3);   // any non-zero int means on
    EXPECT_EQ(flags, pPhysics->m_nFlags);
    EXPECT_EQ(1, PhysicsIsMovementPropagationEnabled());
}

// The in-world byte of the object, whether or not a world is in pPhysics.
TEST_F(FlatWorldTest, ObjectAddedToPhysicsReadsTheObjectAlone)
{
    HeldBody box(FlatTest::NewBox(Vec3(0.0f, 5.0f, 0.0f)));
    ASSERT_TRUE(box);
    EXPECT_EQ(0, PhysicsObjectAddedToPhysics(box.Get()));
    PhysicsAddDynamicObject(box.Get(), 1);
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(box.Get()));
    EXPECT_EQ(2, box->m_nRefCount);             // the world's own reference

    Physics* const pWorld = pPhysics;
    pPhysics = nullptr;
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(box.Get()));
    PhysicsRemoveDynamicObject(box.Get());      // no world in the register: nothing happens
    EXPECT_EQ(1, box->m_bInWorld);
    pPhysics = pWorld;

    PhysicsRemoveDynamicObject(box.Get());
    EXPECT_EQ(0, PhysicsObjectAddedToPhysics(box.Get()));
    EXPECT_EQ(1, box->m_nRefCount);
    EXPECT_EQ(0, PhysicsObjectAddedToPhysics(nullptr));
}

// A body added without moving rests until woken; the wake-up's int reaches the world unchanged.
TEST_F(FlatWorldTest, AddedBodiesMoveOrRestAsAskedAndWakeWhenSetMoving)
{
    HeldBody moving(FlatTest::NewBox(Vec3(0.0f, 5.0f, 0.0f)));
    HeldBody resting(FlatTest::NewBox(Vec3(3.0f, 5.0f, 0.0f)));
    ASSERT_TRUE(moving && resting);
    PhysicsAddDynamicObject(moving.Get(), 7);
    PhysicsAddDynamicObject(resting.Get(), 0);
    const unsigned int inList = KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
    EXPECT_TRUE(moving->m_nFlags & inList);
    EXPECT_FALSE(resting->m_nFlags & inList);
    PhysicsSetDynamicObjectIsMoving(resting.Get(), 1);
    EXPECT_TRUE(resting->m_nFlags & inList);
    PhysicsSetDynamicObjectIsMoving(nullptr, 1);
    PhysicsAddDynamicObject(nullptr, 1);
    PhysicsRemoveDynamicObject(nullptr);
    PhysicsAddStaticObject(nullptr);
    PhysicsRemoveStaticObject(nullptr);
}

// A static object is held by the world while it is in it, and its proxy is filed with the bodies.
TEST_F(FlatWorldTest, AStaticObjectIsAddedAndRemovedWithItsProxy)
{
    KQTest::Held<KQ::StaticObject> object(KQ::StaticObject::CreateNew());
    KQTest::Held<KQ::CollisionObjectAABBMesh> mesh(KQ::CollisionObjectAABBMesh::CreateNew());
    ASSERT_TRUE(object && mesh);
    object->Initialise(mesh.Get());
    PhysicsAddStaticObject(object.Get());
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(object.Get()));
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(object->m_pDynamicObject));
    EXPECT_EQ(2, object->m_nRefCount);
    PhysicsRemoveStaticObject(object.Get());
    EXPECT_EQ(0, PhysicsObjectAddedToPhysics(object.Get()));
    EXPECT_EQ(0, PhysicsObjectAddedToPhysics(object->m_pDynamicObject));
    EXPECT_EQ(1, object->m_nRefCount);
}
