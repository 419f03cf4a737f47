// What a flat body is made of: mass clamped through the class, friction and restitution as the flat interface
// stores them, the multipliers, user data and visibility, every flag pair (eight that change only their bit, three
// that act through the class), the world-object and moving-list getters, and the user-group filter.
#include "flat/FlatBodyChecks.h"
#include "kq/kqflat.h"
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQ::Vec3;
typedef DynamicObject::Flag Flag;

// A new fixture is made for each test, so flags, mass or user data set by one test never reach the
// next. The three box sizes differ, which keeps the axes of the inertia apart.
class Body : public ::testing::Test
{
protected:
    void SetUp() override { m_body.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(0.5f, 1.0f, 1.5f))); }
    DynamicObject m_body;
};

// One flag of the body with its setter, its getter and its bit, so that the two flag tests can
// loop over one table. The setters take an int and treat any non-zero value as on; the getters
// answer exactly 0 or 1, not the bit itself.
struct FlagPair
{
    const char* pName;
    void (*pSet)(DynamicObject*, int);
    int (*pGet)(DynamicObject*);
    unsigned int nBit;
    bool bThroughClass;     // the setter does more than flip the bit
};

// bThroughClass decides which test takes a row: false sends it to the test that demands nothing
// but the bit changes, true to the one that allows side effects. A setter that also alters inertia
// or velocity would fail the first.
const FlagPair k_flagPairs[] =
{
    { "rotation disabled", DynamicObjectSetRotationDisabled, DynamicObjectIsRotationDisabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED, true },
    { "movement disabled", DynamicObjectSetMovementDisabled, DynamicObjectIsMovementDisabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED, true },
    { "infinite mass", DynamicObjectSetInfiniteMass, DynamicObjectIsInfiniteMass,
      DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS, true },
    { "force fast solver", DynamicObjectSetForceFastSolverEnabled, DynamicObjectIsForceFastSolverEnabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER, false },
    { "all damping disabled", DynamicObjectSetAllDampingDisabled, DynamicObjectIsAllDampingDisabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED, false },
    { "extra stability", DynamicObjectSetExtraStability, DynamicObjectIsExtraStability,
      DynamicObject::DYNAMIC_OBJECT_FLAG_EXTRA_STABILITY, false },
    { "rigid friction disabled", DynamicObjectSetRigidFrictionDisabled, DynamicObjectIsRigidFrictionDisabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_RIGID_FRICTION_DISABLED, false },
    { "collision disabled", DynamicObjectSetCollisionDisabled, DynamicObjectIsCollisionDisabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED, false },
    { "update disabled", DynamicObjectSetUpdateDisabled, DynamicObjectIsUpdateDisabled,
      DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED, false },
    { "ghost", DynamicObjectSetGhost, DynamicObjectIsGhost, DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST, false },
    { "find velocity from next frame", DynamicObjectSetFindVelocityFromNextFrame,
      DynamicObjectGetFindVelocityFromNextFrame, DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME,
      false },
};
} // namespace

TEST_F(Body, MassIsClampedAndTheInertiaFollows)
{
    // Both starting values are read before the first SetMass, as the later checks are ratios to
    // them: twice the mass must give twice the inertia and half the inverse mass.
    const float inertia = m_body.m_m33BodyInertia[0].x;
    const float mass = DynamicObjectGetMass(&m_body);
    DynamicObjectSetMass(&m_body, 2.0f * mass);
    EXPECT_EQ(2.0f * mass, DynamicObjectGetMass(&m_body));
    EXPECT_FLOAT_EQ(1.0f / (2.0f * mass), DynamicObjectGetInverseMass(&m_body));
    EXPECT_FLOAT_EQ(2.0f * inertia, m_body.m_m33BodyInertia[0].x);
    // The limits are 1e-9 and 1e9. A mass of 0 is raised to the lower one, which keeps the inverse
    // finite at 1e9; 2e9 is cut to the upper one, with an inverse of 1e-9.
    DynamicObjectSetMass(&m_body, 0.0f);
    EXPECT_EQ(1.0e-9f, DynamicObjectGetMass(&m_body));
    EXPECT_EQ(1.0e9f, DynamicObjectGetInverseMass(&m_body));
    DynamicObjectSetMass(&m_body, 2.0e9f);
    EXPECT_EQ(1.0e9f, DynamicObjectGetMass(&m_body));
    EXPECT_EQ(1.0e-9f, DynamicObjectGetInverseMass(&m_body));
}

TEST_F(Body, TheCentreOffsetGoesThroughTheClass)
{
    // Moving the body first shows that the offset is added to the position: (10, 0, 0) and (0, 1,
    // 0) give a world centre of (10, 1, 0).
    m_body.SetPosition(Vec3(10.0f, 0.0f, 0.0f));
    DynamicObjectSetCenterOffset(&m_body, 0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(10.0f, 1.0f, 0.0f), m_body.m_v3CenterOfMass, 0.0f));
    const Vec3 offset = FlatTest::Marked(0.0f, 0.0f, 2.0f);
    DynamicObjectV3SetCenterOffset(&m_body, &offset);
    float x, y, z;
    DynamicObjectGetCenterOffset(&m_body, &x, &y, &z);
    EXPECT_TRUE(x == 0.0f && y == 0.0f && z == 2.0f);
    // gV3 is shared by the plain getters, so it is compared before another call can overwrite it.
    // The match includes the marked fourth float, which x, y and z cannot show.
    EXPECT_TRUE(FlatTest::SameBits(offset, gV3));
    Vec3 out;
    DynamicObjectV3GetCenterOffset(&m_body, &out);
    EXPECT_TRUE(FlatTest::SameBits(offset, out));
}

TEST_F(Body, FrictionIsStoredAsItsMagnitudeAndRestitutionClampedToPlusOrMinusOne)
{
    // The starting value of -1 has to be read before the first setter call replaces it.
    EXPECT_EQ(-1.0f, DynamicObjectGetRestitution(&m_body));
    DynamicObjectSetFriction(&m_body, -0.7f);
    EXPECT_EQ(0.7f, DynamicObjectGetFriction(&m_body));
    const struct
    {
        float fIn, fStored;
    } restitutions[] = { { 2.0f, 1.0f }, { -3.0f, -1.0f }, { 0.25f, 0.25f }, { 1.0f, 1.0f }, { -1.0f, -1.0f } };
    for (const auto& r : restitutions)
    {
        DynamicObjectSetRestitution(&m_body, r.fIn);
        EXPECT_EQ(r.fStored, DynamicObjectGetRestitution(&m_body)) << r.fIn;
    }
    // NaN is neither above 1 nor below -1, so the clamp lets it through. It needs isnan, because
    // NaN is not equal even to itself.
    DynamicObjectSetRestitution(&m_body, NAN);
    EXPECT_TRUE(std::isnan(DynamicObjectGetRestitution(&m_body)));
}

TEST_F(Body, MultipliersUserDataAndVisibilityAreStoredAsGiven)
{
    // Static, because m_body is a fixture member and outlives the test's locals, and it still
    // holds this pointer when it is destroyed.
    static int s_data;
    DynamicObjectSetGravityMult(&m_body, -0.5f);
    EXPECT_EQ(-0.5f, DynamicObjectGetGravityMult(&m_body));
    DynamicObjectSetRestTimeMultiplier(&m_body, 3.0f);
    EXPECT_EQ(3.0f, DynamicObjectGetRestTimeMultiplier(&m_body));
    DynamicObjectSetUserData(&m_body, &s_data);
    EXPECT_EQ(&s_data, DynamicObjectGetUserData(&m_body));
    EXPECT_EQ(1, DynamicObjectIsVisible(&m_body));
    DynamicObjectSetVisible(&m_body, 0);
    EXPECT_EQ(0, DynamicObjectIsVisible(&m_body));
    // Any non-zero value is stored as 1, so -5 does not survive as it is.
    DynamicObjectSetVisible(&m_body, -5);
    EXPECT_EQ(1, m_body.m_bVisible);
}

// Each of the eight plain setters sets and clears its own bit, from a word where every other bit is set and from
// one where none is, and changes nothing else of the body: its frames, velocities and inertia stay.
TEST_F(Body, EachPlainFlagSetterChangesOnlyItsBit)
{
    // The velocity is not zero so that a plain setter which stopped the body would differ from the
    // twin.
    m_body.m_v3LinearVelocity = Vec3(1.0f, 2.0f, 3.0f);
    DynamicObject twin;
    twin.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(0.5f, 1.0f, 1.5f)));
    twin.m_v3LinearVelocity = m_body.m_v3LinearVelocity;
    for (const FlagPair& pair : k_flagPairs)
    {
        if (pair.bThroughClass)
            continue;
        SCOPED_TRACE(pair.pName);
        for (const unsigned int others : { 0u, ~pair.nBit })
        {
            // The word is written directly, so no class setter runs and the inertia stays unscaled
            // even when the rotation-disabled bit is among the others. For a bit of 4 the second
            // word is 0xFFFFFFFB: setting gives 0xFFFFFFFF, clearing gives 0xFFFFFFFB again.
            m_body.m_nFlags = others;
            // 7 has three bits set, so a setter that merged the argument into the word, instead of
            // testing it for zero, would be caught.
            pair.pSet(&m_body, 7);
            EXPECT_EQ(others | pair.nBit, m_body.m_nFlags);
            EXPECT_EQ(1, pair.pGet(&m_body));
            pair.pSet(&m_body, 0);
            EXPECT_EQ(others & ~pair.nBit, m_body.m_nFlags);
            EXPECT_EQ(0, pair.pGet(&m_body));
            // The twin takes the same flags, so that any difference found next lies elsewhere in
            // the body.
            twin.m_nFlags = m_body.m_nFlags;
            EXPECT_TRUE(FlatTest::SameMotion(twin, m_body));
            EXPECT_TRUE(FlatTest::SameMassProperties(twin, m_body));
        }
    }
    m_body.m_nFlags = 0;
}

// The three that act through the class: rotation-disabled scales the inertia by 10000 once, movement-disabled
// stops the body, infinite mass only sets its bit; each sets and clears its bit.
TEST_F(Body, TheThreeClassFlagSettersDoWhatTheClassDoes)
{
    for (const FlagPair& pair : k_flagPairs)
    {
        if (!pair.bThroughClass)
            continue;
        SCOPED_TRACE(pair.pName);
        pair.pSet(&m_body, 1);
        EXPECT_EQ(1, pair.pGet(&m_body));
        pair.pSet(&m_body, 0);
        EXPECT_EQ(0, pair.pGet(&m_body));
    }
    const float inertia = m_body.m_m33BodyInertia[1].y;
    DynamicObjectSetRotationDisabled(&m_body, 1);
    // A second non-zero call must see that the flag is already on; scaling again would give a
    // factor of 100000000 instead of 10000. The clearing call then has to divide the factor out
    // once.
    DynamicObjectSetRotationDisabled(&m_body, 2);
    EXPECT_FLOAT_EQ(inertia * 10000.0f, m_body.m_m33BodyInertia[1].y);
    DynamicObjectSetRotationDisabled(&m_body, 0);
    EXPECT_FLOAT_EQ(inertia, m_body.m_m33BodyInertia[1].y);

    // The loop above has already switched movement off and on again, so the velocities are set
    // here, just before the call that must clear them.
    m_body.m_v3LinearVelocity = Vec3(1.0f, 0.0f, 0.0f);
    m_body.m_v3AngularVelocity = Vec3(0.0f, 1.0f, 0.0f);
    DynamicObjectSetMovementDisabled(&m_body, 1);
    EXPECT_TRUE(FlatTest::SameBits(Vec3(), m_body.m_v3LinearVelocity));
    EXPECT_TRUE(FlatTest::SameBits(Vec3(), m_body.m_v3AngularVelocity));
}

TEST_F(Body, TheWorldObjectAndMovingListAreReadFromTheBody)
{
    EXPECT_EQ(0, DynamicObjectIsWorldObject(&m_body));
    EXPECT_EQ(0, DynamicObjectIsInMovingList(&m_body));
    FlatTest::MovingMark moving;
    moving.Mark(m_body);
    EXPECT_EQ(1, DynamicObjectIsInMovingList(&m_body));
    // The mark is taken off while moving still exists, since m_body lives longer than this local.
    FlatTest::MovingMark::Unmark(m_body);
    DynamicObject world;
    world.InitialiseAsWorldObject();
    EXPECT_EQ(1, DynamicObjectIsWorldObject(&world));
}

// The item id is stored as its bit, which is what the getter gives back: 35 names the item of 3, bit 8.
TEST_F(Body, UserGroupsFilterCollisionsByItemBit)
{
    const int group = DynamicObjectCreateUserGroup();
    // Compared with the group before it and not with a fixed number, as other tests in the same
    // process may have created groups.
    EXPECT_EQ(group + 1, DynamicObjectCreateUserGroup());
    DynamicObject other;
    other.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
    DynamicObjectSetUserGroup(&m_body, group);
    DynamicObjectSetUserGroup(&other, group);
    EXPECT_EQ(group, DynamicObjectGetUserGroup(&m_body));
    // Only the low five bits of the id count: 35 & 31 = 3, and 1 << 3 = 8.
    DynamicObjectSetUserGroupItemId(&m_body, 35);
    EXPECT_EQ(8, DynamicObjectGetUserGroupItemId(&m_body));
    DynamicObjectSetUserGroupItemId(&other, 4);
    EXPECT_EQ(1, DynamicObjectIsAllowedToCollideWith(&m_body, &other));
    // 36 & 31 = 4, the item of the other body, so this blocks the pair just as 4 would; allowing 4
    // below undoes it.
    DynamicObjectDisallowCollisionWithUserGroupItemId(&m_body, 36);
    EXPECT_EQ(0, DynamicObjectIsAllowedToCollideWith(&m_body, &other));
    EXPECT_EQ(1, DynamicObjectIsAllowedToCollideWith(&other, &m_body));    // asked of one side only
    DynamicObjectAllowCollisionWithUserGroupItemId(&m_body, 4);
    EXPECT_EQ(1, DynamicObjectIsAllowedToCollideWith(&m_body, &other));
    EXPECT_EQ(0, DynamicObjectIsAllowedToCollideWith(&m_body, nullptr));
    // Item 31 is the highest and uses the sign bit, so the getter's int is negative; callers must
    // test it against 0 and not for being greater than 0.
    DynamicObjectSetUserGroupItemId(&m_body, 31);
    EXPECT_EQ(static_cast<int>(0x80000000u), DynamicObjectGetUserGroupItemId(&m_body));
}
