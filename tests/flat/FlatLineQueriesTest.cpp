// The flat line queries over a world of three boxes (an ordinary one, a ghost and a collision-disabled one): the
// test flags each admits, the record copied whole into gCOLLISION with its flag word returned, the preset miss, a
// line of no length, and a ray's direction used as given.
#include "flat/FlatShapeChecks.h"
#include "flat/FlatWorldChecks.h"

namespace
{
using FlatTest::HeldBody;
using FlatTest::SameBits;
using KQ::DynamicObject;
using KQ::Vec3;

// Box tops at y = 1: the ordinary box at x = 0, the ghost at x = 5, the disabled one at x = 10.
class FlatLineQueries : public FlatTest::FlatWorldTest
{
protected:
    void SetUp() override
    {
        FlatWorldTest::SetUp();
        m_ghost->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;
        m_disabled->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED;
        for (DynamicObject* pBody : { m_box.Get(), m_ghost.Get(), m_disabled.Get() })
            PhysicsAddDynamicObject(pBody, 0);
    }

    // A ray straight down from y = 10 at x, 20 long.
    static unsigned RayDownAt(float x, unsigned flags)
    {
        return PhysicsTestRayForCollision(x, 10.0f, 0.0f, 0.0f, -1.0f, 0.0f, 20.0f, flags);
    }

    HeldBody m_box{ FlatTest::NewBox(Vec3(0.0f, 0.0f, 0.0f), 1.0f) };
    HeldBody m_ghost{ FlatTest::NewBox(Vec3(5.0f, 0.0f, 0.0f), 1.0f) };
    HeldBody m_disabled{ FlatTest::NewBox(Vec3(10.0f, 0.0f, 0.0f), 1.0f) };
};
} // namespace

// Flags 0 test nothing; 0x1 the ordinary box but not the ghost; 0x9 the ghost too; the disabled box never.
TEST_F(FlatLineQueries, TheTestFlagsChooseTheBodies)
{
    struct FlagCase { const char* pName; float x; unsigned nFlags; DynamicObject* pHit; };
    const FlagCase cases[] =
    {
        { "box, flags 0", 0.0f, 0x0, nullptr },
        { "box, flags 0x1", 0.0f, 0x1, m_box.Get() },
        { "box, flags 0x2", 0.0f, 0x2, nullptr },
        { "box, flags 0x8", 0.0f, 0x8, nullptr },
        { "ghost, flags 0x1", 5.0f, 0x1, nullptr },
        { "ghost, flags 0x9", 5.0f, 0x9, m_ghost.Get() },
        { "disabled, flags 0xB", 10.0f, 0xB, nullptr },
    };
    for (const FlagCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const unsigned result = RayDownAt(c.x, c.nFlags);
        EXPECT_EQ(static_cast<int>(result), CollisionGetFlags());
        EXPECT_EQ(c.pHit != nullptr, (result & KQ::COLLISION_FLAG_OCCURRED) != 0);
        EXPECT_EQ(c.pHit != nullptr ? 1 : 0, CollisionOccurred());
        EXPECT_EQ(c.pHit, CollisionGetObjectA());
        if (c.pHit == nullptr)
            continue;
        EXPECT_EQ(1, CollisionIsObjectA());
        EXPECT_EQ(0, CollisionIsObjectB());
        EXPECT_NEAR(9.0f, CollisionGetIntersectingDepth(), 1e-5f);
        EXPECT_NEAR(0.45f, CollisionGetTime(), 1e-6f);
        float x = 0, y = 0, z = 0;
        CollisionGetPosition(&x, &y, &z);
        EXPECT_NEAR(c.x, x, 1e-5f);
        EXPECT_NEAR(1.0f, y, 1e-5f);
        Vec3 normal;
        CollisionV3GetNormal(&normal);
        EXPECT_NEAR(1.0f, normal.y, 1e-5f);
    }
}

// The whole record of the class query, not a part of it, lands in gCOLLISION: each form against the class call.
TEST_F(FlatLineQueries, TheRecordIsTheClassQuerysWhole)
{
    const Vec3 start(0.25f, 10.0f, 0.0f);
    const Vec3 end(0.25f, -10.0f, 0.5f);
    const KQ::Collision byLine = pPhysics->TestLineForCollision(start, end, 0x1u);
    PhysicsTestLineForCollision(start.x, start.y, start.z, end.x, end.y, end.z, 0x1);
    EXPECT_TRUE(FlatTest::SameRecord(byLine, gCOLLISION));
    memset(static_cast<void*>(&gCOLLISION), 0x55, sizeof gCOLLISION);
    PhysicsV3TestLineForCollision(&start, &end, 0x1);
    EXPECT_TRUE(FlatTest::SameRecord(byLine, gCOLLISION));

    const Vec3 down(0.0f, -1.0f, 0.0f);
    const KQ::Collision byRay = pPhysics->TestLineForCollision(start, down, 20.0f, 0x1u);
    PhysicsTestRayForCollision(start.x, start.y, start.z, down.x, down.y, down.z, 20.0f, 0x1);
    EXPECT_TRUE(FlatTest::SameRecord(byRay, gCOLLISION));
    memset(static_cast<void*>(&gCOLLISION), 0x55, sizeof gCOLLISION);
    PhysicsV3TestRayForCollision(&start, &down, 20.0f, 0x1);
    EXPECT_TRUE(FlatTest::SameRecord(byRay, gCOLLISION));
}

// A miss keeps the preset: time 1, the length as depth, the end as position, the reversed direction as normal.
TEST_F(FlatLineQueries, AMissLeavesThePreset)
{
    const unsigned result = PhysicsTestRayForCollision(0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0xB);
    EXPECT_EQ(0u, result);
    EXPECT_EQ(0, CollisionOccurred());
    EXPECT_EQ(1.0f, CollisionGetTime());
    EXPECT_EQ(10.0f, CollisionGetIntersectingDepth());
    EXPECT_EQ(1.0f, CollisionGetFrictionCoefficient());
    EXPECT_EQ(nullptr, CollisionGetJoint());
    Vec3 position, normal;
    CollisionV3GetPosition(&position);
    CollisionV3GetNormal(&normal);
    EXPECT_TRUE(SameBits(Vec3(0.0f, 0.0f, 30.0f), position));
    EXPECT_TRUE(SameBits(Vec3(-0.0f, -0.0f, -1.0f), normal));
}

// From start to start: no length, direction (0, 1, 0).
TEST_F(FlatLineQueries, ALineOfNoLengthLooksUp)
{
    const Vec3 point(0.0f, 20.0f, 0.0f);
    EXPECT_EQ(0u, PhysicsV3TestLineForCollision(&point, &point, 0x1));
    EXPECT_EQ(0.0f, CollisionGetIntersectingDepth());
    Vec3 normal;
    CollisionV3GetNormal(&normal);
    EXPECT_TRUE(SameBits(Vec3(-0.0f, -1.0f, -0.0f), normal));
}

// The direction is not normalised: a doubled direction reaches twice as far, down to the box from y = 10 with a
// length of 5.
TEST_F(FlatLineQueries, ARaysDirectionIsUsedAsGiven)
{
    EXPECT_FALSE(PhysicsTestRayForCollision(0, 10, 0, 0, -1, 0, 5, 0x1) & KQ::COLLISION_FLAG_OCCURRED);
    const Vec3 start(0, 10, 0), doubled(0, -2, 0);
    EXPECT_TRUE(PhysicsV3TestRayForCollision(&start, &doubled, 5, 0x1) & KQ::COLLISION_FLAG_OCCURRED);
    EXPECT_EQ(m_box.Get(), CollisionGetObjectA());
    float x = 0, y = 0, z = 0;
    CollisionGetPosition(&x, &y, &z);
    EXPECT_NEAR(1.0f, y, 1e-5f);
}
