// The world's life: creation with its defaults, the index the creation flags choose, refused memory at every block
// of a creation, the settings, and finalisation with bodies in the world.
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/spatial/CollisionCOctree.h"
#include "kq/spatial/CollisionGrid.h"
#include "kq/spatial/CollisionOctree.h"
#include "dynamics/TestWorld.h"
#include "support/Held.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::Held;

// Destroys whatever world a test leaves, so that one failure does not spill into the next test.
class PhysicsLife : public ::testing::Test
{
protected:
    // Also runs after a fatal assertion. A test that has already destroyed its world loses
    // nothing, since DestroyInstance without a world does nothing.
    void TearDown() override { Physics::DestroyInstance(); }
};

TEST_F(PhysicsLife, CreateInstanceSetsTheDefaultsAndBuildsNothing)
{
    Physics::CreateInstance();
    Physics* pWorld = Physics::s_pPhysics;
    ASSERT_NE(nullptr, pWorld);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -9.81f, 0), pWorld->m_v3Gravity, 0.0f));
    EXPECT_FLOAT_EQ(9.81f, pWorld->m_fGravityMagnitude);
    // The rest speed is a global derived from gravity, 9.81 * 1e-5, so creating a world overwrites
    // whatever an earlier test left in it.
    EXPECT_FLOAT_EQ(9.81f * 1.0e-5f, KQ::g_fRestSpeed);
    EXPECT_EQ(1.0f, pWorld->m_fGroupMassScale);
    // Compared as a whole, so PHYSICS_FLAG_SET_UP must be absent. SETUP_CHANGED is what marks the
    // building as still to be done.
    EXPECT_EQ(Physics::PHYSICS_FLAG_INITIALISED | Physics::PHYSICS_FLAG_SETUP_CHANGED |
                  Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION,
              pWorld->m_nFlags);
    EXPECT_EQ(0u, pWorld->m_nFrameCounter);
    ASSERT_NE(nullptr, pWorld->m_pGlobals);
    EXPECT_EQ(pWorld, pWorld->m_pGlobals->m_pPhysics);
    // The limits in the globals are 0 although the settings checked below already read 4096, 1024
    // and 8192: creation alone does not carry the settings over.
    EXPECT_EQ(0, pWorld->m_pGlobals->m_nMaxNumCollisions);
    EXPECT_EQ(0, pWorld->m_pGlobals->m_nMaxNumMovingObjects);
    EXPECT_EQ(0, pWorld->m_pGlobals->m_nMaxNumObjectPairs);
    EXPECT_EQ(0.0f, pWorld->m_pGlobals->m_fDt);
    EXPECT_EQ(-1, pWorld->m_pGlobals->m_nPass);
    EXPECT_EQ(nullptr, pWorld->m_pSolver);
    EXPECT_EQ(nullptr, pWorld->m_pSpaceDivision);
    EXPECT_EQ(nullptr, pWorld->m_pCollisionGroupMgr);
    // A block size of 0 means the pool has not been set up, so no body could get a moving-list
    // node yet.
    EXPECT_EQ(0, pWorld->m_movingListPool.GetBlockSize());
    ASSERT_NE(nullptr, pWorld->m_pWorldObject);
    EXPECT_TRUE(pWorld->m_pWorldObject->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_WORLD_OBJECT);
    // The world object counts as being in the world and shares its globals, yet it must stay out
    // of the body list that is walked for ordinary bodies.
    EXPECT_EQ(1, pWorld->m_pWorldObject->m_bInWorld);
    EXPECT_EQ(pWorld->m_pGlobals, pWorld->m_pWorldObject->m_pGlobals);
    EXPECT_EQ(nullptr, pWorld->m_dynamicObjectList.m_pHead);      // never in the body list
    ASSERT_NE(nullptr, pWorld->m_pCachedPolyData);
    // A count of 1 leaves the world as the sole holder of the cache.
    EXPECT_EQ(1, pWorld->m_pCachedPolyData->m_nRefCount);
    EXPECT_EQ(0, pWorld->GetNumSurfaceAttributes());
    EXPECT_EQ(8, pWorld->m_surfaceAttributeArray.GetCapacity());
    EXPECT_EQ(nullptr, pWorld->m_pOnMovingCallBack);
    EXPECT_EQ(nullptr, pWorld->m_pPreProcessCollisionCallBack);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1000, 1000, 1000), pWorld->GetWorldDimensions().m_v3HalfExtent, 0.0f));
    EXPECT_EQ(1024, pWorld->GetMaxNumMovingObjects());
    EXPECT_EQ(4096, pWorld->GetMaxNumCollisions());
    EXPECT_EQ(129, pWorld->GetSlowSolverMaxNumObjects());
    EXPECT_EQ(128, pWorld->GetSlowSolverMaxNumCollisions());
    EXPECT_EQ(8192, pWorld->GetMaxNumObjectPairs());
    EXPECT_EQ(Physics::SPACIAL_DIVISION_TYPE_OCTREE, pWorld->GetSpacialDivisionType());
    EXPECT_EQ(1.0f, pWorld->GetSpacialDivisionMinSize());
    EXPECT_EQ(262144, pWorld->GetSpacialDivisionMaxMemory());
    // The collision routines are reached through pointers held by the world; these five must name
    // the Optimized versions from the start.
    EXPECT_EQ(&KQ::Optimized::DoCollision, pWorld->m_pfnDoCollision);
    EXPECT_EQ(&KQ::Optimized::DoCollisionPropagated, pWorld->m_pfnDoCollisionPropagated);
    EXPECT_EQ(&KQ::Optimized::DoFriction, pWorld->m_pfnDoFriction);
    EXPECT_EQ(&KQ::Optimized::DoFrictionPropagated, pWorld->m_pfnDoFrictionPropagated);
    EXPECT_EQ(&KQ::Optimized::GetTargetSeparatingSpeed, pWorld->m_pfnGetTargetSeparatingSpeed);
    Physics::DestroyInstance();
    EXPECT_EQ(nullptr, Physics::s_pPhysics);
}

TEST_F(PhysicsLife, CreatingWhileAWorldExistsLeavesItAndItsSettings)
{
    KQ::CreatePhysicsInstance();
    Physics* pWorld = Physics::s_pPhysics;
    ASSERT_NE(nullptr, pWorld);
    // 77 is a marker unlike the default of 4096: a second creation that initialised the world
    // again would wipe it out.
    pWorld->SetMaxNumCollisions(77);
    Physics::CreateInstance();
    // On a fresh world these arguments would build an octree at once, so the index still being
    // null below shows that they were ignored.
    KQ::CreatePhysicsInstance(KQ::AABB(Vec3(), Vec3(5, 5, 5)), Vec3(0, -1, 0), 0x80, 1.0f, 4096);
    EXPECT_EQ(pWorld, Physics::s_pPhysics);
    EXPECT_EQ(77, pWorld->GetMaxNumCollisions());
    EXPECT_EQ(nullptr, pWorld->m_pSpaceDivision);
    Physics::DestroyInstance();
    Physics::DestroyInstance();         // none left: nothing
    EXPECT_EQ(nullptr, Physics::s_pPhysics);
}

// Only bits 0x1e0 choose; every value that is not a grid or the octree gives the compressed octree.
TEST_F(PhysicsLife, CreationFlagsChooseTheIndexAndItIsBuiltAtOnce)
{
    // nGrid holds the grid bits expected in the world's flags, and pName labels the case in a
    // failure trace.
    struct FlagCase { const char* pName; unsigned int nFlags; Physics::SpacialDivisionType nType; unsigned int nGrid; };
    const unsigned int y = Physics::PHYSICS_FLAG_GRID_Y;
    const unsigned int z = Physics::PHYSICS_FLAG_GRID_Z;
    // The two grid bits encode the plane: Y alone for XY, Z alone for XZ, both for YZ, none for
    // the trees. In the last case 0x29f & 0x1e0 leaves 0x80, so the extra bits change nothing;
    // 0xa0 combines two choices and matches neither.
    const FlagCase cases[] =
    {
        { "0", 0x0, Physics::SPACIAL_DIVISION_TYPE_COCTREE, 0 },
        { "0x20", 0x20, Physics::SPACIAL_DIVISION_TYPE_GRID_XY, y },
        { "0x40", 0x40, Physics::SPACIAL_DIVISION_TYPE_GRID_XZ, z },
        { "0x60", 0x60, Physics::SPACIAL_DIVISION_TYPE_GRID_YZ, y | z },
        { "0x80", 0x80, Physics::SPACIAL_DIVISION_TYPE_OCTREE, 0 },
        { "0xa0", 0xa0, Physics::SPACIAL_DIVISION_TYPE_COCTREE, 0 },
        { "0x1e0", 0x1e0, Physics::SPACIAL_DIVISION_TYPE_COCTREE, 0 },
        { "other bits with 0x80", 0x80 | 0x1f | 0x200, Physics::SPACIAL_DIVISION_TYPE_OCTREE, 0 },
    };
    for (const FlagCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Physics::CreateInstance(KQ::AABB(Vec3(1, 2, 3), Vec3(50, 40, 30)), Vec3(0, 0, -2), c.nFlags, 2.0f, 65536);
        Physics* pWorld = Physics::s_pPhysics;
        ASSERT_NE(nullptr, pWorld);
        EXPECT_EQ(c.nType, pWorld->GetSpacialDivisionType());
        EXPECT_EQ(c.nGrid, pWorld->m_nFlags & (y | z));
        // Unlike creation without arguments, this form runs the set-up before it returns, so the
        // changed mark is already cleared.
        EXPECT_TRUE(pWorld->m_nFlags & Physics::PHYSICS_FLAG_SET_UP);
        EXPECT_FALSE(pWorld->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
        EXPECT_NE(nullptr, pWorld->m_pSolver);
        EXPECT_NE(nullptr, pWorld->m_pCollisionGroupMgr);
        // The pool takes its block size from the maximum number of moving objects, here the
        // default of 1024.
        EXPECT_EQ(1024, pWorld->m_movingListPool.GetBlockSize());
        EXPECT_EQ(2.0f, pWorld->GetSpacialDivisionMinSize());
        EXPECT_EQ(65536, pWorld->GetSpacialDivisionMaxMemory());
        EXPECT_FLOAT_EQ(2.0f, pWorld->m_fGravityMagnitude);
        KQ::SpaceDivision* pIndex = pWorld->m_pSpaceDivision;
        // The stored type is only a setting; the casts check which class was really built. The
        // three grid types share CollisionGrid, so the plane is told apart by the flag bits above.
        const bool rightKind =
            c.nType == Physics::SPACIAL_DIVISION_TYPE_OCTREE   ? dynamic_cast<KQ::CollisionOctree*>(pIndex) != nullptr
            : c.nType == Physics::SPACIAL_DIVISION_TYPE_COCTREE ? dynamic_cast<KQ::CollisionCOctree*>(pIndex) != nullptr
                                                                : dynamic_cast<KQ::CollisionGrid*>(pIndex) != nullptr;
        EXPECT_TRUE(rightKind);
        // Needed inside the loop: creating while a world exists leaves the old one, and each later
        // case would then examine the first world.
        Physics::DestroyInstance();
    }
}

TEST_F(PhysicsLife, TheFirstAddBuildsEverythingWithAnEmptyBodyList)
{
    // The final false leaves the world without its set-up, as the null checks below confirm.
    KQTest::TestWorld world(Physics::SPACIAL_DIVISION_TYPE_OCTREE, KQTest::WorldLimits(), false);
    ASSERT_NE(nullptr, world.Get());
    EXPECT_EQ(nullptr, world->m_pSolver);
    EXPECT_EQ(nullptr, world->m_pSpaceDivision);
    // The set-up has to run within this add, before the body is filed and given a moving-list
    // node, since both need parts that do not exist yet.
    DynamicObject* pBody = world.AddSphere(Vec3(0, 1, 0), true);
    EXPECT_NE(nullptr, world->m_pSolver);
    EXPECT_NE(nullptr, world->m_pSpaceDivision);
    EXPECT_NE(nullptr, world->m_pCollisionGroupMgr);
    // 32 comes from the test world's limits, not from the default of 1024.
    EXPECT_EQ(32, world->m_movingListPool.GetBlockSize());
    EXPECT_TRUE(pBody->IsFiled());
    EXPECT_NE(nullptr, pBody->m_pMovingListNode);
}

// Every block of a creation refused in turn: without the world's block, its globals, cache (or its buffer) or world
// object no world is left; any other part missing leaves a world that works without it. The leak check of the test
// squares every refusal.
TEST_F(PhysicsLife, RefusedBlocksLeaveNoWorldOrOneThatWorksWithoutThePart)
{
    int worlds = 0;
    int none = 0;
    // The counter is the number of allocations granted before refusal starts, so each pass fails
    // one block later than the last. 200 is only an upper bound; the loop normally ends once a
    // creation is complete.
    for (int successes = 0; successes < 200; ++successes)
    {
        SCOPED_TRACE(successes);
        {
            // The refusal is confined to this inner block, so the body and the requests made below
            // get their memory.
            KQTest::RefusedBlocks refusals(successes);
            Physics::CreateInstance(KQ::AABB(Vec3(), Vec3(50, 50, 50)), Vec3(0, -9.81f, 0), 0x80, 1.0f, 16384);
        }
        Physics* pWorld = Physics::s_pPhysics;
        if (!pWorld)
        {
            ++none;
            continue;
        }
        ++worlds;
        // Past this point a world exists, so the parts it cannot do without must be there; the
        // checks further down allow for the rest being absent.
        ASSERT_TRUE(pWorld->m_nFlags & Physics::PHYSICS_FLAG_INITIALISED);
        ASSERT_NE(nullptr, pWorld->m_pGlobals);
        ASSERT_NE(nullptr, pWorld->m_pCachedPolyData);
        ASSERT_NE(nullptr, pWorld->m_pCachedPolyData->acPolygonBuffer.GetData());
        ASSERT_NE(nullptr, pWorld->m_pWorldObject);
        // The world answers every request, whatever part it lacks.
        Held<DynamicObject> body(DynamicObject::CreateNew());
        body->InitialiseAsASphere(Vec3(), 1.0f);
        pWorld->AddDynamicObject(body.Get(), true);
        EXPECT_EQ(1, body->m_bInWorld);
        // Joining does not depend on the optional parts, but their effects do: a moving-list node
        // exists only with a pool, and filing only with an index.
        EXPECT_EQ(pWorld->m_movingListPool.GetBlockSize() > 0, body->m_pMovingListNode != nullptr);
        EXPECT_EQ(pWorld->m_pSpaceDivision != nullptr, body->IsFiled());
        // The hit is ignored because a world without an index may find nothing; what matters is
        // that the call copes.
        pWorld->TestLineForCollision(Vec3(0, 5, 0), Vec3(0, -5, 0), KQ::PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS);
        pWorld->RemoveDynamicObject(body.Get());
        // The world must give back its reference even when parts are missing, leaving only the one
        // in body.
        EXPECT_EQ(1, body->m_nRefCount);
        // Each optional part is tested, including the surface table, whose capacity is 8 when its
        // block was granted.
        const bool whole = pWorld->m_pSolver && pWorld->m_pSpaceDivision && pWorld->m_pCollisionGroupMgr &&
                           pWorld->m_movingListPool.GetBlockSize() > 0 &&
                           pWorld->m_surfaceAttributeArray.GetCapacity() == 8;
        Physics::DestroyInstance();
        // A world may look whole although a block these tests do not see was refused. The second
        // condition therefore keeps the loop going until successes is 21, that is for at least 22
        // creations.
        if (whole && successes > 20)
            break;
    }
    EXPECT_GE(none, 5);         // the world, its globals, the cache and its buffer, the world object
    EXPECT_GE(worlds, 5);
}

// A refused globals record, cache or world object in a later Initialise leaves the world finalised, not half made.
TEST_F(PhysicsLife, ARefusedInitialiseOfAnExistingWorldLeavesItFinalised)
{
    Physics::CreateInstance();
    Physics* pWorld = Physics::s_pPhysics;
    ASSERT_NE(nullptr, pWorld);
    {
        // The very first block is refused while the world is complete, so the null checks below
        // also show that the old parts are not kept as a fallback.
        KQTest::RefusedBlocks refusals(0);
        pWorld->Initialise();
    }
    EXPECT_EQ(0u, pWorld->m_nFlags);
    EXPECT_EQ(nullptr, pWorld->m_pGlobals);
    EXPECT_EQ(nullptr, pWorld->m_pCachedPolyData);
    EXPECT_EQ(nullptr, pWorld->m_pWorldObject);
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsASphere(Vec3(), 1.0f);
    // Without its globals the world must turn the body away before taking a reference, hence the
    // count of 1 below.
    pWorld->AddDynamicObject(body.Get(), true);     // a world that is not initialised takes nothing
    pWorld->SetupSimulation();
    EXPECT_EQ(0, body->m_bInWorld);
    EXPECT_EQ(1, body->m_nRefCount);
    // The same world object recovers once memory is available; it need not be destroyed first.
    pWorld->Initialise();
    EXPECT_TRUE(pWorld->m_nFlags & Physics::PHYSICS_FLAG_INITIALISED);
    Physics::DestroyInstance();
}

// ---- Settings ------------------------------------------------------------------------------------------------------

TEST_F(PhysicsLife, SettersStoreAnyValueAndOnlyMarkTheSetUp)
{
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    Physics& w = *world;
    // Lambdas without captures convert to these plain function pointers, which is why the world is
    // passed as a parameter.
    struct SetterCase { const char* pName; void (*pSet)(Physics&); bool (*pCheck)(const Physics&); };
    // Many values are unusable on purpose, such as a negative extent, -5 collisions, type 9 or a
    // NaN size: the setters neither clamp nor reject. NaN is unequal to itself, so that case needs
    // isnan.
    const SetterCase cases[] =
    {
        { "world box", [](Physics& p) { p.SetWorldDimensions(KQ::AABB(Vec3(1, 1, 1), Vec3(-1, 0, 2))); },
          [](const Physics& p) { return p.GetWorldDimensions().m_v3HalfExtent.x == -1.0f; } },
        { "max collisions", [](Physics& p) { p.SetMaxNumCollisions(-5); },
          [](const Physics& p) { return p.GetMaxNumCollisions() == -5; } },
        { "max moving", [](Physics& p) { p.SetMaxNumMovingObjects(0); },
          [](const Physics& p) { return p.GetMaxNumMovingObjects() == 0; } },
        { "slow collisions", [](Physics& p) { p.SetSlowSolverMaxNumCollisions(3); },
          [](const Physics& p) { return p.GetSlowSolverMaxNumCollisions() == 3; } },
        { "slow objects", [](Physics& p) { p.SetSlowSolverMaxNumObjects(4); },
          [](const Physics& p) { return p.GetSlowSolverMaxNumObjects() == 4; } },
        { "max pairs", [](Physics& p) { p.SetMaxNumObjectPairs(-1); },
          [](const Physics& p) { return p.GetMaxNumObjectPairs() == -1; } },
        { "type", [](Physics& p) { p.SetSpacialDivisionType(static_cast<Physics::SpacialDivisionType>(9)); },
          [](const Physics& p) { return p.GetSpacialDivisionType() == 9; } },
        { "min size", [](Physics& p) { p.SetSpacialDivisionMinSize(NAN); },
          [](const Physics& p) { return std::isnan(p.GetSpacialDivisionMinSize()); } },
        { "max memory", [](Physics& p) { p.SetSpacialDivisionMaxMemory(-100); },
          [](const Physics& p) { return p.GetSpacialDivisionMaxMemory() == -100; } },
    };
    for (const SetterCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        // Each setter must raise the mark by itself. The first pass relies on the test world
        // coming already set up, later ones on the reset at the end of the loop.
        ASSERT_FALSE(w.m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
        KQ::PhysicsSolver* pSolver = w.m_pSolver;
        KQ::SpaceDivision* pIndex = w.m_pSpaceDivision;
        c.pSet(w);
        EXPECT_TRUE(c.pCheck(w));
        EXPECT_TRUE(w.m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
        EXPECT_EQ(pSolver, w.m_pSolver);        // nothing is built before the set-up
        EXPECT_EQ(pIndex, w.m_pSpaceDivision);
        // Cleared by hand instead of by running the set-up, which would have to build from the
        // unusable values just stored.
        w.m_nFlags &= ~Physics::PHYSICS_FLAG_SETUP_CHANGED;
    }
    // Gravity acts at once and marks nothing; all four floats are stored.
    Vec3 gravity(3, 0, -4);
    // w is set apart from the three coordinates to show that it is stored but does not count: the
    // magnitude is sqrt(9 + 16) = 5, where including w would give sqrt(29).
    gravity.w = 2.0f;
    w.SetGravity(gravity);
    EXPECT_EQ(2.0f, w.m_v3Gravity.w);
    EXPECT_FLOAT_EQ(5.0f, w.m_fGravityMagnitude);
    EXPECT_FLOAT_EQ(5.0e-5f, KQ::g_fRestSpeed);
    EXPECT_FALSE(w.m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
}

// ---- Finalise ------------------------------------------------------------------------------------------------------

TEST_F(PhysicsLife, FinaliseRemovesEveryBodyAndTheWorldCanBeInitialisedAgain)
{
    KQTest::CallbackLog log;            // before the world, which calls it back as it ends
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    log.Install(*world);
    // One moving and one resting body, so that the log can show which of them Finalise reports.
    DynamicObject* pMoving = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* pResting = world.AddSphere(Vec3(5, 1, 0), false);
    // A body whose only reference is the world's ends with the world; the leak check sees it go.
    DynamicObject* pOwned = DynamicObject::CreateNew();
    ASSERT_NE(nullptr, pOwned);
    pOwned->InitialiseAsASphere(Vec3(), 1.0f);
    world->AddDynamicObject(pOwned, true);
    // Gives up the creator's reference, leaving the world's as the last. From Finalise on, pOwned
    // may only be compared as an address, never followed.
    pOwned->Release();
    ASSERT_EQ(1, pOwned->m_nRefCount);
    // Drops anything logged while the bodies were joining, so that only the events of Finalise are
    // compared.
    log.m_events.clear();
    world->m_nFrameCounter = 12;
    world->Finalise();
    // Only moving bodies leave the moving list with a callback, in body-list order.
    const std::vector<KQTest::CallbackLog::Event> expected = { { 'r', pMoving }, { 'r', pOwned } };
    EXPECT_EQ(expected, log.m_events);
    // pOwned is left out because it no longer exists. The other two keep one reference that is not
    // the world's, so they can still be read.
    for (DynamicObject* pBody : { pMoving, pResting })
    {
        EXPECT_EQ(0, pBody->m_bInWorld);
        EXPECT_EQ(nullptr, pBody->m_pGlobals);
        EXPECT_EQ(1, pBody->m_nRefCount);
        EXPECT_FALSE(pBody->IsFiled());
    }
    EXPECT_EQ(0u, world->m_nFlags);
    EXPECT_EQ(nullptr, world->m_pGlobals);
    EXPECT_EQ(nullptr, world->m_pSolver);
    EXPECT_EQ(nullptr, world->m_pSpaceDivision);
    EXPECT_EQ(nullptr, world->m_pCollisionGroupMgr);
    EXPECT_EQ(nullptr, world->m_pCachedPolyData);
    EXPECT_EQ(nullptr, world->m_pWorldObject);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), world->m_v3Gravity, 0.0f));
    // 12 was set by hand above, since no step runs in this test; any value but 0 would show that
    // the counter is kept.
    EXPECT_EQ(12u, world->m_nFrameCounter);         // kept until the next Initialise
    // The limits survive Finalise while gravity is zeroed, so a later Initialise goes on with the
    // sizes chosen before.
    EXPECT_EQ(32, world->GetMaxNumMovingObjects());
    world->Initialise();
    EXPECT_EQ(0u, world->m_nFrameCounter);
    // Reuses a body from before Finalise, which works because its in-world flag and globals were
    // cleared. Its moving-list node shows that the pool exists again.
    world->AddDynamicObject(pResting, true);
    EXPECT_EQ(1, pResting->m_bInWorld);
    EXPECT_NE(nullptr, pResting->m_pMovingListNode);
}
} // namespace
