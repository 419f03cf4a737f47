// Probe-line pair tests run directly: where each line meets a sphere, capsule, cylinder, convex or the cached
// polygons, with the fraction of the line as the depth and the normal from object A towards object B; which
// attribute carries the line's index; and a callback's false stopping the lines.
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/LineListPairTests.h"
#include "collision/ContactRecorder.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;

// The frames at which the tests place A in B's space; only the start counts, so the end is far off.
const KQ::MFrame k_start = KQTest::Translation(Vec3());
const KQ::MFrame k_farEnd = KQTest::Translation(Vec3(50, 50, 50));

struct LineCase
{
    const char* pName;
    Vec3 v3Start, v3End;
    bool bHit;
    Vec3 v3Position, v3Normal;
    float fFraction;
};

// Runs each case as the single line of a list against the shape (object A; the list is B) and checks the hit.
template <class Shape, int N>
void RunShapeCases(Shape& shape, void (*pfnTest)(const KQ::MFrame&, const KQ::MFrame&, KQ::CollisionCallData*),
                   const LineCase (&cases)[N])
{
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionObjectLineList lines;
        const Vec3 points[2] = { c.v3Start, c.v3End };
        lines.Initialise(points, 1);
        ContactRecorder recorder;
        KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &shape, &lines, true);
        pfnTest(k_start, k_farEnd, &callData);
        ASSERT_EQ(c.bHit ? 1 : 0, recorder.m_nCount);
        if (!c.bHit)
            continue;
        const KQ::Collision& contact = recorder[0];
        EXPECT_EQ(KQ::COLLISION_TYPE_LINE, contact.nFlags);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Position, contact.v3Position, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Normal, contact.v3Normal, k_fTolerance));
        EXPECT_NEAR(c.fFraction, contact.fIntersectingDepth, k_fTolerance);
        EXPECT_EQ(0.0f, contact.fTime);
        EXPECT_EQ(&shape, contact.pCollisionObjectA);
        EXPECT_EQ(&lines, contact.pCollisionObjectB);
    }
}

const LineCase k_sphereCases[] =
{
    { "through the centre",  { -2, 0, 0 }, { 2, 0, 0 }, true, { -1, 0, 0 }, { -1, 0, 0 }, 0.25f },
    { "ending short",        { -3, 0, 0 }, { -1.5f, 0, 0 }, false, {}, {}, 0 },
    { "starting inside",     { 0, 0, 0 }, { 3, 0, 0 }, false, {}, {}, 0 },
    { "passing by",          { -2, 1.5f, 0 }, { 2, 1.5f, 0 }, false, {}, {}, 0 },
};

TEST(TestSphereAgainstLineList, HitsWhereTheLineEntersWithTheOutwardNormal)
{
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(), 1.0f);
    RunShapeCases(sphere, KQ::TestSphereAgainstLineList, k_sphereCases);
}

// Capsule from (−1, 0, 0) to (1, 0, 0), radius 0.5.
const LineCase k_capsuleCases[] =
{
    { "into the end at A",   { -3, 0, 0 }, { 0, 0, 0 }, true, { -1.5f, 0, 0 }, { -1, 0, 0 }, 0.5f },
    { "into the end at B",   { 2.5f, 0, 0 }, { 0.5f, 0, 0 }, true, { 1.5f, 0, 0 }, { 1, 0, 0 }, 0.5f },
    { "down onto the side",  { 0.25f, 1.5f, 0 }, { 0.25f, -1.5f, 0 }, true, { 0.25f, 0.5f, 0 }, { 0, 1, 0 },
      1.0f / 3.0f },
    // Crosses the sphere about A on its inner half first (y ≈ 0.46): the side takes it at y = 0.5.
    { "inner half of an end", { -0.8f, 1.5f, 0 }, { -0.8f, -1.5f, 0 }, true, { -0.8f, 0.5f, 0 }, { 0, 1, 0 },
      1.0f / 3.0f },
    { "missing",             { -3, 1, 0 }, { 3, 1, 0 }, false, {}, {}, 0 },
};

TEST(TestCapsuleAgainstLineList, TakesAnEndOnlyOnItsOuterHalfElseTheSide)
{
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f);
    RunShapeCases(capsule, KQ::TestCapsuleAgainstLineList, k_capsuleCases);
}

// Cylinder from (0, −1, 0) to (0, 0.5, 0), radius 0.5: cap at B on top.
const LineCase k_cylinderCases[] =
{
    { "down onto the cap at B", { 0.2f, 1, 0 }, { 0.2f, -1, 0 }, true, { 0.2f, 0.5f, 0 }, { 0, 1, 0 }, 0.25f },
    { "up onto the cap at A",   { 0, -2, 0.3f }, { 0, 0, 0.3f }, true, { 0, -1, 0.3f }, { 0, -1, 0 }, 0.5f },
    // Crosses the cap plane outside the disc, then meets the side below it.
    { "past the rim to the side", { 2, 1.5f, 0 }, { -1, -1.5f, 0 }, true, { 0.5f, 0, 0 }, { 1, 0, 0 }, 0.5f },
    { "across the side",        { 2, 0, 0 }, { -2, 0, 0 }, true, { 0.5f, 0, 0 }, { 1, 0, 0 }, 0.375f },
    { "ending above the cap",   { 0, 2, 0 }, { 0, 0.5f, 0 }, false, {}, {}, 0 },
    { "starting inside",        { 0, 0, 0 }, { 0, 3, 0 }, false, {}, {}, 0 },
};

TEST(TestCylinderAgainstLineList, TakesTheCapAtBThenTheCapAtAThenTheSide)
{
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(0, -1, 0), Vec3(0, 0.5f, 0), 0.5f);
    RunShapeCases(cylinder, KQ::TestCylinderAgainstLineList, k_cylinderCases);
}

// A line exactly on the rim of the cap is not in the disc; straight down beside the side it meets nothing else.
TEST(TestCylinderAgainstLineList, ALineOnTheRimMissesTheCap)
{
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(0, -1, 0), Vec3(0, 0.5f, 0), 0.5f);
    const LineCase rim[] = { { "on the rim", { 0.5f, 1, 0 }, { 0.5f, -1, 0 }, false, {}, {}, 0 } };
    RunShapeCases(cylinder, KQ::TestCylinderAgainstLineList, rim);
}

// The line-list side carries the index; the shape side 1 exactly when the test runs swapped (the list is then a part
// of the first compound). The hand-off exchanges the two, which is left out here by reading the raw test's order
// through an unswapped identity frame.
TEST(TestSphereAgainstLineList, TheLineIndexSitsOnTheLineListSide)
{
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(), 1.0f);
    KQ::CollisionObjectLineList lines;
    const Vec3 points[4] = { Vec3(5, 5, 5), Vec3(6, 6, 6), Vec3(0, 3, 0), Vec3(0, -3, 0) };
    lines.Initialise(points, 2);
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &sphere, &lines, false);
    KQ::TestSphereAgainstLineList(k_start, k_start, &callData);
    ASSERT_EQ(1, recorder.m_nCount);
    EXPECT_EQ(0u, recorder[0].nAttributeA);
    EXPECT_EQ(1u, recorder[0].nAttributeB);
    // Swapped with the identity frame: only the exchange of the hand-off acts.
    callData.m_bSwapped = true;
    callData.m_frame = k_start;
    KQ::TestSphereAgainstLineList(k_start, k_start, &callData);
    ASSERT_EQ(2, recorder.m_nCount);
    EXPECT_EQ(1u, recorder[1].nAttributeA);            // the line index, now on the list's side as A
    EXPECT_EQ(1u, recorder[1].nAttributeB);            // the sphere's 1: the list belongs to the first compound
    EXPECT_EQ(&lines, recorder[1].pCollisionObjectA);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), recorder[1].v3Normal, k_fTolerance));
}

// Box of half extent 1 about the origin as object B, the line list as A.
class LinesIntoABox : public ::testing::Test
{
protected:
    void SetUp() override { m_box.InitialiseAsABox(2.0f, 2.0f, 2.0f); }

    void Run(const Vec3* points, int count, bool swapped = false)
    {
        m_lines.Initialise(points, count);
        m_callData = KQTest::MakeCallData(m_recorder, &m_lines, &m_box, false);
        m_callData.m_bSwapped = swapped;
        m_callData.m_frame = k_start;
        KQ::TestLineListAgainstConvex(k_start, k_farEnd, &m_callData);
    }

    KQ::CollisionObjectConvex m_box;
    KQ::CollisionObjectLineList m_lines;
    ContactRecorder m_recorder;
    KQ::CollisionCallData m_callData;
};

TEST_F(LinesIntoABox, ALineEntersThroughTheFaceItCrossesInward)
{
    const Vec3 points[2] = { Vec3(0.25f, 3, 0.5f), Vec3(0.25f, -3, 0.5f) };
    Run(points, 1);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const KQ::Collision& contact = m_recorder[0];
    EXPECT_EQ(KQ::COLLISION_TYPE_LINE, contact.nFlags);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.25f, 1, 0.5f), contact.v3Position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), contact.v3Normal, k_fTolerance));     // from the line into the box
    EXPECT_NEAR(1.0f / 3.0f, contact.fIntersectingDepth, k_fTolerance);
    EXPECT_EQ(0u, contact.nAttributeA);                // the line's index
    EXPECT_EQ(1u, contact.nAttributeB);                // unswapped: the list belongs to the first compound
    EXPECT_EQ(&m_lines, contact.pCollisionObjectA);
}

TEST_F(LinesIntoABox, ALineThroughAnEdgeEntersBothFaces)
{
    const Vec3 points[2] = { Vec3(2, 2, 0), Vec3(0, 0, 0) };
    Run(points, 1);
    ASSERT_EQ(2, m_recorder.m_nCount);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 1, 0), m_recorder[i].v3Position, k_fTolerance));
        EXPECT_NEAR(0.5f, m_recorder[i].fIntersectingDepth, k_fTolerance);
    }
    EXPECT_NEAR(-1.0f, m_recorder[0].v3Normal.x + m_recorder[1].v3Normal.x, k_fTolerance);
    EXPECT_NEAR(-1.0f, m_recorder[0].v3Normal.y + m_recorder[1].v3Normal.y, k_fTolerance);
}

TEST_F(LinesIntoABox, LinesStartingInsideOrPassingByMissAndTheRestKeepTheirIndex)
{
    const Vec3 points[6] = { Vec3(0, 0, 0), Vec3(0, 3, 0), Vec3(3, 3, 3), Vec3(3, -3, 3),
                             Vec3(0, 0, -4), Vec3(0, 0, 0) };
    Run(points, 3, true);
    ASSERT_EQ(1, m_recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), m_recorder[0].v3Position, k_fTolerance));
    // Swapped with the identity frame, the hand-off puts the index on the list's side, now B, and the normal
    // turns round to point from the box towards the list.
    EXPECT_EQ(0u, m_recorder[0].nAttributeA);          // the box's 0: the list belongs to the second compound
    EXPECT_EQ(2u, m_recorder[0].nAttributeB);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), m_recorder[0].v3Normal, k_fTolerance));
}

TEST(TestLineListAgainstConvex, AConvexWithoutARecordMeetsNothing)
{
    KQ::CollisionObjectConvex convex;                  // never built: no record
    ASSERT_EQ(nullptr, convex.pData);
    KQ::CollisionObjectLineList lines;
    const Vec3 points[2] = { Vec3(0, 3, 0), Vec3(0, -3, 0) };
    lines.Initialise(points, 1);
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &lines, &convex, false);
    KQ::TestLineListAgainstConvex(k_start, k_start, &callData);
    EXPECT_EQ(0, recorder.m_nCount);
}

// Each of the four tests against a shape stops at the first false; two lines that both hit give one contact.
TEST(LineListPairTests, AFalseResultStopsTheRemainingLines)
{
    const Vec3 points[4] = { Vec3(-0.1f, 3, 0.05f), Vec3(-0.1f, -3, 0.05f), Vec3(0.1f, 3, 0.05f),
                             Vec3(0.1f, -3, 0.05f) };
    KQ::CollisionObjectLineList lines;
    lines.Initialise(points, 2);
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(), 1.0f);
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f);
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f);
    KQ::CollisionObjectConvex box;
    box.InitialiseAsABox(2.0f, 2.0f, 2.0f);
    struct { const char* pName; KQ::PairTestFunction pfnTest; KQ::CollisionObject* pA; KQ::CollisionObject* pB; }
    const k_tests[] =
    {
        { "sphere", KQ::TestSphereAgainstLineList, &sphere, &lines },
        { "capsule", KQ::TestCapsuleAgainstLineList, &capsule, &lines },
        { "cylinder", KQ::TestCylinderAgainstLineList, &cylinder, &lines },
        { "convex", KQ::TestLineListAgainstConvex, &lines, &box },
    };
    for (const auto& test : k_tests)
    {
        SCOPED_TRACE(test.pName);
        for (bool result : { true, false })
        {
            ContactRecorder recorder;
            recorder.m_bResult = result;
            KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, test.pA, test.pB, false);
            test.pfnTest(k_start, k_start, &callData);
            EXPECT_EQ(result ? 2 : 1, recorder.m_nCount);
        }
    }
}
} // namespace
