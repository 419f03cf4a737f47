// Convex against convex and against the cached polygons of a real mesh: vertex contacts at the start and over the
// step, edge crossings (merged across the polygons sharing a mesh edge), the early exits, and random shallow box
// overlaps.
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/ConvexPairTests.h"
#include "collision/CachedMesh.h"
#include "collision/ContactRecorder.h"
#include "collision/ConvexEdgeContacts.h"
#include "collision/ConvexScratch.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <math.h>
#include <random>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;
constexpr unsigned int k_nAttribute = 0x35;
const Vec3 k_up(0, 1, 0);

// A rotation that turns the unit box's corner (−1, −1, −1)/√3 straight down, so that one corner is lowest and the
// next ones lie 1/√3 above it.
KQ::Mat33 CornerDown()
{
    const float r2 = 1.0f / sqrtf(2.0f);
    const float r6 = 1.0f / sqrtf(6.0f);
    const float r3 = 1.0f / sqrtf(3.0f);
    // (1, 1, 1)/√3 to z by the basis, then z to y.
    const KQ::Mat33 basis(Vec3(r2, -r2, 0), Vec3(r6, r6, -2.0f * r6), Vec3(r3, r3, r3));
    const KQ::Mat33 zToY(Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    return basis.GetTranspose() * zToY;
}

// A quarter of a turn about x, which puts one of the unit box's edges along x lowest.
KQ::Mat33 EdgeDown()
{
    const float r2 = 1.0f / sqrtf(2.0f);
    return KQ::Mat33(Vec3(1, 0, 0), Vec3(0, r2, r2), Vec3(0, -r2, r2));
}

// The lowest vertex height of the box turned by rotation (about its centre).
float LowestHeight(const KQ::CollisionObjectConvex& box, const KQ::Mat33& rotation)
{
    float lowest = 0.0f;
    for (int i = 0; i < box.pData->GetNumVertices(); ++i)
        lowest = fminf(lowest, (box.pData->av3Vertices[i] * rotation).y);
    return lowest;
}

class ConvexTest : public ::testing::Test
{
protected:
    void SetUp() override { m_a.Initialise(); }

    // Edge contacts between edges 0.01 apart take their normal from that short offset: it carries the rounding
    // of both edge points, which the tolerance allows for.
    void ExpectAllNormals(const Vec3& normal, float tolerance = k_fTolerance)
    {
        for (int i = 0; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_TRUE(KQTest::Vec3Near(normal, m_recorder[i].v3Normal, tolerance));
            EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, m_recorder[i].nFlags);
        }
    }

    KQ::CollisionObjectConvex m_a;
    ContactRecorder m_recorder;
};

class ConvexAgainstConvex : public ConvexTest
{
protected:
    void Run(const KQ::MFrame& start, const KQ::MFrame& end, bool moving)
    {
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &m_a, &m_b, moving);
        KQ::TestConvexAgainstConvex(start, end, &callData);
        for (int i = 0; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            EXPECT_EQ(&m_a, m_recorder[i].pCollisionObjectA);
            EXPECT_EQ(&m_b, m_recorder[i].pCollisionObjectB);
            EXPECT_EQ(0u, m_recorder[i].nAttributeA + m_recorder[i].nAttributeB);
        }
    }

    KQ::CollisionObjectConvex m_b;
};

TEST_F(ConvexAgainstConvex, ACubeSunkIntoAWideBoxTouchesWithItsFourBottomCornersOnly)
{
    m_b.InitialiseAsABox(4.0f, 1.0f, 4.0f);
    const Vec3 place(0.3f, 0.99f, -0.2f);
    Run(KQTest::Translation(place), KQTest::Translation(place), false);
    ASSERT_EQ(4, m_recorder.m_nCount);
    ExpectAllNormals(k_up);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::Collision& contact = m_recorder[i];
        EXPECT_NEAR(0.01f, contact.fIntersectingDepth, k_fTolerance);
        EXPECT_EQ(0.0f, contact.fTime);
        EXPECT_NEAR(0.49f, contact.v3Position.y, k_fTolerance);
        EXPECT_NEAR(0.5f, fabsf(contact.v3Position.x - place.x), k_fTolerance);
        EXPECT_NEAR(0.5f, fabsf(contact.v3Position.z - place.z), k_fTolerance);
    }
}

TEST_F(ConvexAgainstConvex, BoxesApartAndStillTouchNothing)
{
    m_b.Initialise();
    m_recorder.m_bResult = false;
    Run(KQTest::Translation(Vec3(0, 1.5f, 0)), KQTest::Translation(Vec3(0, 1.5f, 0)), false);
    Run(KQTest::Translation(Vec3(0, 1.5f, 0)), KQTest::Translation(Vec3(0, 1.5f, 0)), true);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// Apart by 0.5 at the start, 0.1 deep at the end: the bottom corners cross the wide box's top at 5/6 of the step
// and touch there.
TEST_F(ConvexAgainstConvex, BoxesMeetingDuringTheStepTouchWhereTheCornersCross)
{
    m_b.InitialiseAsABox(4.0f, 1.0f, 4.0f);
    Run(KQTest::Translation(Vec3(0, 1.5f, 0)), KQTest::Translation(Vec3(0, 0.9f, 0)), true);
    ASSERT_EQ(4, m_recorder.m_nCount);
    ExpectAllNormals(k_up);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(5.0f / 6.0f, m_recorder[i].fTime, k_fTolerance);
        EXPECT_EQ(0.0f, m_recorder[i].fIntersectingDepth);
        EXPECT_NEAR(0.5f, m_recorder[i].v3Position.y, k_fTolerance);    // at the crossing, not at the start
    }
    // Not moving, the same frames give nothing: the corners are in front of the face at the start.
    m_recorder.m_nCount = 0;
    Run(KQTest::Translation(Vec3(0, 1.5f, 0)), KQTest::Translation(Vec3(0, 0.9f, 0)), false);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// The cube overhangs the wide box's edge at x = 1: its two corners over the box touch, and its two bottom edges
// cross the box's top edge. A false result stops only the edge step.
TEST_F(ConvexAgainstConvex, AnOverhangTouchesWithCornersAndEdgesAndOnlyTheEdgesStopAtAFalseResult)
{
    m_b.InitialiseAsABox(2.0f, 1.0f, 2.0f);
    const KQ::MFrame place = KQTest::Translation(Vec3(0.8f, 0.99f, 0));
    Run(place, place, false);
    ASSERT_EQ(4, m_recorder.m_nCount);
    ExpectAllNormals(k_up, 1.0e-4f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(0.3f, m_recorder[i].v3Position.x, k_fTolerance);
        EXPECT_NEAR(1.0f, m_recorder[i + 2].v3Position.x, k_fTolerance);     // on the cube's edge, inside the box
        EXPECT_NEAR(0.49f, m_recorder[i + 2].v3Position.y, k_fTolerance);
        EXPECT_NEAR(0.01f, m_recorder[i + 2].fIntersectingDepth, k_fTolerance);
    }
    ContactRecorder refusing;
    refusing.m_bResult = false;
    KQ::CollisionCallData callData = KQTest::MakeCallData(refusing, &m_a, &m_b, false);
    KQ::TestConvexAgainstConvex(place, place, &callData);
    EXPECT_EQ(3, refusing.m_nCount);
}

TEST_F(ConvexAgainstConvex, AConvexWithoutARecordOnEitherSideTouchesNothing)
{
    m_b.InitialiseAsABox(4.0f, 1.0f, 4.0f);
    const KQ::MFrame place = KQTest::Translation(Vec3(0, 0.9f, 0));
    KQ::CollisionObjectConvex empty;
    KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &empty, &m_b, true);
    KQ::TestConvexAgainstConvex(place, place, &callData);
    callData = KQTest::MakeCallData(m_recorder, &m_a, &empty, true);
    KQ::TestConvexAgainstConvex(place, place, &callData);
    EXPECT_EQ(0, m_recorder.m_nCount);
    Run(place, place, false);
    EXPECT_EQ(4, m_recorder.m_nCount);                  // the same pair with records does touch
}

// Uniform in [0, 1) from the generator's raw output, the same on every platform.
float Uniform(std::mt19937& random)
{
    return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
}

Vec3 RandomUnit(std::mt19937& random)
{
    for (;;)
    {
        const Vec3 v(2.0f * Uniform(random) - 1.0f, 2.0f * Uniform(random) - 1.0f, 2.0f * Uniform(random) - 1.0f);
        const float lengthSqrd = v.GetMagnitudeSqrd();
        if (lengthSqrd > 0.01f && lengthSqrd <= 1.0f)
            return v * (1.0f / sqrtf(lengthSqrd));
    }
}

// The half width of the unit box along a unit direction, turned by rotation.
float Support(const KQ::Mat33& rotation, const Vec3& direction)
{
    return 0.5f * (fabsf(Dot(rotation[0], direction)) + fabsf(Dot(rotation[1], direction)) +
                   fabsf(Dot(rotation[2], direction)));
}

// How far along direction the centre of the turned unit box may lie from the centre of the unit box before the two
// come apart: by the separating axes of two boxes (the faces of each, and the cross products of their edges), the
// nearest distance at which some axis separates them.
float GetTouchingDistance(const KQ::Mat33& rotation, const Vec3& direction)
{
    Vec3 axes[15];
    int count = 0;
    for (int i = 0; i < 3; ++i)
    {
        axes[count++] = KQ::k_m33Identity[i];
        axes[count++] = rotation[i];
        for (int j = 0; j < 3; ++j)
        {
            const Vec3 cross = Cross(KQ::k_m33Identity[i], rotation[j]);
            if (cross.GetMagnitudeSqrd() > 1.0e-6f)
                axes[count++] = KQ::GetNormalised(cross);
        }
    }
    float nearest = 1.0e30f;
    for (int k = 0; k < count; ++k)
    {
        const float along = fabsf(Dot(axes[k], direction));
        if (along > 1.0e-6f)
            nearest = fminf(nearest, (Support(KQ::k_m33Identity, axes[k]) + Support(rotation, axes[k])) / along);
    }
    return nearest;
}

// Whether the point lies in the unit box about the origin, give or take the tolerance.
bool IsInUnitBox(const Vec3& point, float tolerance)
{
    return fabsf(point.x) <= 0.5f + tolerance && fabsf(point.y) <= 0.5f + tolerance && fabsf(point.z) <= 0.5f + tolerance;
}

// Unit boxes turned at random, the centre of A along a random direction 0.02 short of where the two would come
// apart, so that they overlap a little: every contact lies where the boxes overlap, and its normal is a unit vector
// pointing from B's side towards A's.
TEST_F(ConvexAgainstConvex, RandomShallowBoxOverlapsGiveUnitNormalsTowardsA)
{
    m_b.Initialise();
    std::mt19937 random(20);
    int touching = 0;
    const int trials = 200;
    for (int trial = 0; trial < trials; ++trial)
    {
        SCOPED_TRACE(trial);
        KQ::Mat33 rotation;
        rotation.Initialise(RandomUnit(random), 6.2831853f * Uniform(random));
        const Vec3 direction = RandomUnit(random);
        const Vec3 centreA = direction * (GetTouchingDistance(rotation, direction) - 0.02f);
        m_recorder.m_nCount = 0;
        const KQ::MFrame place(rotation, centreA);
        Run(place, place, false);
        touching += m_recorder.m_nCount > 0 ? 1 : 0;
        for (int i = 0; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            EXPECT_NEAR(1.0f, m_recorder[i].v3Normal.GetMagnitude(), k_fTolerance);
            EXPECT_GT(Dot(m_recorder[i].v3Normal, centreA), 0.0f);
            EXPECT_TRUE(IsInUnitBox(m_recorder[i].v3Position, 1.0e-4f));
            EXPECT_TRUE(IsInUnitBox(m_recorder[i].v3Position / place, 1.0e-4f));
        }
    }
    EXPECT_GE(touching, trials * 9 / 10);
}

class ConvexAgainstPolygons : public ConvexTest
{
protected:
    void SetUp() override
    {
        ConvexTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_mesh.Initialise());
    }

    void AddTriangle(const Vec3& corner, float size) { m_mesh.AddRightTriangle(corner, size, k_nAttribute); }

    // Two triangles facing up that share the edge along z at x = 0: T1 on the side x < 0 and T2 on x > 0.
    void AddSharedEdge(bool withT2)
    {
        m_mesh.AddPolygon({ Vec3(0, 0, -10), Vec3(0, 0, 10), Vec3(-10, 0, -10) }, k_nAttribute);
        if (withT2)
            m_mesh.AddPolygon({ Vec3(0, 0, 10), Vec3(0, 0, -10), Vec3(10, 0, 10) }, k_nAttribute);
    }

    void Run(const KQ::MFrame& start, const KQ::MFrame& end, bool moving)
    {
        m_mesh.Cache();
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &m_a, m_mesh.m_pCache, moving);
        KQ::TestConvexAgainstPolygons(start, end, &callData);
        for (int i = 0; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            EXPECT_EQ(&m_a, m_recorder[i].pCollisionObjectA);
            EXPECT_EQ(m_mesh.m_pMesh, m_recorder[i].pCollisionObjectB);
            EXPECT_EQ(0u, m_recorder[i].nAttributeA);
            EXPECT_EQ(k_nAttribute, m_recorder[i].nAttributeB);
        }
        EXPECT_EQ(0, KQ::g_convexEdgeContacts.m_nCount);
    }

    // The unit box turned by rotation, its lowest vertex `height` above the plane y = 0 at x, z.
    KQ::MFrame Place(const KQ::Mat33& rotation, float x, float height, float z)
    {
        return KQ::MFrame(rotation, Vec3(x, height - LowestHeight(m_a, rotation), z));
    }

    KQTest::CachedMesh m_mesh;
};

TEST_F(ConvexAgainstPolygons, ABoxCornerBelowATriangleTouchesAtTheCorner)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    const KQ::MFrame place = Place(CornerDown(), 1, -0.02f, 2);
    Run(place, place, false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, -0.02f, 2), m_recorder[0].v3Position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(k_up, m_recorder[0].v3Normal, k_fTolerance));
    EXPECT_NEAR(0.02f, m_recorder[0].fIntersectingDepth, k_fTolerance);
    EXPECT_EQ(0.0f, m_recorder[0].fTime);
}

// From 0.02 above to 0.02 below: the corner crosses halfway, and the contact sits at its start, moving or not.
TEST_F(ConvexAgainstPolygons, ABoxCornerSweepingThroughATriangleTouchesFromItsStart)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    for (bool moving : { true, false })
    {
        SCOPED_TRACE(moving);
        m_recorder.m_nCount = 0;
        Run(Place(CornerDown(), 1, 0.02f, 2), Place(CornerDown(), 1, -0.02f, 2), moving);
        ASSERT_EQ(1, m_recorder.m_nCount);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 0.02f, 2), m_recorder[0].v3Position, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(k_up, m_recorder[0].v3Normal, k_fTolerance));
        EXPECT_NEAR(0.5f, m_recorder[0].fTime, k_fTolerance);
        EXPECT_EQ(0.0f, m_recorder[0].fIntersectingDepth);
    }
}

// The box's lowest edge runs along x, 0.02 under the plane, across the edge along z that T1 and T2 share: each
// end touches the triangle it lies over, and the two offers for that box edge meet in one edge contact.
TEST_F(ConvexAgainstPolygons, ABoxEdgeAcrossASharedEdgeGivesOneEdgeContact)
{
    AddSharedEdge(true);
    const KQ::MFrame place = Place(EdgeDown(), 0, -0.02f, 0);
    Run(place, place, false);
    ASSERT_EQ(3, m_recorder.m_nCount);
    ExpectAllNormals(k_up);
    EXPECT_NEAR(0.5f, fabsf(m_recorder[0].v3Position.x), k_fTolerance);
    EXPECT_NEAR(0.0f, m_recorder[0].v3Position.x + m_recorder[1].v3Position.x, k_fTolerance);
    EXPECT_NEAR(0.02f, m_recorder[0].fIntersectingDepth, k_fTolerance);
    EXPECT_NEAR(0.02f, m_recorder[1].fIntersectingDepth, k_fTolerance);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 0), m_recorder[2].v3Position, k_fTolerance));
    EXPECT_NEAR(0.02f, m_recorder[2].fIntersectingDepth, k_fTolerance);
}

TEST_F(ConvexAgainstPolygons, ABoxEdgeAcrossALoneBorderEdgeGivesNoEdgeContact)
{
    AddSharedEdge(false);
    const KQ::MFrame place = Place(EdgeDown(), 0, -0.02f, 0);
    Run(place, place, false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    EXPECT_NEAR(-0.5f, m_recorder[0].v3Position.x, k_fTolerance);
}

// A square of two triangles whose diagonal x + z = 0 runs under the box's bottom face, crossing two of its bottom
// edges and passing under no corner: four corner contacts and one edge contact per crossed edge, all 0.02 deep.
TEST_F(ConvexAgainstPolygons, ABoxOnASquareTouchesWithItsCornersAndWhereTheDiagonalCrossesItsEdges)
{
    m_mesh.AddSquare(10, k_nAttribute);
    const KQ::MFrame place = KQTest::Translation(Vec3(0.1f, 0.48f, 0.2f));
    Run(place, place, false);
    ASSERT_EQ(6, m_recorder.m_nCount);
    ExpectAllNormals(k_up);
    int edgeContacts = 0;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::Collision& contact = m_recorder[i];
        EXPECT_NEAR(0.02f, contact.fIntersectingDepth, k_fTolerance);
        if (fabsf(contact.v3Position.x + contact.v3Position.z) < k_fTolerance)
        {
            ++edgeContacts;                                 // on the diagonal, just above the edge it crosses
            EXPECT_NEAR(0.0f, contact.v3Position.y, k_fTolerance);
        }
        else
        {
            EXPECT_NEAR(-0.02f, contact.v3Position.y, k_fTolerance);
        }
    }
    EXPECT_EQ(2, edgeContacts);
}

TEST_F(ConvexAgainstPolygons, AConvexWithoutARecordTouchesNothing)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    m_a.Finalise();
    Run(KQTest::Translation(Vec3(0, 0.3f, 0)), KQTest::Translation(Vec3(0, -0.3f, 0)), true);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// The offers themselves, from a cached floor triangle facing up and a slope facing (1, 1, 0)/√2.
class ConvexEdgeContacts : public ConvexAgainstPolygons
{
protected:
    void SetUp() override
    {
        ConvexAgainstPolygons::SetUp();
        AddTriangle(Vec3(-10, 0, -10), 30);
        m_mesh.AddPolygon({ Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(-1, 1, 0) }, k_nAttribute);
        m_mesh.Cache();
        m_pFloor = m_mesh.GetPolygon(0);
        m_pSlope = m_mesh.GetPolygon(1);
        ASSERT_NE(nullptr, m_pFloor);
        ASSERT_NE(nullptr, m_pSlope);
        m_callData = KQTest::MakeCallData(m_recorder, &m_a, m_mesh.m_pCache, false);
        KQ::ClearConvexEdgeContacts();
    }

    void TearDown() override { KQ::ClearConvexEdgeContacts(); }

    void Offer(int key, const Vec3& position, const Vec3& normal, const KQ::CollisionObjectCachedPolyData::Polygon* p,
               const Vec3& edgeNormal, float depth = 0.5f)
    {
        KQ::AddConvexEdgeContact(&m_callData, key, k_nAttribute, position, normal, *p, 0.25f, depth, edgeNormal);
    }

    const KQ::CollisionObjectCachedPolyData::Polygon* m_pFloor = nullptr;
    const KQ::CollisionObjectCachedPolyData::Polygon* m_pSlope = nullptr;
    KQ::CollisionCallData m_callData;
};

TEST_F(ConvexEdgeContacts, OnlyASecondOfferOfTheSameEdgeAtTheSamePlaceWithALikeNormalIsReported)
{
    const Vec3 across(1, 0, 0);
    const Vec3 normal = KQ::GetNormalised(Vec3(0, -1, 0.2f));
    Offer(3, Vec3(), normal, m_pFloor, across);
    Offer(4, Vec3(), normal, m_pFloor, across);                                 // another edge
    Offer(3, Vec3(0.00011f, 0, 0), normal, m_pFloor, across);                   // elsewhere
    Offer(3, Vec3(), KQ::GetNormalised(Vec3(0, -1, 0.5f)), m_pFloor, across);   // normal too different
    EXPECT_EQ(0, m_recorder.m_nCount);
    EXPECT_EQ(4, KQ::g_convexEdgeContacts.m_nCount);
    Offer(3, Vec3(0.00009f, 0, 0), KQ::GetNormalised(Vec3(0, -1, 0.25f)), m_pFloor, across);
    ASSERT_EQ(1, m_recorder.m_nCount);
    EXPECT_EQ(-1, KQ::g_convexEdgeContacts.m_entries[0].nKey);                  // used, and keeps its slot
    EXPECT_EQ(4, KQ::g_convexEdgeContacts.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.00009f, 0, 0), m_recorder[0].v3Position, 0.0f));
    EXPECT_EQ(0.25f, m_recorder[0].fTime);
    EXPECT_EQ(k_nAttribute, m_recorder[0].nAttributeB);
    EXPECT_EQ(m_mesh.m_pMesh, m_recorder[0].pCollisionObjectB);
    // The used entry matches nothing more.
    Offer(3, Vec3(), normal, m_pFloor, across);
    EXPECT_EQ(1, m_recorder.m_nCount);
}

// The slope's offer is held and the floor's matches it. The offered normal, turned when it points below both
// polygons, becomes a polygon's normal (and depth 0) when it leans into that polygon across the crossed edge, the
// floor's first; otherwise it stands with the floor offer's depth.
TEST_F(ConvexEdgeContacts, TheMatchSettlesTheNormalsSignAndWhichPolygonItBelongsTo)
{
    const float r2 = 1.0f / sqrtf(2.0f);
    const Vec3 belowBoth = KQ::GetNormalised(Vec3(0.3f, -1, 0));
    const Vec3 belowTheFloorOnly = KQ::GetNormalised(Vec3(0.9f, -0.3f, 0));
    const struct
    {
        const char* pName;
        Vec3 v3Offered, v3SlopeEdgeNormal, v3FloorEdgeNormal;
        Vec3 v3Normal;
        float fDepth;
    } cases[] = {
        { "turned, leaning into neither", belowBoth, Vec3(1, 0, 0), Vec3(1, 0, 0), -belowBoth, 0.5f },
        { "turned, leaning into the floor", belowBoth, Vec3(0, 0, 1), Vec3(-1, 0, 0), k_up, 0.0f },
        { "turned, leaning into the slope", belowBoth, Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(r2, r2, 0), 0.0f },
        { "turned, leaning into both", belowBoth, Vec3(-1, 0, 0), Vec3(-1, 0, 0), k_up, 0.0f },
        { "kept, leaning into neither", belowTheFloorOnly, Vec3(0, 0, 1), Vec3(0, 0, 1), belowTheFloorOnly, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ClearConvexEdgeContacts();
        m_recorder.m_nCount = 0;
        Offer(1, Vec3(), c.v3Offered, m_pSlope, c.v3SlopeEdgeNormal, 0.1f);
        Offer(1, Vec3(), c.v3Offered, m_pFloor, c.v3FloorEdgeNormal, 0.5f);
        ASSERT_EQ(1, m_recorder.m_nCount);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Normal, m_recorder[0].v3Normal, k_fTolerance));
        EXPECT_EQ(c.fDepth, m_recorder[0].fIntersectingDepth);
    }
}

TEST_F(ConvexEdgeContacts, TheThirtyThirdUnmatchedOfferIsDropped)
{
    const int limit = KQ::k_nMaxConvexEdgeContacts;
    for (int round = 0; round < 2; ++round)
    {
        for (int key = 0; key <= limit; ++key)
            Offer(key, Vec3(), k_up, m_pFloor, Vec3(1, 0, 0));
    }
    EXPECT_EQ(limit, m_recorder.m_nCount);
    // A matched slot is not given back: a later offer for a new edge still finds the list full.
    Offer(limit + 1, Vec3(), k_up, m_pFloor, Vec3(1, 0, 0));
    Offer(limit + 1, Vec3(), k_up, m_pFloor, Vec3(1, 0, 0));
    EXPECT_EQ(limit, m_recorder.m_nCount);
}
} // namespace
