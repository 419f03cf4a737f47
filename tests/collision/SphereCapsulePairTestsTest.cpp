// Sphere and capsule pair tests run directly: the static contact and its thresholds, then the swept phase of a
// moving pair against each feature of B, checked against positions and times worked out by hand.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/SphereCapsulePairTests.h"
#include "kq/maths/Geometry.h"
#include "collision/ContactRecorder.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;
using KQTest::Translation;

constexpr float k_fTolerance = 1.0e-5f;

// Every contact of these tests: a shape contact with the shapes of the call data and no attributes.
void ExpectShapeContact(const KQ::Collision& contact, const KQ::CollisionObject& a, const KQ::CollisionObject& b)
{
    EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, contact.nFlags);
    EXPECT_EQ(&a, contact.pCollisionObjectA);
    EXPECT_EQ(&b, contact.pCollisionObjectB);
    EXPECT_EQ(0u, contact.nAttributeA);
    EXPECT_EQ(0u, contact.nAttributeB);
    EXPECT_EQ(nullptr, contact.pObjectA);
    EXPECT_EQ(nullptr, contact.pObjectB);
}

void ExpectValues(const KQ::Collision& contact, const Vec3& position, const Vec3& normal, float time, float depth)
{
    EXPECT_TRUE(KQTest::Vec3Near(position, contact.v3Position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(normal, contact.v3Normal, k_fTolerance));
    EXPECT_NEAR(time, contact.fTime, k_fTolerance);
    EXPECT_NEAR(depth, contact.fIntersectingDepth, k_fTolerance);
}

// Sphere A of radiusA at the origin of its space, placed in B's space by two translations, against B of radiusB.
struct PairCase
{
    const char* pName;
    float fRadiusA, fRadiusB;
    Vec3 v3Start, v3End;
    bool bMoving;
    int nContacts;
    Vec3 v3Position, v3Normal;
    float fTime, fDepth;
};

template <class ShapeB, int N>
void RunCases(void (*pfnTest)(const KQ::MFrame&, const KQ::MFrame&, KQ::CollisionCallData*),
              void (*pfnInitialiseB)(ShapeB&, float), const PairCase (&cases)[N])
{
    for (const PairCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionObjectSphere sphere;
        sphere.Initialise(Vec3(), c.fRadiusA);
        ShapeB shapeB;
        pfnInitialiseB(shapeB, c.fRadiusB);
        ContactRecorder recorder;
        KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &sphere, &shapeB, c.bMoving);
        pfnTest(Translation(c.v3Start), Translation(c.v3End), &callData);
        ASSERT_EQ(c.nContacts, recorder.m_nCount);
        if (c.nContacts == 0)
            continue;
        ExpectShapeContact(recorder[0], sphere, shapeB);
        ExpectValues(recorder[0], c.v3Position, c.v3Normal, c.fTime, c.fDepth);
    }
}

const PairCase k_sphereCases[] =
{
    { "1.5 apart",              1.0f, 1.0f, { 1.5f, 0, 0 }, { 1.5f, 0, 0 }, false, 1,
      { 0.75f, 0, 0 }, { 1, 0, 0 }, 0.0f, 0.5f },
    { "touching exactly",       1.0f, 1.0f, { 0, 2, 0 }, { 0, 2, 0 }, false, 0, {}, {}, 0, 0 },
    { "same centre, still",     1.0f, 1.0f, { 0, 0, 0 }, { 0, 0, 0 }, false, 0, {}, {}, 0, 0 },
    { "same centre, moving",    1.0f, 1.0f, { 0, 0, 0 }, { 3, 0, 0 }, true, 0, {}, {}, 0, 0 },
    { "swept through B",        0.5f, 0.5f, { -3, 0, 0 }, { 3, 0, 0 }, true, 1,
      { -0.5f, 0, 0 }, { -1, 0, 0 }, 1.0f / 3.0f, 0.0f },
    { "swept into radius 1",    0.5f, 1.0f, { 0, 0, 7.5f }, { 0, 0, -2.5f }, true, 1,
      { 0, 0, 1 }, { 0, 0, 1 }, 0.6f, 0.0f },
    { "moving, but said still", 0.5f, 0.5f, { -3, 0, 0 }, { 3, 0, 0 }, false, 0, {}, {}, 0, 0 },
    { "static wins over swept", 1.0f, 1.0f, { 1.5f, 0, 0 }, { -3, 0, 0 }, true, 1,
      { 0.75f, 0, 0 }, { 1, 0, 0 }, 0.0f, 0.5f },
};

TEST(TestSphereAgainstSphere, ReportsTheStaticContactOrElseTheFirstTouch)
{
    RunCases<KQ::CollisionObjectSphere>(
        KQ::TestSphereAgainstSphere, [](KQ::CollisionObjectSphere& b, float radius) { b.Initialise(Vec3(), radius); },
        k_sphereCases);
}

// Against capsule B from (−1, 0, 0) to (1, 0, 0), both radii 0.5 (reach 1). Each touch is worked out from the
// path: the end spheres are spheres of radius 1 about the end points, the side a cylinder of radius 1 about the
// axis.
const PairCase k_capsuleCases[] =
{
    { "overlapping the side",    0.5f, 0.5f, { 0.3f, 0.8f, 0 }, { 0.3f, 0.8f, 0 }, false, 1,
      { 0.3f, 0.4f, 0 }, { 0, 1, 0 }, 0.0f, 0.2f },
    { "overlapping an end",      0.5f, 0.5f, { 1.6f, 0, 0 }, { 1.6f, 0, 0 }, false, 1,
      { 1.3f, 0, 0 }, { 1, 0, 0 }, 0.0f, 0.4f },
    { "centre on the axis",      0.5f, 0.5f, { 0.2f, 0, 0 }, { 0.2f, 0, 0 }, false, 0, {}, {}, 0, 0 },
    { "into the end at A",       0.5f, 0.5f, { -4, 0, 0 }, { 0, 0, 0 }, true, 1,
      { -1.5f, 0, 0 }, { -1, 0, 0 }, 0.5f, 0.0f },
    { "into the end at B",       0.5f, 0.5f, { 4, 0, 0 }, { 0, 0, 0 }, true, 1,
      { 1.5f, 0, 0 }, { 1, 0, 0 }, 0.5f, 0.0f },
    { "into the side",           0.5f, 0.5f, { 0, 4, 0 }, { 0, 0.5f, 0 }, true, 1,
      { 0, 0.5f, 0 }, { 0, 1, 0 }, 3.0f / 3.5f, 0.0f },
    // The path meets the sphere about A first (at y ≈ 0.98) but on its inner half: the side takes it at y = 1.
    { "inner half of an end",    0.5f, 0.5f, { -0.8f, 3, 0 }, { -0.8f, 0.5f, 0 }, true, 1,
      { -0.8f, 0.5f, 0 }, { 0, 1, 0 }, 0.8f, 0.0f },
    { "passing wide",            0.5f, 0.5f, { -4, 2, 0 }, { 4, 2, 0 }, true, 0, {}, {}, 0, 0 },
};

TEST(TestSphereAgainstCapsule, ReportsTheStaticContactOrElseTheFirstFeatureTouched)
{
    RunCases<KQ::CollisionObjectCapsule>(
        KQ::TestSphereAgainstCapsule,
        [](KQ::CollisionObjectCapsule& b, float radius) { b.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), radius); },
        k_capsuleCases);
}

TEST(TestCapsuleAgainstCapsule, ParallelAxesTouchAtTheMiddleOfTheirOverlap)
{
    KQ::CollisionObjectCapsule capsuleA, capsuleB;
    capsuleA.Initialise(Vec3(-1, 0.15f, 0), Vec3(1, 0.15f, 0), 0.1f);
    capsuleB.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f);
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &capsuleA, &capsuleB, false);
    KQ::TestCapsuleAgainstCapsule(KQ::MFrame(KQ::k_m33Identity, Vec3()), KQ::MFrame(KQ::k_m33Identity, Vec3()),
                                  &callData);
    ASSERT_EQ(1, recorder.m_nCount);
    ExpectShapeContact(recorder[0], capsuleA, capsuleB);
    ExpectValues(recorder[0], Vec3(0, 0.075f, 0), Vec3(0, 1, 0), 0.0f, 0.05f);
}

TEST(TestCapsuleAgainstCapsule, AxesCrossingWithinAHundredthGiveNoStaticContact)
{
    KQ::CollisionObjectCapsule capsuleA, capsuleB;
    capsuleA.Initialise(Vec3(0, -1, 0.005f), Vec3(0, 1, 0.005f), 0.5f);
    capsuleB.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f);
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &capsuleA, &capsuleB, false);
    const KQ::MFrame still = Translation(Vec3());
    KQ::TestCapsuleAgainstCapsule(still, still, &callData);
    EXPECT_EQ(0, recorder.m_nCount);
    // Just beyond the hundredth they do touch, almost a full reach deep.
    capsuleA.Initialise(Vec3(0, -1, 0.011f), Vec3(0, 1, 0.011f), 0.5f);
    KQ::TestCapsuleAgainstCapsule(still, still, &callData);
    ASSERT_EQ(1, recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), recorder[0].v3Normal, k_fTolerance));
    EXPECT_NEAR(0.989f, recorder[0].fIntersectingDepth, k_fTolerance);
}

// A crosses over B, falling from z = 2 to z = −2: the offset axes meet when the axes lie a reach (0.2) apart.
TEST(TestCapsuleAgainstCapsule, ASweptCrossingTouchesWhenTheAxesLieAReachApart)
{
    KQ::CollisionObjectCapsule capsuleA, capsuleB;
    capsuleA.Initialise(Vec3(0.5f, -1, 0), Vec3(0.5f, 1, 0), 0.1f);
    capsuleB.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f);
    const KQ::MFrame start = Translation(Vec3(0, 0, 2));
    const KQ::MFrame end = Translation(Vec3(0, 0, -2));
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &capsuleA, &capsuleB, true);
    KQ::TestCapsuleAgainstCapsule(start, end, &callData);
    ASSERT_EQ(1, recorder.m_nCount);
    ExpectShapeContact(recorder[0], capsuleA, capsuleB);
    EXPECT_NEAR(0.45f, recorder[0].fTime, k_fTolerance);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), recorder[0].v3Normal, k_fTolerance));
    EXPECT_EQ(0.0f, recorder[0].fIntersectingDepth);
    // The position is the edge test's, on A's offset axis in its start pose.
    float time;
    Vec3 position, normal;
    ASSERT_TRUE(KQ::Geometry::TestLineMovementAgainstCapsule(Vec3(0.5f, -1, 2), Vec3(0.5f, 1, 2), Vec3(0.5f, -1, -2),
                                                             Vec3(0.5f, 1, -2), capsuleB.v3PointA, capsuleB.v3PointB,
                                                             0.2f, time, position, normal));
    EXPECT_TRUE(KQTest::Vec3Near(position, recorder[0].v3Position, 0.0f));
    // Said still, the same movement has no swept phase.
    callData.m_bMoving = false;
    KQ::TestCapsuleAgainstCapsule(start, end, &callData);
    EXPECT_EQ(1, recorder.m_nCount);
}
} // namespace
