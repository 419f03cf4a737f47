// The cylinder pair tests run directly on cases worked out by hand: the sphere's cap, rim and side contacts and its
// sweeps, the capsule's overlapping stretch (across the side, across the top of a post, standing on a cap), two
// cylinders stacked, side by side and crossing, the sweeps of two cylinders, shapes of zero length, and the table
// cells that reach the tests in both orders of the compounds.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/CylinderPairTests.h"
#include "kq/collision/NarrowPhase.h"
#include "collision/ContactRecorder.h"
#include "collision/EarlierCylinderRules.h"
#include "collision/SeededRandom.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cstdio>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;
using KQTest::Translation;

constexpr float k_fTolerance = 1.0e-5f;
const Vec3 k_v3Up(0, 1, 0);

// Shape B of every case unless it says otherwise: the upright cylinder with caps at y = ±1 and radius 1.
class CylinderPairTests : public ::testing::Test
{
protected:
    void SetUp() override { m_cylinderB.Initialise(Vec3(0, -1, 0), Vec3(0, 1, 0), 1.0f); }

    void Run(KQ::PairTestFunction pfnTest, KQ::CollisionObject& a, const KQ::MFrame& start, const KQ::MFrame& end,
             bool moving)
    {
        m_pA = &a;
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &a, &m_cylinderB, moving);
        pfnTest(start, end, &callData);
    }
    void RunStill(KQ::PairTestFunction pfnTest, KQ::CollisionObject& a)
    {
        Run(pfnTest, a, Translation(Vec3()), Translation(Vec3()), false);
    }

    void ExpectContact(int i, const Vec3& position, const Vec3& normal, float time, float depth,
                       float tolerance = k_fTolerance) const
    {
        SCOPED_TRACE(testing::Message() << "contact " << i);
        ASSERT_LT(i, m_recorder.m_nCount);
        const KQ::Collision& contact = m_recorder[i];
        EXPECT_TRUE(KQTest::Vec3Near(position, contact.v3Position, tolerance));
        EXPECT_TRUE(KQTest::Vec3Near(normal, contact.v3Normal, tolerance));
        EXPECT_NEAR(time, contact.fTime, tolerance);
        EXPECT_NEAR(depth, contact.fIntersectingDepth, tolerance);
        EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, contact.nFlags);
        EXPECT_EQ(m_pA, contact.pCollisionObjectA);
        EXPECT_EQ(&m_cylinderB, contact.pCollisionObjectB);
        EXPECT_EQ(0u, contact.nAttributeA);
        EXPECT_EQ(0u, contact.nAttributeB);
    }

    KQ::CollisionObjectCylinder m_cylinderB;
    KQ::CollisionObject* m_pA = nullptr;
    ContactRecorder m_recorder;
};

struct SphereCase
{
    const char* pName;
    float fRadius;
    Vec3 v3Start, v3End;
    bool bMoving;
    int nContacts;
    Vec3 v3Position, v3Normal;
    float fTime, fDepth;
};

const SphereCase k_sphereCases[] =
{
    { "resting on the cap at b1", 0.5f, { 0.3f, 1.4f, 0 }, { 0.3f, 1.4f, 0 }, false, 1,
      { 0.3f, 1, 0 }, { 0, 1, 0 }, 0.0f, 0.1f },
    { "under the cap at b0", 0.5f, { 0.3f, -1.4f, 0 }, { 0.3f, -1.4f, 0 }, false, 1,
      { 0.3f, -1, 0 }, { 0, -1, 0 }, 0.0f, 0.1f },
    { "on the rim: from the rim point to the centre", 0.5f, { 1.2f, 1.2f, 0 }, { 1.2f, 1.2f, 0 }, false, 1,
      { 1, 1, 0 }, { 0.70710678f, 0.70710678f, 0 }, 0.0f, 0.5f - 0.28284271f },
    { "against the side", 0.5f, { 1.3f, 0, 0 }, { 1.3f, 0, 0 }, false, 1, { 1, 0, 0 }, { 1, 0, 0 }, 0.0f, 0.2f },
    // Inside, near the cap at b1 and the axis: out through that cap, 0.4 deep. Weighing the cap's depth against the
    // offset from the axis instead of the way out through the side gave depth 1.1 along +x.
    { "inside, near a cap", 0.2f, { 0.1f, 0.8f, 0 }, { 0.1f, 0.8f, 0 }, false, 1,
      { 0.1f, 1, 0 }, { 0, 1, 0 }, 0.0f, 0.4f },
    { "inside, near the side", 0.2f, { 0.8f, 0.1f, 0 }, { 0.8f, 0.1f, 0 }, false, 1,
      { 1, 0.1f, 0 }, { 1, 0, 0 }, 0.0f, 0.4f },
    { "inside on the axis, the cap nearer", 0.2f, { 0, 0.5f, 0 }, { 0, 0.5f, 0 }, false, 1,
      { 0, 1, 0 }, { 0, 1, 0 }, 0.0f, 0.7f },
    { "touching the cap exactly", 0.5f, { 0.3f, 1.5f, 0 }, { 0.3f, 1.5f, 0 }, false, 0, {}, {}, 0, 0 },
    { "falling onto the cap: first touch of the plane", 0.5f, { 0.3f, 3, 0 }, { 0.3f, 0.5f, 0 }, true, 1,
      { 0.3f, 1, 0 }, { 0, 1, 0 }, 0.6f, 0.0f },
    { "sliding into the side", 0.5f, { 3, 0, 0 }, { 1, 0, 0 }, true, 1, { 1, 0, 0 }, { 1, 0, 0 }, 0.75f, 0.0f },
    // Rising past the rim at b1 while moving inwards: trying only the rim the sphere moves towards missed it.
    { "rising past the rim", 0.5f, { 2, 0.6f, 0 }, { 0.6f, 2, 0 }, true, 1,
      { 1, 1, 0 }, { 0.9741657f, 0.2258343f, 0 }, 0.3663690f, 0.0f },
    { "passing by", 0.5f, { 3, 0, 0 }, { 3, 3, 0 }, true, 0, {}, {}, 0, 0 },
};

TEST_F(CylinderPairTests, SphereContactsOnEveryFeature)
{
    for (const SphereCase& c : k_sphereCases)
    {
        SCOPED_TRACE(c.pName);
        m_recorder = ContactRecorder();
        KQ::CollisionObjectSphere sphere;
        sphere.Initialise(Vec3(), c.fRadius);
        Run(KQ::TestSphereAgainstCylinder, sphere, Translation(c.v3Start), Translation(c.v3End), c.bMoving);
        ASSERT_EQ(c.nContacts, m_recorder.m_nCount);
        if (c.nContacts != 0)
            ExpectContact(0, c.v3Position, c.v3Normal, c.fTime, c.fDepth, 1.0e-4f);
    }
}

// Deep inside a long cylinder, the side is the nearer way out, and a centre on the axis gives it no direction.
TEST_F(CylinderPairTests, SphereOnTheAxisOfALongCylinderGivesNothing)
{
    m_cylinderB.Initialise(Vec3(0, -2, 0), Vec3(0, 2, 0), 0.5f);
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(0, 0.00005f, 0), 0.2f);
    RunStill(KQ::TestSphereAgainstCylinder, sphere);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

TEST_F(CylinderPairTests, CapsuleAcrossTheSideReportsTheEndsOfTheOverlap)
{
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(1.2f, 0, -3), Vec3(1.2f, 0, 3), 0.3f);
    RunStill(KQ::TestCapsuleAgainstCylinder, capsule);
    ASSERT_EQ(2, m_recorder.m_nCount);
    // Where the capsule's surface meets the cylinder's side: depth 0, on the capsule.
    const Vec3 n0 = KQ::GetNormalised(Vec3(1.2f, 0, -0.5f));
    const Vec3 n1 = KQ::GetNormalised(Vec3(1.2f, 0, 0.5f));
    ExpectContact(0, Vec3(1.2f, 0, -0.5f) - n0 * 0.3f, n0, 0.0f, 0.0f);
    ExpectContact(1, Vec3(1.2f, 0, 0.5f) - n1 * 0.3f, n1, 0.0f, 0.0f);
}

TEST_F(CylinderPairTests, ShortCapsuleWithinTheOverlapReportsItsEndSpheres)
{
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(1.2f, 0, -0.3f), Vec3(1.2f, 0, 0.3f), 0.3f);
    RunStill(KQ::TestCapsuleAgainstCylinder, capsule);
    ASSERT_EQ(2, m_recorder.m_nCount);
    const float o = Vec3(1.2f, 0, 0.3f).GetMagnitude();
    const Vec3 w0 = Vec3(1.2f, 0, -0.3f) * (1.0f / o);
    const Vec3 w1 = Vec3(1.2f, 0, 0.3f) * (1.0f / o);
    const float depth = 1.3f - o;
    ExpectContact(0, Vec3(1.2f, 0, -0.3f) + w0 * (depth - 0.3f), w0, 0.0f, depth);
    ExpectContact(1, Vec3(1.2f, 0, 0.3f) + w1 * (depth - 0.3f), w1, 0.0f, depth);
}

// Its lower end sphere 0.1 through the cap at b1, and the axis leaving the cap's reach 0.1 up from a0.
TEST_F(CylinderPairTests, CapsuleStandingOnTheCapReportsItsEndSpheresDepth)
{
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(0.2f, 1.2f, 0), Vec3(0.2f, 2.2f, 0), 0.3f);
    RunStill(KQ::TestCapsuleAgainstCylinder, capsule);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.2f, 1, 0), k_v3Up, 0.0f, 0.1f);
    ExpectContact(1, Vec3(0.2f, 1, 0), k_v3Up, 0.0f, 0.0f);
}

// A capsule lying level across the top of an upright cylinder, its axis between the cap's plane and ra above it,
// long enough to reach past the rim on both sides: its segment runs parallel to the rims' planes, so both rim
// quartics are in the root's square alone. Each placement touches twice: on the cap's face where the axis, seen from
// above, crosses the rim (offset below the radius), or on the rim itself (offset beyond it).
struct PostCase
{
    const char* pName;
    float fRadius;          // the capsule's
    float fHeight;          // of its axis above the cap, as a share of its radius
    float fAngle;           // of its direction about the cylinder's axis
    float fOffset;          // of its axis from the cylinder's axis
};

const PostCase k_postCases[] =
{
    { "over the axis, just resting", 0.3f, 0.95f, 0.0f, 0.0f },
    { "over the axis, sunk in", 0.3f, 0.3f, 0.0f, 0.0f },
    { "off the axis", 0.25f, 0.6f, 0.7f, 0.5f },
    { "near the edge", 0.4f, 0.5f, 2.0f, 0.85f },
    { "thick", 0.9f, 0.8f, -1.2f, 0.3f },
    { "thin", 0.05f, 0.5f, 0.4f, 0.2f },
    { "leaning on the rim", 0.3f, 0.5f, 0.7f, 1.1f },
    { "leaning on the rim, thin", 0.05f, 0.3f, 2.0f, 1.02f },
};

// Over the cap: the capsule's spheres stand on its face where the axis, seen from above, crosses the rim, each
// contact on the rim under the axis, normal up, as deep as the sphere reaches below the cap's plane. Beyond the
// radius: the two rim points where the capsule's surface meets the rim, each on the rim circle at depth 0, its
// normal from there towards the capsule's axis at distance ra.
void ExpectAcrossThePost(const PostCase& c, const ContactRecorder& recorder, const Vec3& a0, const Vec3& a1)
{
    ASSERT_EQ(2, recorder.m_nCount);
    const bool onTheCap = c.fOffset < 1.0f;
    const Vec3 axis = KQ::GetNormalised(a1 - a0);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::Collision& contact = recorder[i];
        // The quartic's roots in single precision.
        const float tolerance = onTheCap ? 1.0e-5f : 2.0e-3f;
        EXPECT_NEAR(1.0f, contact.v3Position.y, onTheCap ? 1.0e-5f : 1.0e-3f);
        EXPECT_NEAR(1.0f, sqrtf(contact.v3Position.x * contact.v3Position.x + contact.v3Position.z * contact.v3Position.z),
                    tolerance);
        EXPECT_NEAR(onTheCap ? c.fRadius * (1.0f - c.fHeight) : 0.0f, contact.fIntersectingDepth, 1.0e-5f);
        if (onTheCap)
        {
            EXPECT_TRUE(KQTest::Vec3Near(k_v3Up, contact.v3Normal, 1.0e-6f));
        }
        const Vec3 onAxis = contact.v3Position + contact.v3Normal * (c.fRadius - contact.fIntersectingDepth);
        const Vec3 offAxis = (onAxis - a0) - axis * KQ::Dot(onAxis - a0, axis);
        EXPECT_LT(offAxis.GetMagnitude(), onTheCap ? 1.0e-5f : 1.0e-3f);
    }
}

Vec3 PostDirection(float angle) { return Vec3(cosf(angle), 0, sinf(angle)); }

TEST_F(CylinderPairTests, CapsuleAcrossAPostTouchesItTwice)
{
    for (const PostCase& c : k_postCases)
    {
        SCOPED_TRACE(c.pName);
        m_recorder = ContactRecorder();
        const Vec3 along = PostDirection(c.fAngle);
        const Vec3 middle = Vec3(-along.z, 0, along.x) * c.fOffset + Vec3(0, 1.0f + c.fHeight * c.fRadius, 0);
        const Vec3 a0 = middle - along * 3.0f, a1 = middle + along * 3.0f;
        KQ::CollisionObjectCapsule capsule;
        capsule.Initialise(a0, a1, c.fRadius);
        RunStill(KQ::TestCapsuleAgainstCylinder, capsule);
        ExpectAcrossThePost(c, m_recorder, a0, a1);
    }
}

// How often the rim quartic's first attempt alone (without the second resolvent root) finds no root for a capsule
// across the post, measured over random placements over the cap and leaning on the rim; the test itself touches
// twice in every one.
TEST_F(CylinderPairTests, CapsuleAcrossAPostMeasuredAgainstTheQuarticsFirstAttempt)
{
    KQTest::SeededRandom random(77u);
    int trials = 0, lostFirst = 0, onTheRim = 0, lostOnTheRim = 0;
    for (; trials < 300; ++trials)
    {
        PostCase c = { "random", random.Range(0.05f, 0.8f), random.Range(0.05f, 0.95f), random.Range(-3.1f, 3.1f),
                       random.Range(0.0f, 0.9f) };
        // Every other placement leans on the rim: its axis beyond the radius by less than its reach to the rim.
        if (trials % 2 == 1)
        {
            c.fOffset = 1.0f + (0.05f + c.fOffset) * c.fRadius * sqrtf(1.0f - c.fHeight * c.fHeight);
            ++onTheRim;
        }
        const Vec3 along = PostDirection(c.fAngle);
        const Vec3 middle = Vec3(-along.z, 0, along.x) * c.fOffset + Vec3(0, 1.0f + c.fHeight * c.fRadius, 0);
        const Vec3 a0 = middle - along * 3.0f, a1 = middle + along * 3.0f;
        KQ::RimQuartic quartic;
        ASSERT_TRUE(quartic.Initialise(a0, a1, Vec3(0, 1, 0), k_v3Up, 1.0f, c.fRadius));
        const float* q = quartic.GetCoefficients();
        float roots[4];
        int rimRoots = 0;
        const int count = KQTest::SolveQuarticFirstAttempt(q[0], q[1], q[2], q[3], roots);
        for (int i = 0; i < count; ++i)
        {
            const KQ::RimPoint point = quartic.GetPoint(roots[i]);
            rimRoots += point.m_fZ >= 0.0f && point.m_fRho > 1.0f ? 1 : 0;
        }
        lostFirst += rimRoots == 0 ? 1 : 0;
        lostOnTheRim += rimRoots == 0 && trials % 2 == 1 ? 1 : 0;
        m_recorder = ContactRecorder();
        KQ::CollisionObjectCapsule capsule;
        capsule.Initialise(a0, a1, c.fRadius);
        RunStill(KQ::TestCapsuleAgainstCylinder, capsule);
        ExpectAcrossThePost(c, m_recorder, a0, a1);
    }
    printf("[ measured ] capsules across a post: %d, no rim root on the quartic's first attempt: %d (%.0f%%); of the "
           "%d leaning on the rim: %d (%.0f%%); without a contact now: 0\n", trials, lostFirst,
           100.0 * lostFirst / trials, onTheRim, lostOnTheRim, 100.0 * lostOnTheRim / onTheRim);
    EXPECT_GT(lostOnTheRim, onTheRim / 4);
}

TEST_F(CylinderPairTests, CoincidentCapsuleEndsAreTestedAsASphere)
{
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(0.3f, 1.4f, 0), Vec3(0.3f, 1.4f, 0), 0.5f);
    RunStill(KQ::TestCapsuleAgainstCylinder, capsule);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.3f, 1, 0), k_v3Up, 0.0f, 0.1f);
    // Swept, as a sphere falling onto the cap.
    m_recorder = ContactRecorder();
    capsule.Initialise(Vec3(), Vec3(), 0.5f);
    Run(KQ::TestCapsuleAgainstCylinder, capsule, Translation(Vec3(0.3f, 3, 0)), Translation(Vec3(0.3f, 0.5f, 0)), true);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.3f, 1, 0), k_v3Up, 0.6f, 0.0f);
}

TEST_F(CylinderPairTests, ACylinderOfZeroLengthMeetsNothing)
{
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(), 0.5f);
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f);
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f);
    KQ::CollisionObjectCylinder flat;
    flat.Initialise(Vec3(0.2f, 0.3f, 0), Vec3(0.2f, 0.3f, 0), 1.0f);
    const KQ::MFrame start = Translation(Vec3(0.1f, 0.2f, 0)), end = Translation(Vec3(2, 0.2f, 0));
    m_cylinderB.Initialise(flat.v3PointA, flat.v3PointB, flat.fRadius);
    Run(KQ::TestSphereAgainstCylinder, sphere, start, end, true);
    Run(KQ::TestCapsuleAgainstCylinder, capsule, start, end, true);
    Run(KQ::TestCylinderAgainstCylinder, cylinder, start, end, true);
    m_cylinderB.Initialise(Vec3(0, -1, 0), Vec3(0, 1, 0), 1.0f);
    Run(KQ::TestCylinderAgainstCylinder, flat, start, end, true);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// A on B, coaxial, its cap at a0 0.05 below B's cap at b1: the facing caps' parallel-disc contacts only.
TEST_F(CylinderPairTests, StackedCylindersReportOnlyTheirFacingCaps)
{
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(0, 0.95f, 0), Vec3(0, 2.95f, 0), 1.0f);
    RunStill(KQ::TestCylinderAgainstCylinder, cylinder);
    ASSERT_EQ(4, m_recorder.m_nCount);
    const Vec3 points[4] = { Vec3(0, 0.95f, -1), Vec3(0, 0.95f, 1), Vec3(1, 0.95f, 0), Vec3(-1, 0.95f, 0) };
    for (int i = 0; i < 4; ++i)
        ExpectContact(i, points[i], k_v3Up, 0.0f, 0.05f);
}

// Side by side and parallel, A's cap at a0 0.8 below B's cap at b1, more than a quarter of either length: not the
// shortcut but the eight cap tests, whose contacts here are A's rim point at a0 in B's side and B's rim point at b1
// in A's side. Each cap's normal lies in the plane of the other's side, and rounding of the direction to the side
// (here -4.5e-8 along the normal) once turned the first contact away.
TEST_F(CylinderPairTests, ParallelCylindersOverlappingDeepUseTheCapTests)
{
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(1.5f, 0.2f, 0), Vec3(1.5f, 2.2f, 0), 1.0f);
    RunStill(KQ::TestCylinderAgainstCylinder, cylinder);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.5f, 0.2f, 0), Vec3(1, 0, 0), 0.0f, 0.5f);
    ExpectContact(1, Vec3(1, 1, 0), Vec3(1, 0, 0), 0.0f, 0.5f);
}

// Crossing at right angles, their sides 0.2 deep: the contact lies on B's surface.
// Parallel cylinders side by side, overlapping by 0.05 to 0.4, shifted along their axes: before a direction in the
// cap's plane was allowed its rounding, 21% of such placements got no contact at all.
TEST_F(CylinderPairTests, ParallelCylindersSideBySideMeasured)
{
    KQTest::SeededRandom random(5u);
    int trials = 0, without = 0;
    for (; trials < 1000; ++trials)
    {
        const Vec3 axis = random.Direction();
        const Vec3 side = KQ::GetNormalised(KQ::Cross(axis, random.Direction()));
        const float radiusA = random.Range(0.3f, 1.0f), radiusB = random.Range(0.3f, 1.0f);
        const float halfA = random.Range(0.5f, 2.0f), halfB = random.Range(0.5f, 2.0f);
        const Vec3 centreA = side * (radiusA + radiusB - random.Range(0.05f, 0.4f)) +
                             axis * (random.Range(-0.5f, 0.5f) * (halfA + halfB) * 0.5f);
        m_cylinderB.Initialise(-axis * halfB, axis * halfB, radiusB);
        KQ::CollisionObjectCylinder cylinder;
        cylinder.Initialise(centreA - axis * halfA, centreA + axis * halfA, radiusA);
        m_recorder = ContactRecorder();
        RunStill(KQ::TestCylinderAgainstCylinder, cylinder);
        without += m_recorder.m_nCount == 0 ? 1 : 0;
    }
    printf("[ measured ] parallel cylinders side by side: %d, without a contact: %d (%.1f%%)\n", trials, without,
           100.0 * without / trials);
    EXPECT_LT(without, trials / 30);
}

TEST_F(CylinderPairTests, CrossingCylindersReportTheirSides)
{
    m_cylinderB.Initialise(Vec3(0, -2, 0), Vec3(0, 2, 0), 1.0f);
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(1.8f, 0, -2), Vec3(1.8f, 0, 2), 1.0f);
    RunStill(KQ::TestCylinderAgainstCylinder, cylinder);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(1, 0, 0), Vec3(1, 0, 0), 0.0f, 0.2f);
}

TEST_F(CylinderPairTests, CylinderCapTestsStopWhenTheCallbackRefuses)
{
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(-0.4f, -1.3f, 0.7f), Vec3(0.1f, -1.4f, -0.2f), 0.8f);
    RunStill(KQ::TestCylinderAgainstCylinder, cylinder);
    EXPECT_EQ(3, m_recorder.m_nCount);
    m_recorder = ContactRecorder();
    m_recorder.m_bResult = false;
    RunStill(KQ::TestCylinderAgainstCylinder, cylinder);
    EXPECT_EQ(1, m_recorder.m_nCount);
}

// A falling coaxially onto B: A's cap at a0 crosses B's cap plane at half the step, and B's cap at b1, moving
// against A held at its start pose, crosses A's cap plane then too (its place is where that happens relative to A's
// start pose). The other two caps and the sides find nothing.
TEST_F(CylinderPairTests, FallingCylindersSweepEveryCap)
{
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(0, 1.5f, 0), Vec3(0, 3.5f, 0), 1.0f);
    Run(KQ::TestCylinderAgainstCylinder, cylinder, Translation(Vec3()), Translation(Vec3(0, -1, 0)), true);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 1, 0), k_v3Up, 0.5f, 0.0f);
    ExpectContact(1, Vec3(0, 1.5f, 0), k_v3Up, 0.5f, 0.0f);
}

// Through the tables, in both orders of the compounds: the cylinder-first cells swap, and the contact comes back in
// the second compound's space with the normal turned round.
TEST(CylinderPairTables, ReachEachTestInBothOrders)
{
    struct TableCase
    {
        const char* pName;
        void (*pfnFirst)(KQ::CollisionObjectCombo&);
        Vec3 v3Offset;
        int nContacts;
        bool bSamePlace;    // two cylinders put the contact on the second one's surface, so it moves with the order
    };
    const auto sphere = [](KQ::CollisionObjectCombo& c) { c.InitialiseAsASphere(Vec3(), 0.5f); };
    const auto capsule = [](KQ::CollisionObjectCombo& c) {
        c.InitialiseAsACapsule(Vec3(0, 0, -3), Vec3(0, 0, 3), 0.3f);
    };
    const auto cylinder = [](KQ::CollisionObjectCombo& c) {
        c.InitialiseAsACylinder(Vec3(0, 0, -2), Vec3(0, 0, 2), 1.0f);
    };
    const TableCase cases[] =
    {
        { "sphere", sphere, { 1.3f, 0, 0 }, 1, true },
        { "capsule", capsule, { 1.2f, 0, 0 }, 2, true },
        { "cylinder", cylinder, { 1.8f, 0, 0 }, 1, false },
    };
    for (const TableCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionObjectCombo first, post;
        c.pfnFirst(first);
        post.InitialiseAsACylinder(Vec3(0, -2, 0), Vec3(0, 2, 0), 1.0f);
        const KQ::MFrame frame = Translation(c.v3Offset);
        ContactRecorder forward, backward;
        KQ::TestMovementForCollisionScaled(1.0f, first, frame, frame, post, nullptr, ContactRecorder::CallBack,
                                           &forward);
        KQ::TestMovementForCollisionScaled(1.0f, post, frame.GetInverse(), frame.GetInverse(), first, nullptr,
                                           ContactRecorder::CallBack, &backward);
        ASSERT_EQ(c.nContacts, forward.m_nCount);
        ASSERT_EQ(c.nContacts, backward.m_nCount);
        for (int i = 0; i < c.nContacts; ++i)
        {
            EXPECT_EQ(first.GetCollisionObject(0), forward[i].pCollisionObjectA);
            EXPECT_EQ(post.GetCollisionObject(0), forward[i].pCollisionObjectB);
            EXPECT_EQ(post.GetCollisionObject(0), backward[i].pCollisionObjectA);
            EXPECT_EQ(first.GetCollisionObject(0), backward[i].pCollisionObjectB);
            EXPECT_TRUE(!c.bSamePlace ||
                        KQTest::Vec3Near(forward[i].v3Position, backward[i].v3Position * frame, k_fTolerance));
            EXPECT_TRUE(KQTest::Vec3Near(-forward[i].v3Normal, backward[i].v3Normal, k_fTolerance));
            EXPECT_NEAR(forward[i].fIntersectingDepth, backward[i].fIntersectingDepth, k_fTolerance);
        }
    }
}
} // namespace
