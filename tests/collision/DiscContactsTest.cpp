// The two disc functions that report contacts: parallel facing discs, and a moving disc's rim against a cylinder,
// on cases worked out by hand.
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/DiscContacts.h"
#include "collision/ContactRecorder.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;

// The reports of one call, with the shapes of a plain (unswapped) test.
class DiscContacts : public ::testing::Test
{
protected:
    KQ::CollisionCallData CallData() { return KQTest::MakeCallData(m_recorder, &m_a, &m_b, true); }

    void ExpectContact(int i, const Vec3& position, const Vec3& normal, float time, float depth) const
    {
        SCOPED_TRACE(testing::Message() << "contact " << i);
        const KQ::Collision& contact = m_recorder[i];
        EXPECT_TRUE(KQTest::Vec3Near(position, contact.v3Position, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(normal, contact.v3Normal, k_fTolerance));
        EXPECT_NEAR(time, contact.fTime, k_fTolerance);
        EXPECT_NEAR(depth, contact.fIntersectingDepth, k_fTolerance);
        EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, contact.nFlags);
        EXPECT_EQ(&m_a, contact.pCollisionObjectA);
        EXPECT_EQ(&m_b, contact.pCollisionObjectB);
    }

    KQ::CollisionObjectCylinder m_a, m_b;
    ContactRecorder m_recorder;
};

// A's cap in the plane y = 0 (its solid above, normal +y), B's 0.1 above it (its solid below): 0.1 deep wherever
// they overlap.
const Vec3 k_v3Up(0, 1, 0);
const Vec3 k_v3Down(0, -1, 0);

TEST_F(DiscContacts, ConcentricParallelDiscsReportFourPointsOfTheSmallerRim)
{
    KQ::CollisionCallData callData = CallData();
    KQ::NewParallelDiscCollisions(Vec3(), k_v3Up, 1.0f, Vec3(0, 0.1f, 0), k_v3Down, 2.0f, &callData);
    ASSERT_EQ(4, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 0, -1), k_v3Up, 0.0f, 0.1f);
    ExpectContact(1, Vec3(0, 0, 1), k_v3Up, 0.0f, 0.1f);
    ExpectContact(2, Vec3(1, 0, 0), k_v3Up, 0.0f, 0.1f);
    ExpectContact(3, Vec3(-1, 0, 0), k_v3Up, 0.0f, 0.1f);
}

TEST_F(DiscContacts, ParallelDiscsStopAtTheFirstReportTheCallbackRefuses)
{
    m_recorder.m_bResult = false;
    KQ::CollisionCallData callData = CallData();
    KQ::NewParallelDiscCollisions(Vec3(), k_v3Up, 1.0f, Vec3(0, 0.1f, 0), k_v3Down, 2.0f, &callData);
    EXPECT_EQ(1, m_recorder.m_nCount);
}

// Equal discs a radius apart: the rims cross at (0.5, 0, ±√0.75); the overlap runs from B's near rim point to A's
// far one along the line of centres.
TEST_F(DiscContacts, OverlappingParallelDiscsReportTheRimCrossingsAndTheOverlapsEnds)
{
    KQ::CollisionCallData callData = CallData();
    KQ::NewParallelDiscCollisions(Vec3(), k_v3Up, 1.0f, Vec3(1, 0.1f, 0), k_v3Down, 1.0f, &callData);
    ASSERT_EQ(4, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.5f, 0, 0.8660254f), k_v3Up, 0.0f, 0.1f);
    ExpectContact(1, Vec3(0.5f, 0, -0.8660254f), k_v3Up, 0.0f, 0.1f);
    ExpectContact(2, Vec3(0, 0, 0), k_v3Up, 0.0f, 0.1f);
    ExpectContact(3, Vec3(1, 0, 0), k_v3Up, 0.0f, 0.1f);
}

TEST_F(DiscContacts, ParallelDiscsApartOrNotOverlappingReportNothing)
{
    KQ::CollisionCallData callData = CallData();
    KQ::NewParallelDiscCollisions(Vec3(), k_v3Up, 1.0f, Vec3(2.5f, 0.1f, 0), k_v3Down, 1.0f, &callData);  // apart
    KQ::NewParallelDiscCollisions(Vec3(), k_v3Up, 1.0f, Vec3(0.5f, -0.1f, 0), k_v3Down, 1.0f, &callData); // below
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// The cylinder: caps at y = ±1, radius 1. A horizontal disc of radius 0.5 falling past the axis at 0.3 reaches the
// cap at b1 with all its rim at once, at 1/1.5 of the step; the rim point taken is the one on the axis's side.
TEST_F(DiscContacts, AFallingDiscRimCrossesTheCapFirst)
{
    KQ::CollisionCallData callData = CallData();
    KQ::TestDiscRimMovementAgainstCylinder(Vec3(0.3f, 2, 0), Vec3(0.3f, 0.5f, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), k_v3Up,
                                           k_v3Up, 0.5f, 1.0f, 1.0f, true, &callData);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 1, 0.4f), k_v3Up, 1.0f / 1.5f, 0.0f);
}

TEST_F(DiscContacts, AFallingDiscWithoutCapsTestsOnlyTheSide)
{
    KQ::CollisionCallData callData = CallData();
    KQ::TestDiscRimMovementAgainstCylinder(Vec3(0.3f, 2, 0), Vec3(0.3f, 0.5f, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), k_v3Up,
                                           k_v3Up, 0.5f, 1.0f, 1.0f, false, &callData);
    EXPECT_EQ(0, m_recorder.m_nCount);   // moving along the axis, its rim point never meets the side
}

// Sideways at the height of the middle, the leading rim point reaches the side when the centre is at x = 1.5; with
// normalSign -1 the normal comes back turned round.
TEST_F(DiscContacts, ASlidingDiscRimTouchesTheSide)
{
    KQ::CollisionCallData callData = CallData();
    KQ::TestDiscRimMovementAgainstCylinder(Vec3(3, 0, 0), Vec3(0.5f, 0, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), k_v3Up, k_v3Up,
                                           0.5f, 1.0f, -1.0f, true, &callData);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(1, 0, 0), Vec3(-1, 0, 0), 0.6f, 0.0f);
}

// A disc whose normal lies along the axis, moving down the axis: no direction to its rim, so its centre's path
// stands in for the rim and crosses the cap at b1 at its centre.
TEST_F(DiscContacts, ADiscMovingDownTheAxisCrossesTheCapAtItsCentre)
{
    KQ::CollisionCallData callData = CallData();
    KQ::TestDiscRimMovementAgainstCylinder(Vec3(0, 3, 0), Vec3(0, 0.5f, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), k_v3Up, k_v3Up,
                                           0.5f, 1.0f, 1.0f, true, &callData);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 1, 0), k_v3Up, 0.8f, 0.0f);
}

TEST_F(DiscContacts, ADiscRimThatNeverReachesTheCylinderReportsNothing)
{
    KQ::CollisionCallData callData = CallData();
    KQ::TestDiscRimMovementAgainstCylinder(Vec3(3, 0, 0), Vec3(3, 0, 2), Vec3(0, -1, 0), Vec3(0, 1, 0), k_v3Up, k_v3Up,
                                           0.5f, 1.0f, 1.0f, true, &callData);
    KQ::TestDiscRimMovementAgainstCylinder(Vec3(0.3f, 3, 0), Vec3(0.3f, 2, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), k_v3Up,
                                           k_v3Up, 0.5f, 1.0f, 1.0f, true, &callData);
    EXPECT_EQ(0, m_recorder.m_nCount);
}
} // namespace
