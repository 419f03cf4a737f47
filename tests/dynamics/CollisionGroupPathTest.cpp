// Which solver path a group takes: the enclosure test of contact normals, the blocked count of contacts against
// resting bodies, the fast-path flags, and the strict size limits of the matrix solver.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/PairWorld.h"
#include <gtest/gtest.h>
#include <math.h>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQ::Vec3;
using KQTest::PairWorld;

// ---- The enclosure test ---------------------------------------------------------------------------------------

struct Enclosure
{
    Vec3 normals[3];
    int state = 0;
    Vec3 plane;

    int Feed(const Vec3& n)
    {
        KQ::UpdateContactNormalEnclosure(normals, state, plane, n);
        return state;
    }
};

const float k_fThird = 1.0f / sqrtf(3.0f);

struct EnclosureCase
{
    const char* pName;
    std::vector<Vec3> normals;
    int nState;
};
const EnclosureCase k_enclosureCases[] = {
    { "one normal", { Vec3(0, 1, 0) }, 1 },
    { "the three unit axes span a plane", { Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1) }, 3 },
    { "a fourth normal opposite their middle encloses",
      { Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-k_fThird, -k_fThird, -k_fThird) }, 4 },
    { "a fourth normal along their middle changes nothing",
      { Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(k_fThird, k_fThird, k_fThird) }, 3 },
    { "two opposed normals", { Vec3(0, 1, 0), Vec3(0, -1, 0) }, 4 },
    { "two normals just short of opposed", { Vec3(0, 1, 0), GetNormalised(Vec3(0.21f, -1, 0)) }, 2 },
    { "three normals in a plane through the origin",
      { Vec3(1, 0, 0), Vec3(0, 1, 0), GetNormalised(Vec3(-1, -1, 0.05f)) }, 4 },
    { "once enclosed it stays so", { Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 1, 0) }, 4 },
};

TEST(CollisionGroupEnclosure, NormalsThatSurroundTheOriginEndInStateFour)
{
    for (const EnclosureCase& c : k_enclosureCases)
    {
        SCOPED_TRACE(c.pName);
        Enclosure enclosure;
        for (const Vec3& n : c.normals)
            enclosure.Feed(n);
        EXPECT_EQ(c.nState, enclosure.state);
    }
}

// The three axes leave the plane through their tips facing the origin's far side: (1, 1, 1)/√3.
TEST(CollisionGroupEnclosure, ThreeNormalsStoreTheUnitPlaneThroughTheirTips)
{
    Enclosure enclosure;
    enclosure.Feed(Vec3(1, 0, 0));
    enclosure.Feed(Vec3(0, 1, 0));
    enclosure.Feed(Vec3(0, 0, 1));
    EXPECT_NEAR(k_fThird, enclosure.plane.x, 1.0e-6f);
    EXPECT_NEAR(k_fThird, enclosure.plane.y, 1.0e-6f);
    EXPECT_NEAR(k_fThird, enclosure.plane.z, 1.0e-6f);
}

// A normal within 0.99 of a stored one, in any state before 4, changes neither the state nor the stored normals.
TEST(CollisionGroupEnclosure, ARepeatedNormalChangesNothing)
{
    const Vec3 nearlyY = GetNormalised(Vec3(0.1f, 1, 0));      // dot with y: 0.995
    ASSERT_GE(Dot(nearlyY, Vec3(0, 1, 0)), 0.99f);
    const std::vector<std::vector<Vec3>> prefixes = {
        { Vec3(0, 1, 0) },
        { Vec3(0, 1, 0), Vec3(1, 0, 0) },
        { Vec3(1, 0, 0), Vec3(0, 1, 0) },
    };
    for (const std::vector<Vec3>& prefix : prefixes)
    {
        Enclosure enclosure;
        for (const Vec3& n : prefix)
            enclosure.Feed(n);
        const Enclosure before = enclosure;
        enclosure.Feed(nearlyY);
        EXPECT_EQ(before.state, enclosure.state);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(before.normals[i].x == enclosure.normals[i].x && before.normals[i].y == enclosure.normals[i].y);
    }
    // In state 3 a normal above the plane leaves it, whatever its angle to the stored ones.
    Enclosure enclosure;
    for (const Vec3& n : { Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1) })
        enclosure.Feed(n);
    const Vec3 plane = enclosure.plane;
    enclosure.Feed(GetNormalised(Vec3(1, 1, 0)));
    EXPECT_EQ(3, enclosure.state);
    EXPECT_TRUE(plane.x == enclosure.plane.x && plane.y == enclosure.plane.y && plane.z == enclosure.plane.z);
}

// ---- Blocked counts and the fast path -------------------------------------------------------------------------

enum Partner
{
    FREE,
    RESTING,
    STATIC,
    MOVING_IMMOVABLE
};

// The contact X between the hub (free) and a partner, stored as the row says. The blocked count is read at the
// fast-path boundary: with a one-point joint row against a second resting body (blocked 5, points 1, and the
// enclosure state forced to 4) and a filler of free-against-free points, the group is fast exactly while its
// points are fewer than three times the blocked count.
struct BlockedCase
{
    const char* pName;
    Partner partner;
    bool bPartnerIsA;
    int nPoints;
    unsigned int nFlags;
    int nBlocked;
};
const BlockedCase k_blockedCases[] = {
    { "one point against a resting body", RESTING, false, 1, 0, 1 },
    { "three points against a resting body", RESTING, false, 3, 0, 3 },
    { "a resting body as A", RESTING, true, 2, 0, 2 },
    { "against a static body", STATIC, false, 2, 0, 0 },
    { "against a moving immovable body", MOVING_IMMOVABLE, false, 2, KQ::COLLISION_FLAG_B_IMMOVABLE, 0 },
    { "against a free body", FREE, false, 2, 0, 0 },
    { "a joint row against a resting body counts five times", RESTING, false, 2, KQ::COLLISION_FLAG_JOINT, 10 },
    { "a discarded contact against a resting body still counts", RESTING, false, 1, KQ::COLLISION_FLAG_DISCARD, 1 },
};

bool IsFastWithFiller(const BlockedCase& c, int filler)
{
    PairWorld world;
    DynamicObject* pHub = world.AddBody();
    DynamicObject* pPartner = world.AddBody(c.partner == FREE || c.partner == MOVING_IMMOVABLE);
    if (c.partner == STATIC)
        pPartner->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    if (c.partner == MOVING_IMMOVABLE)
        pPartner->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
    DynamicObjectPair* pX = c.bPartnerIsA ? world.Pair(*pPartner, *pHub) : world.Pair(*pHub, *pPartner);
    world.AddContact(*pX, Vec3(), Vec3(0, 1, 0), c.nPoints - 1, c.nFlags);
    world.AddContact(*world.Pair(*pHub, *world.AddBody(false)), Vec3(), Vec3(0, 1, 0), 0, KQ::COLLISION_FLAG_JOINT);
    world.AddContact(*world.Pair(*pHub, *world.AddBody()), Vec3(), Vec3(1, 0, 0), filler - 1);
    world.EndFinding();
    EXPECT_EQ(1u, world.Groups().size());
    EXPECT_TRUE(world.CheckManager());
    return !world.Groups().empty() && world.Groups()[0]->m_bUseFastSolver;
}

TEST(CollisionGroupPath, TheBlockedCountDecidesTheFastPathAtThreeTimesIt)
{
    for (const BlockedCase& c : k_blockedCases)
    {
        SCOPED_TRACE(c.pName);
        const int blocked = c.nBlocked + 5;
        const int points = c.nPoints + 1;
        const int boundary = 3 * blocked - points;         // filler points that make the total 3 x blocked
        EXPECT_TRUE(IsFastWithFiller(c, boundary - 1));
        EXPECT_FALSE(IsFastWithFiller(c, boundary));
    }
}

// A free body between two resting ones, one below and one above, stored with the upper one as A: turned round, its
// normal must point from the resting side, so the two normals are opposed and enclose the body.
TEST(CollisionGroupPath, ABodyHeldBetweenTwoRestingBodiesIsEnclosed)
{
    for (int filler : { 0, 4 })
    {
        SCOPED_TRACE(filler);
        PairWorld world;
        DynamicObject* pBody = world.AddBody();
        DynamicObject* pBelow = world.AddBody(false);
        DynamicObject* pAbove = world.AddBody(false);
        world.AddContact(*world.Pair(*pBody, *pBelow), Vec3(), Vec3(0, 1, 0));     // from below towards the body
        world.AddContact(*world.Pair(*pAbove, *pBody), Vec3(), Vec3(0, 1, 0));     // from the body towards above
        if (filler > 0)
            world.AddContact(*world.Pair(*pBody, *world.AddBody()), Vec3(), Vec3(1, 0, 0), filler - 1);
        world.EndFinding();
        ASSERT_EQ(1u, world.Groups().size());
        // 2 blocked points of 2 + filler: fast while 2 + filler < 6.
        EXPECT_EQ(filler < 4, world.Groups()[0]->m_bUseFastSolver != 0);
    }
}

// One resting body below: blocked 1 of 1 point, but one normal encloses nothing.
TEST(CollisionGroupPath, ContactsThatDoNotEncloseKeepTheMatrixPath)
{
    PairWorld world;
    DynamicObject* pBody = world.AddBody();
    world.AddContact(*world.Pair(*pBody, *world.AddBody(false)), Vec3(), Vec3(0, 1, 0), 2);
    world.EndFinding();
    ASSERT_EQ(1u, world.Groups().size());
    EXPECT_FALSE(world.Groups()[0]->m_bUseFastSolver);
    EXPECT_FALSE(world.Groups()[0]->IsTooLargeForSlowSolver());
}

TEST(CollisionGroupPath, ABodyForcingTheFastSolverSetsItsGroupsFlag)
{
    for (bool bOnB : { false, true })
    {
        PairWorld world;
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody();
        (bOnB ? pB : pA)->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER;
        world.AddContact(*world.Pair(*pA, *pB));
        world.EndFinding();
        ASSERT_EQ(1u, world.Groups().size());
        EXPECT_TRUE(world.Groups()[0]->m_bUseFastSolver);
        EXPECT_TRUE(world.Groups()[0]->IsTooLargeForSlowSolver());
    }
}

// An immovable body that moves: infinite mass or an immovable contact side, holding a node, with some velocity.
struct MovingImmovableCase
{
    const char* pName;
    bool bInfiniteMass, bImmovableBit, bHoldsNode;
    Vec3 v3Linear, v3Angular;
    bool bFlagged;
};
const MovingImmovableCase k_movingImmovableCases[] = {
    { "infinite mass, moving", true, false, true, Vec3(0, 0, 1), Vec3(), true },
    { "immovable contact side, turning", false, true, true, Vec3(), Vec3(0, 2, 0), true },
    { "infinite mass, still", true, true, true, Vec3(), Vec3(), false },
    { "infinite mass without a node", true, true, false, Vec3(1, 0, 0), Vec3(), false },
    { "an ordinary moving body", false, false, true, Vec3(1, 0, 0), Vec3(), false },
};

TEST(CollisionGroupPath, AMovingImmovableBodyIsFlagged)
{
    for (const MovingImmovableCase& c : k_movingImmovableCases)
    {
        SCOPED_TRACE(c.pName);
        PairWorld world;
        DynamicObject* pBody = world.AddBody();
        DynamicObject* pPlatform = world.AddBody(c.bHoldsNode);
        if (c.bInfiniteMass)
            pPlatform->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
        pPlatform->m_v3LinearVelocity = c.v3Linear;
        pPlatform->m_v3AngularVelocity = c.v3Angular;
        world.AddContact(*world.Pair(*pBody, *pPlatform), Vec3(), Vec3(0, 1, 0), 0,
                         c.bImmovableBit ? KQ::COLLISION_FLAG_B_IMMOVABLE : 0u);
        world.EndFinding();
        ASSERT_EQ(1u, world.Groups().size());
        EXPECT_EQ(c.bFlagged, world.Groups()[0]->m_bFixedObjectMoving != 0);
    }
}

// The test runs only while neither group flag is set: a pair counted earlier whose body forces the fast solver
// hides a moving immovable body met later. A group's pairs are counted in the order they were made here: popped
// into the processed list newest first, then each pushed at the head of the group's list.
TEST(CollisionGroupPath, AMovingImmovableBodyIsLookedForOnlyWhileBothFlagsAreClear)
{
    for (bool bForcedFirst : { true, false })
    {
        SCOPED_TRACE(bForcedFirst);
        PairWorld world;
        DynamicObject* pHub = world.AddBody();
        DynamicObject* pForcing = world.AddBody();
        pForcing->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER;
        DynamicObject* pPlatform = world.AddBody();
        pPlatform->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
        pPlatform->m_v3LinearVelocity = Vec3(1, 0, 0);
        DynamicObjectPair* pFirst = world.Pair(*pHub, bForcedFirst ? *pForcing : *pPlatform);
        DynamicObjectPair* pSecond = world.Pair(*pHub, bForcedFirst ? *pPlatform : *pForcing);
        world.AddContact(*pFirst);
        world.AddContact(*pSecond);
        world.EndFinding();
        ASSERT_EQ(1u, world.Groups().size());
        CollisionGroup* pGroup = world.Groups()[0];
        ASSERT_EQ((std::vector<DynamicObjectPair*>{ pFirst, pSecond }), PairWorld::Pairs(pGroup->m_pPairList));
        EXPECT_TRUE(pGroup->m_bUseFastSolver);
        EXPECT_EQ(!bForcedFirst, pGroup->m_bFixedObjectMoving != 0);
    }
}

// ---- The matrix solver's limits -------------------------------------------------------------------------------

struct SizeCase
{
    const char* pName;
    int nCollisions, nObjects;
    bool bFast, bTooLarge;
};
const SizeCase k_sizeCases[] = {
    { "at both limits", 128, 129, false, false },
    { "one contact over", 129, 129, false, true },
    { "one body over", 128, 130, false, true },
    { "small but flagged", 1, 1, true, true },
};

TEST(CollisionGroupPath, TheMatrixSolverTakesGroupsUpToItsLimitsInclusive)
{
    KQ::Globals globals;
    globals.m_nSlowSolverMaxNumCollisions = 128;
    globals.m_nSlowSolverMaxNumObjects = 129;
    for (const SizeCase& c : k_sizeCases)
    {
        SCOPED_TRACE(c.pName);
        CollisionGroup group;
        group.Initialise(&globals, nullptr);
        group.m_nNumCollisions = c.nCollisions;
        group.m_nNumObjects = c.nObjects;
        group.m_bUseFastSolver = c.bFast;
        EXPECT_EQ(c.bTooLarge, group.IsTooLargeForSlowSolver());
    }
}
} // namespace
