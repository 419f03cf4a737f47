// The flat world box, gravity and limits: round trips against the world's own fields, the registers each form
// writes or leaves, and the fourth floats each form keeps.
#include "flat/FlatShapeChecks.h"
#include "flat/FlatWorldChecks.h"

namespace
{
using FlatTest::FlatWorldTest;
using FlatTest::Marked;
using FlatTest::Registers;
using FlatTest::SameBits;
using FlatTest::SameRegisters;
using KQ::AABB;
using KQ::Physics;
using KQ::Vec3;

struct LimitCase
{
    const char* pName;
    void (*pSet)(int);
    int (*pGet)();
    int Physics::*pField;
};

const LimitCase k_limitCases[] =
{
    { "collisions", PhysicsSetMaxNumCollisions, PhysicsGetMaxNumCollisions, &Physics::m_nMaxNumCollisions },
    { "moving objects", PhysicsSetMaxNumMovingObjects, PhysicsGetMaxNumMovingObjects,
      &Physics::m_nMaxNumMovingObjects },
    { "slow-solver collisions", PhysicsSetSlowSolverMaxNumCollisions, PhysicsGetSlowSolverMaxNumCollisions,
      &Physics::m_nSlowSolverMaxNumCollisions },
    { "slow-solver objects", PhysicsSetSlowSolverMaxNumObjects, PhysicsGetSlowSolverMaxNumObjects,
      &Physics::m_nSlowSolverMaxNumObjects },
    { "object pairs", PhysicsSetMaxNumObjectPairs, PhysicsGetMaxNumObjectPairs, &Physics::m_nMaxNumObjectPairs },
};
} // namespace

// Each setter stores its int unchecked and only marks the set-up changed; the getter reads it back.
TEST_F(FlatWorldTest, EachLimitIsStoredAndReadBackAndMarksTheSetUpChanged)
{
    for (const LimitCase& c : k_limitCases)
    {
        SCOPED_TRACE(c.pName);
        for (int value : { 123, 0, -7 })
        {
            PhysicsSetupSimulation(0);
            ASSERT_FALSE(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
            c.pSet(value);
            EXPECT_EQ(value, pPhysics->*c.pField);
            EXPECT_EQ(value, c.pGet());
            EXPECT_TRUE(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
            c.pSet(64);                         // a usable value for the next set-up
        }
    }
}

// The type crosses as an int, an invalid one included, and reads back unchanged; the world files nothing under it.
TEST_F(FlatWorldTest, TheSpatialDivisionTypeIsAnIntBothWays)
{
    for (int type : { 0, 1, 2, 3, 4, 5, -1, 1000000 })
    {
        SCOPED_TRACE(type);
        PhysicsSetSpacialDivisionType(type);
        EXPECT_EQ(type, PhysicsGetSpacialDivisionType());
        EXPECT_EQ(type, static_cast<int>(pPhysics->m_nSpacialDivisionType));
        PhysicsSetupSimulation(0);
        EXPECT_EQ(type >= 0 && type <= 4, pPhysics->m_pSpaceDivision != nullptr);
    }
}

// The plain forms give the box by centre and full size; the getters leave a copy of the world box in gAABB.
TEST_F(FlatWorldTest, ThePlainWorldBoxIsGivenByFullSizeAndReadThroughGAABB)
{
    PhysicsSetWorldDimensions(0, 0, 0, 10, 20, 30);
    EXPECT_TRUE(SameBits(AABB(Vec3(), Vec3(5, 10, 15)), pPhysics->GetWorldDimensions()));
    EXPECT_TRUE(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);

    const Registers before = Registers::Mark();
    float cx = 9, cy = 9, cz = 9, sx = 9, sy = 9, sz = 9;
    PhysicsGetWorldDimensions(&cx, &cy, &cz, &sx, &sy, &sz);
    EXPECT_EQ(0.0f, cx);
    EXPECT_EQ(0.0f, cy);
    EXPECT_EQ(0.0f, cz);
    EXPECT_EQ(10.0f, sx);
    EXPECT_EQ(20.0f, sy);
    EXPECT_EQ(30.0f, sz);
    Registers expected = before;
    expected.aabb = pPhysics->GetWorldDimensions();
    EXPECT_TRUE(SameRegisters(expected, Registers::Now()));

    // The AABB form gives the box itself, half extents and all, and leaves gAABB alone.
    Registers::Mark();
    const Registers marked = Registers::Now();
    AABB box = Marked(AABB(Vec3(7, 7, 7), Vec3(7, 7, 7)));
    PhysicsAABBGetWorldDimensions(&box);
    EXPECT_TRUE(SameBits(AABB(Vec3(), Vec3(5, 10, 15)), box));
    EXPECT_TRUE(SameRegisters(marked, Registers::Now()));
}

// The V3 setter passes the size through gV3 and keeps the centre's fourth float; the getter writes the centre whole
// and the size with a fourth float of 0.
TEST_F(FlatWorldTest, TheV3WorldBoxPassesTheSizeThroughGV3)
{
    const Vec3 centre = Marked(500, 1, 2);
    const Vec3 size = Marked(100, 200, 300);
    const Registers before = Registers::Mark();
    PhysicsV3SetWorldDimensions(&centre, &size);
    Registers expected = before;
    expected.v3 = size;
    EXPECT_TRUE(SameRegisters(expected, Registers::Now()));
    const AABB& world = pPhysics->GetWorldDimensions();
    EXPECT_TRUE(SameBits(centre, world.m_v3Centre));
    EXPECT_TRUE(SameBits(Vec3(50, 100, 150), world.m_v3HalfExtent));

    Registers::Mark();
    expected = Registers::Now();
    expected.aabb = world;
    Vec3 centreOut = Marked(9, 9, 9), sizeOut = Marked(9, 9, 9);
    PhysicsV3GetWorldDimensions(&centreOut, &sizeOut);
    EXPECT_TRUE(SameBits(centre, centreOut));
    EXPECT_TRUE(SameBits(Vec3(100, 200, 300), sizeOut));
    EXPECT_TRUE(SameRegisters(expected, Registers::Now()));
}

// The AABB setter takes centre and half extent as they are, through gAABB.
TEST_F(FlatWorldTest, TheAABBWorldBoxPassesThroughGAABB)
{
    const AABB box = Marked(AABB(Vec3(1, 2, 3), Vec3(4, 5, 6)));
    const Registers before = Registers::Mark();
    PhysicsAABBSetWorldDimensions(&box);
    Registers expected = before;
    expected.aabb = box;
    EXPECT_TRUE(SameRegisters(expected, Registers::Now()));
    EXPECT_TRUE(SameBits(box, pPhysics->GetWorldDimensions()));
}

// The V3 setter stores all four floats; the plain one a fourth float of 0. The plain getter passes the whole vector
// through gV3; the V3 getter writes it whole. Neither marks the set-up changed; both keep the magnitude.
TEST_F(FlatWorldTest, GravityKeepsItsFourthFloatInTheV3Forms)
{
    PhysicsSetupSimulation(0);
    const Vec3 g = Marked(0.0f, -3.0f, 4.0f);
    PhysicsV3SetGravity(&g);
    EXPECT_TRUE(SameBits(g, pPhysics->m_v3Gravity));
    EXPECT_EQ(5.0f, pPhysics->m_fGravityMagnitude);
    EXPECT_FALSE(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);

    Vec3 out = Marked(9, 9, 9);
    PhysicsV3GetGravity(&out);
    EXPECT_TRUE(SameBits(g, out));

    const Registers before = Registers::Mark();
    float x = 9, y = 9, z = 9;
    PhysicsGetGravity(&x, &y, &z);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(-3.0f, y);
    EXPECT_EQ(4.0f, z);
    Registers expected = before;
    expected.v3 = g;
    EXPECT_TRUE(SameRegisters(expected, Registers::Now()));

    PhysicsSetGravity(1.0f, 2.0f, 2.0f);
    EXPECT_TRUE(SameBits(Vec3(1.0f, 2.0f, 2.0f), pPhysics->m_v3Gravity));
    EXPECT_EQ(3.0f, pPhysics->m_fGravityMagnitude);
}
