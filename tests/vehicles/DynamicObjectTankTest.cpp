// The tank's life outside the step: construction, the body Initialise builds (its two parts, the ten lines to the
// bit, mass and inertia), building again outside and inside a world, refused blocks, the controls and Finalise.
#include "kq/vehicles/DynamicObjectTank.h"
#include "dynamics/TestWorld.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "support/Held.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>

namespace
{
using KQ::DynamicObjectTank;
using KQ::Vec3;
using KQTest::Held;

// Copies the bytes with memcpy because reading a float through an unsigned pointer breaks the
// aliasing rules. Comparing bits is stricter than comparing floats: 0.0f equals -0.0f as a float,
// but their bits differ.
unsigned BitsOf(float x)
{
    unsigned bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

// The float bits of the table's values: 1.2, -1.2, -0.4, the end lines' -0.79999995 and the others' -0.9.
constexpr unsigned k_nRight = 0x3F99999A;
constexpr unsigned k_nLeft = 0xBF99999A;
constexpr unsigned k_nTop = 0xBECCCCCD;
// One float step nearer zero than -0.8f, whose last hex digit is D. Writing -0.8f here would fail
// the bit comparison.
constexpr unsigned k_nShortEnd = 0xBF4CCCCC;
constexpr unsigned k_nLongEnd = 0xBF666666;

// One x and one z serve both ends of a line, since the lines are vertical and only y changes.
struct LineRow
{
    unsigned nX;
    float fZ;
    unsigned nEndY;
};
// The row number is the line's index in the built list, so the order matters: right before left,
// from z = 2 down to z = -2. From the top at -0.4 the four end lines reach down about 0.4 and the
// six between them 0.5.
const LineRow k_lineRows[DynamicObjectTank::k_nNumLines] = {
    { k_nRight, 2.0f, k_nShortEnd }, { k_nLeft, 2.0f, k_nShortEnd },   { k_nRight, 1.3f, k_nLongEnd },
    { k_nLeft, 1.3f, k_nLongEnd },   { k_nRight, 0.0f, k_nLongEnd },   { k_nLeft, 0.0f, k_nLongEnd },
    { k_nRight, -1.3f, k_nLongEnd }, { k_nLeft, -1.3f, k_nLongEnd },   { k_nRight, -2.0f, k_nShortEnd },
    { k_nLeft, -2.0f, k_nShortEnd },
};

// Compares exactly, which holds because the tests expect values that were stored or zeroed, not
// computed.
void ExpectValues(const DynamicObjectTank& tank, float inputA, float inputB, float speedA, float speedB)
{
    EXPECT_EQ(inputA, tank.m_fInputA);
    EXPECT_EQ(inputB, tank.m_fInputB);
    EXPECT_EQ(speedA, tank.m_fTrackSpeedA);
    EXPECT_EQ(speedB, tank.m_fTrackSpeedB);
}

// The cast is unchecked, so call this only on a tank whose shape is known to be there; a tank
// without one would give a null reference.
KQ::CollisionObjectCombo& ShapeOf(const DynamicObjectTank& tank)
{
    return *static_cast<KQ::CollisionObjectCombo*>(tank.m_pCollisionObject);
}
} // namespace

TEST(DynamicObjectTank, ANewTankHasNoShapeAndZeroValues)
{
    Held<DynamicObjectTank> tank(DynamicObjectTank::CreateNew());
    ASSERT_TRUE(tank);
    ExpectValues(*tank, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(nullptr, tank->m_pCollisionObject);
    EXPECT_EQ(0, tank->m_lineIntersections.GetCount());
    // The single reference is the one CreateNew gives; Held takes it over without adding another.
    EXPECT_EQ(1, tank->m_nRefCount);
}

// The box of 2.6 × 1 × 4.4 at density 10 about the origin: mass 114.4, inertia m(b² + c²)/12 about each axis.
TEST(DynamicObjectTank, InitialiseBuildsTheBoxAndTheTenLines)
{
    Held<DynamicObjectTank> tank(DynamicObjectTank::CreateNew());
    ASSERT_TRUE(tank);
    tank->Initialise();
    ASSERT_NE(nullptr, tank->m_pCollisionObject);
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_COMBO, tank->m_pCollisionObject->nCollisionObjectType);
    KQ::CollisionObjectCombo& shape = ShapeOf(*tank);
    // A count of 1 means the tank is the sole owner. A second reference left over from the build
    // would keep the shape alive after the tank lets go.
    EXPECT_EQ(1, shape.m_nRefCount);
    ASSERT_EQ(2, shape.GetNumCollisionObjects());

    KQ::CollisionObjectSimple* pHull = shape.GetCollisionObject(0);
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_CONVEX, pHull->nCollisionObjectType);
    EXPECT_EQ(1, pHull->m_nRefCount);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pHull->GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.3f, 0.5f, 2.2f), pHull->GetAABB().m_v3HalfExtent, 0.0f));
    EXPECT_EQ(0x3FA66666u, BitsOf(pHull->GetAABB().m_v3HalfExtent.x));

    KQ::CollisionObjectSimple* pPart = shape.GetCollisionObject(1);
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_LINE_LIST, pPart->nCollisionObjectType);
    // The combo's own pointer to its line list names the same part as index 1 and, as the count
    // below shows, holds no reference of its own.
    EXPECT_EQ(pPart, shape.pLineList);
    EXPECT_EQ(1, pPart->m_nRefCount);
    const auto& lines = static_cast<KQ::CollisionObjectLineList*>(pPart)->aLines;
    ASSERT_EQ(DynamicObjectTank::k_nNumLines, lines.GetCount());
    for (int i = 0; i < DynamicObjectTank::k_nNumLines; ++i)
    {
        SCOPED_TRACE(i);
        const LineRow& row = k_lineRows[i];
        const Vec3& start = lines[i].v3Start;
        const Vec3& end = lines[i].v3End;
        EXPECT_EQ(row.nX, BitsOf(start.x));
        EXPECT_EQ(row.nX, BitsOf(end.x));
        EXPECT_EQ(k_nTop, BitsOf(start.y));
        EXPECT_EQ(row.nEndY, BitsOf(end.y));
        EXPECT_EQ(BitsOf(row.fZ), BitsOf(start.z));
        EXPECT_EQ(BitsOf(row.fZ), BitsOf(end.z));
    }

    EXPECT_NEAR(114.4f, tank->m_fMass, 1.0e-3f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), tank->m_v3CenterOffset, 1.0e-6f));
    const float m = tank->m_fMass;
    // Each axis takes the squares of the two sides across it: about 194.1 for x, 249.0 for y and
    // 74.0 for z at a mass of 114.4. The measured mass is used, so a small error in it is not
    // counted again here.
    const Vec3 inertia(m * (1.0f + 4.4f * 4.4f) / 12.0f, m * (2.6f * 2.6f + 4.4f * 4.4f) / 12.0f,
                       m * (2.6f * 2.6f + 1.0f) / 12.0f);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const float expected = row == column ? inertia[row] : 0.0f;
            EXPECT_NEAR(expected, tank->m_m33BodyInertia[row][column], 1.0e-3f) << row << ", " << column;
        }
    }
    ASSERT_EQ(DynamicObjectTank::k_nNumLines, tank->m_lineIntersections.GetCount());
    // A depth of -1 marks a record with no hit; the last of the ten is checked.
    EXPECT_EQ(-1.0f, tank->m_lineIntersections[9].m_fIntersectionDepth);
}

// Outside a world a second Initialise lets the first body go (nothing leaks; the listener checks) and zeroes the
// values; inside one it changes nothing at all.
TEST(DynamicObjectTank, InitialiseAgainRebuildsOutsideTheWorldOnly)
{
    Held<DynamicObjectTank> tank(DynamicObjectTank::CreateNew());
    ASSERT_TRUE(tank);
    tank->Initialise();
    // Inputs, speeds and mass are all moved off their built values, so that a rebuild which
    // skipped one of them would show.
    tank->UpdateControls(0.5f, -0.25f);
    tank->m_fTrackSpeedA = 3.0f;
    tank->m_fTrackSpeedB = -1.0f;
    tank->SetMass(300.0f);
    tank->Initialise();
    ASSERT_NE(nullptr, tank->m_pCollisionObject);
    EXPECT_EQ(1, tank->m_pCollisionObject->m_nRefCount);
    ExpectValues(*tank, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(114.4f, tank->m_fMass, 1.0e-3f);

    KQTest::TestWorld world;
    ASSERT_TRUE(world.Get());
    world->AddDynamicObject(tank.Get(), true);
    ASSERT_TRUE(tank->m_bInWorld);
    tank->UpdateControls(0.5f, -0.25f);
    // Only the first track speed is set; the second still holds the 0 left by the rebuild, which
    // is why 0 is expected below.
    tank->m_fTrackSpeedA = 3.0f;
    KQ::CollisionObject* pShape = tank->m_pCollisionObject;
    const int number = tank->m_nObjectNumber;
    tank->Initialise();
    EXPECT_EQ(pShape, tank->m_pCollisionObject);
    EXPECT_EQ(number, tank->m_nObjectNumber);
    ExpectValues(*tank, 0.5f, -0.25f, 3.0f, 0.0f);
    EXPECT_NE(nullptr, tank->m_pMovingListNode);
}

// Every block of the build refused in turn, on a new tank and on one already built: the tank is either whole or
// without a shape, which the world will not take, and nothing leaks.
TEST(DynamicObjectTank, ABuildWithTooFewBlocksLeavesNoHalfTank)
{
    for (bool rebuilt : { false, true })
    {
        SCOPED_TRACE(rebuilt);
        bool completed = false;
        int failures = 0;
        // Each pass allows one more block than the last until the build completes. The cap of 40
        // ends the loop if it never does, and the check on completed then fails.
        for (int allowed = 0; !completed && allowed < 40; ++allowed)
        {
            SCOPED_TRACE(allowed);
            Held<DynamicObjectTank> tank(DynamicObjectTank::CreateNew());
            ASSERT_TRUE(tank);
            if (rebuilt)
                tank->Initialise();
            // The refusal starts after the tank and its first build exist, so it meets only the
            // Initialise under test. It ends before the checks, because the world made below needs
            // blocks of its own.
            KQTest::RefusedBlocks refused(allowed);
            tank->Initialise();
            refused.End();
            if (tank->m_pCollisionObject)
            {
                EXPECT_EQ(2, ShapeOf(*tank).GetNumCollisionObjects());
                EXPECT_EQ(DynamicObjectTank::k_nNumLines, tank->m_lineIntersections.GetCount());
                EXPECT_NEAR(114.4f, tank->m_fMass, 1.0e-3f);
                completed = true;
                continue;
            }
            // With rebuilt set the tank had a whole body before this call, yet a failed build must
            // still leave it empty: the old body is not put back.
            ++failures;
            EXPECT_EQ(0, tank->m_lineIntersections.GetCount());
            EXPECT_EQ(0.0f, tank->m_fMass);
            KQTest::TestWorld world;
            ASSERT_TRUE(world.Get());
            world->AddDynamicObject(tank.Get(), true);
            EXPECT_FALSE(tank->m_bInWorld);
        }
        EXPECT_TRUE(completed);
        // The allowance starts at 0 and rises by one, so failures ends as the smallest number of
        // blocks with which the build completes.
        EXPECT_GE(failures, 5);         // the compound, the box, its record, the lines and the line records at least
    }
}

TEST(DynamicObjectTank, TheControlsStoreFiniteInputsOnlyAndKeepTheTrackSpeeds)
{
    struct Case
    {
        const char* pName;
        float fInputA, fInputB, fStoredA, fStoredB;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The two inputs are judged separately: a NaN on one side leaves 0 there while 0.5 on the
    // other is stored. Finite values are kept as given, so 5 stays 5 and is not cut to 1.
    const Case cases[] = {
        { "plain", 0.75f, -1.0f, 0.75f, -1.0f },
        { "inside the dead band: kept until the update", 0.004f, -0.001f, 0.004f, -0.001f },
        { "beyond 1", 5.0f, -3.0f, 5.0f, -3.0f },
        { "not a number", nan, 0.5f, 0.0f, 0.5f },
        { "infinite", 0.5f, -inf, 0.5f, 0.0f },
        { "both infinite", inf, nan, 0.0f, 0.0f },
    };
    Held<DynamicObjectTank> tank(DynamicObjectTank::CreateNew());
    ASSERT_TRUE(tank);
    tank->Initialise();
    // Speeds other than zero show that neither UpdateControls nor ClearControls touches them.
    tank->m_fTrackSpeedA = 2.0f;
    tank->m_fTrackSpeedB = -2.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        tank->UpdateControls(c.fInputA, c.fInputB);
        ExpectValues(*tank, c.fStoredA, c.fStoredB, 2.0f, -2.0f);
        // Clearing also makes the next row start from zero inputs.
        tank->ClearControls();
        ExpectValues(*tank, 0.0f, 0.0f, 2.0f, -2.0f);
    }
}

// Finalise empties the body and keeps the tank's own values; the tank can then be built again.
TEST(DynamicObjectTank, FinaliseEmptiesTheBodyAndTheTankCanBeBuiltAgain)
{
    Held<DynamicObjectTank> tank(DynamicObjectTank::CreateNew());
    ASSERT_TRUE(tank);
    tank->Initialise();
    tank->UpdateControls(1.0f, 0.5f);
    tank->m_fTrackSpeedA = 4.0f;
    tank->Finalise();
    EXPECT_EQ(nullptr, tank->m_pCollisionObject);
    EXPECT_EQ(0.0f, tank->m_fMass);
    // The inputs and the first track speed survive Finalise; it is the Initialise below that
    // zeroes them.
    ExpectValues(*tank, 1.0f, 0.5f, 4.0f, 0.0f);
    tank->Initialise();
    EXPECT_NE(nullptr, tank->m_pCollisionObject);
    // Ten records again, not twenty: the rebuild does not add to those of the first body.
    EXPECT_EQ(DynamicObjectTank::k_nNumLines, tank->m_lineIntersections.GetCount());
    ExpectValues(*tank, 0.0f, 0.0f, 0.0f, 0.0f);
}
