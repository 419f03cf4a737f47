// Cylinders against the cached polygons of a real mesh and against a convex: the caps' chords, the axis through the
// face, the ring of a steep axis, corners and edges inside the cylinder, a fall onto the face, the seam of two
// triangles, and faces the tests pass over.
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CylinderFaceTests.h"
#include "kq/collision/NarrowPhase.h"
#include "collision/CachedMesh.h"
#include "collision/ContactRecorder.h"
#include "collision/PolygonContactFilter.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <math.h>

namespace
{
using KQ::Vec3;
using KQTest::ContactRecorder;
using KQTest::Translation;

constexpr float k_fTolerance = 1.0e-5f;
constexpr unsigned int k_nAttribute = 0x51;
const Vec3 k_up(0, 1, 0);

// The cylinder of each case, in its own space, against polygons of a mesh that each test builds.
class CylinderOnMesh : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(m_mesh.Initialise()); }

    // A square from -half to half in x and z at y = 0, facing up, as one polygon.
    void AddFloor(float half)
    {
        m_mesh.AddPolygon({ Vec3(-half, 0, -half), Vec3(half, 0, -half), Vec3(half, 0, half), Vec3(-half, 0, half) },
                          k_nAttribute);
    }

    void Run(const Vec3& a, const Vec3& b, float radius, const KQ::MFrame& start, const KQ::MFrame& end, bool moving)
    {
        m_mesh.Cache();
        m_cylinder.Initialise(a, b, radius);
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &m_cylinder, m_mesh.m_pCache, moving);
        KQ::TestCylinderAgainstPolygons(start, end, &callData);
        for (int i = 0; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            SCOPED_TRACE(i);
            const KQ::Collision& contact = m_recorder[i];
            EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, contact.nFlags);
            EXPECT_EQ(0u, contact.nAttributeA);
            EXPECT_EQ(k_nAttribute, contact.nAttributeB);
            EXPECT_EQ(&m_cylinder, contact.pCollisionObjectA);
            EXPECT_EQ(m_mesh.m_pMesh, contact.pCollisionObjectB);
            EXPECT_NEAR(1.0f, contact.v3Normal.GetMagnitude(), k_fTolerance);
        }
    }
    void RunStill(const Vec3& a, const Vec3& b, float radius)
    {
        Run(a, b, radius, Translation(Vec3()), Translation(Vec3()), false);
    }

    void ExpectContact(int i, const Vec3& position, const Vec3& normal, float time, float depth) const
    {
        SCOPED_TRACE(testing::Message() << "contact " << i);
        ASSERT_LT(i, m_recorder.m_nCount);
        EXPECT_TRUE(KQTest::Vec3Near(position, m_recorder[i].v3Position, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(normal, m_recorder[i].v3Normal, k_fTolerance));
        EXPECT_NEAR(time, m_recorder[i].fTime, k_fTolerance);
        EXPECT_NEAR(depth, m_recorder[i].fIntersectingDepth, k_fTolerance);
    }

    KQTest::CachedMesh m_mesh;
    KQ::CollisionObjectCylinder m_cylinder;
    ContactRecorder m_recorder;
};

// Upright, its cap 0.1 below the floor: no chords (the caps lie parallel to the floor), the axis pierces it steeply,
// and the ring puts three face contacts 0.1 deep on a triangle inscribed in the unit circle around the axis.
TEST_F(CylinderOnMesh, StandingUprightGivesTheRingOfThree)
{
    AddFloor(5);
    RunStill(Vec3(0, -0.1f, 0), Vec3(0, 1.9f, 0), 1.0f);
    ASSERT_EQ(3, m_recorder.m_nCount);
    ExpectContact(0, Vec3(-1, 0, 0), k_up, 0.0f, 0.1f);
    ExpectContact(1, Vec3(0.5000007f, 0, -0.86602503f), k_up, 0.0f, 0.1f);
    ExpectContact(2, Vec3(0.5000007f, 0, 0.86602503f), k_up, 0.0f, 0.1f);
}

// Lying on its side, its axis 0.9 up: each cap's chord gives a face contact at its lowest rim point, 0.1 deep.
TEST_F(CylinderOnMesh, LyingOnItsSideGivesOneContactPerCap)
{
    AddFloor(5);
    RunStill(Vec3(-1, 0.9f, 0), Vec3(1, 0.9f, 0), 1.0f);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(-1, -0.1f, 0), k_up, 0.0f, 0.1f);
    ExpectContact(1, Vec3(1, -0.1f, 0), k_up, 0.0f, 0.1f);
}

// Tilted 60° from the normal, both caps more than 0.87 from the floor: no chord, and the axis piercing the floor
// gives one face contact a radius deep where it crosses.
TEST_F(CylinderOnMesh, PiercingAtASlantGivesOneContactWhereTheAxisCrosses)
{
    AddFloor(5);
    const Vec3 half(1.7320508f, 1.0f, 0.0f);
    RunStill(-half, half, 1.0f);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(), k_up, 0.0f, 1.0f);
}

// Lying parallel and falling from 1.5 to 0.8 over the step: nothing at the start; the caps' lowest rim points
// cross the floor at 0.5/0.7 of the step, their centres never.
TEST_F(CylinderOnMesh, FallingFlatGivesTheRimPointsCrossing)
{
    AddFloor(5);
    Run(Vec3(-1, 0, 0), Vec3(1, 0, 0), 1.0f, Translation(Vec3(0, 1.5f, 0)), Translation(Vec3(0, 0.8f, 0)), true);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(-1, 0, 0), k_up, 0.5f / 0.7f, 0.0f);
    ExpectContact(1, Vec3(1, 0, 0), k_up, 0.5f / 0.7f, 0.0f);
    // Not moving, the same cylinder touches nothing.
    m_recorder = ContactRecorder();
    Run(Vec3(-1, 0, 0), Vec3(1, 0, 0), 1.0f, Translation(Vec3(0, 1.5f, 0)), Translation(Vec3(0, 0.8f, 0)), false);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// Tilted 30° with the lower cap 0.7 under the floor, each ring point is as deep as the lower cap's rim under it:
// 1.2 along the lean and 0.45 behind. (Adding the lean's share of the offset to the cap's depth gave 1.09 and
// 0.66.)
TEST_F(CylinderOnMesh, TheRingIsAsDeepAsTheLowerRimUnderIt)
{
    AddFloor(5);
    const Vec3 axis(0.5f, 0.8660254f, 0.0f);
    const Vec3 a0(0, -0.7f, 0);
    RunStill(a0, a0 + axis * 3.0f, 1.0f);
    ASSERT_EQ(3, m_recorder.m_nCount);
    EXPECT_NEAR(1.2f, m_recorder[0].fIntersectingDepth, 1.0e-5f);
    EXPECT_NEAR(0.45f, m_recorder[1].fIntersectingDepth, 1.0e-5f);
    EXPECT_NEAR(0.45f, m_recorder[2].fIntersectingDepth, 1.0e-5f);
    for (int i = 0; i < 3; ++i)
    {
        // Each ring point lies on the cylinder's side, in the floor.
        const Vec3 offset = m_recorder[i].v3Position - a0;
        EXPECT_NEAR(1.0f, (offset - axis * KQ::Dot(offset, axis)).GetMagnitude(), 1.0e-5f);
        EXPECT_NEAR(0.0f, m_recorder[i].v3Position.y, 1.0e-6f);
    }
}

// A triangle whose corners near each cap lie 0.95 from the axis, inside the cylinder, its edge between them running
// along the axis on the far side: the normal from each of those corners towards the axis points into the triangle
// across that edge, so the corner is covered and a face contact lies at its foot on the axis, 0.05 deep.
TEST_F(CylinderOnMesh, ACornerNearACapWhoseNormalCrossesAnEdgeGivesAFaceContact)
{
    const float z = sqrtf(0.95f * 0.95f - 0.25f);
    m_mesh.AddPolygon({ Vec3(-0.9f, 0, z), Vec3(0, 0, 0.3f), Vec3(0.9f, 0, z) }, k_nAttribute);
    RunStill(Vec3(-1, 0.5f, 0), Vec3(1, 0.5f, 0), 1.0f);
    ASSERT_GE(m_recorder.m_nCount, 2);
    ExpectContact(0, Vec3(-0.9f, 0.5f, 0), k_up, 0.0f, 0.05f);
    ExpectContact(1, Vec3(0.9f, 0.5f, 0), k_up, 0.0f, 0.05f);
    EXPECT_EQ(2, KQ::g_coveredVertices[0].m_nCount);
}

// The axis lying in the floor through a triangle's corner: that corner gives nothing, neither covered nor queued.
TEST_F(CylinderOnMesh, ACornerOnTheAxisGivesNothing)
{
    m_mesh.AddPolygon({ Vec3(0, 0, 0), Vec3(0.3f, 0, 0.5f), Vec3(-0.3f, 0, 0.5f) }, k_nAttribute);
    RunStill(Vec3(-1, 0, 0), Vec3(1, 0, 0), 1.0f);
    for (int i = 0; i < KQ::g_pendingVertexContacts.m_nCount; ++i)
        EXPECT_GT(KQ::g_pendingVertexContacts.m_entries[i].v3Vertex.GetMagnitudeSqrd(), 0.01f);
    for (int i = 0; i < KQ::g_coveredVertices[0].m_nCount; ++i)
        EXPECT_GT(KQ::g_coveredVertices[0].m_entries[i].GetMagnitudeSqrd(), 0.01f);
}

// Two triangles tile a square and share its diagonal; an upright cylinder stands over the diagonal with its axis
// in the first triangle. The first covers the diagonal; the second's contact on it is suppressed, and the ring,
// clipped to the first triangle, reports each point once.
TEST_F(CylinderOnMesh, StandingOverASharedEdgeGivesNoDuplicate)
{
    m_mesh.AddSquare(5, k_nAttribute);
    const float offset = 0.2f / sqrtf(2.0f);
    RunStill(Vec3(-offset, -0.1f, -offset), Vec3(-offset, 1.9f, -offset), 0.5f);
    EXPECT_EQ(1, KQ::g_pendingEdgeContacts.m_nCount);
    ASSERT_GE(m_recorder.m_nCount, 2);
    for (int i = 0; i < m_recorder.m_nCount; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_up, m_recorder[i].v3Normal, k_fTolerance));
        EXPECT_NEAR(0.1f, m_recorder[i].fIntersectingDepth, 1.0e-5f);
        for (int j = 0; j < i; ++j)
            EXPECT_GT(KQ::DistanceSqrd(m_recorder[i].v3Position, m_recorder[j].v3Position), 1.0e-6f);
    }
}

// Lying 0.0177 deep (as a resting contact leaves it) on the first of two coplanar quads, 0.15 from the edge they
// share, and rolling 0.068 towards it over the step: both caps' chords give their contacts on the first quad, and
// nothing more. The shared edge and its corners reach the cylinder in its part already under the plane; made as
// swept contacts with the face's normal (time 0.29, depth 0) they stood for an impact on the rim rolling down ahead
// of the contact, and threw a cylinder rolling down a slope of such quads 7 cm into the air at each seam.
TEST_F(CylinderOnMesh, RollingOverTheSeamOfCoplanarQuadsGivesOnlyItsRestingContacts)
{
    m_mesh.AddPolygon({ Vec3(0, 0, -5), Vec3(5, 0, -5), Vec3(5, 0, 5), Vec3(0, 0, 5) }, k_nAttribute);
    m_mesh.AddPolygon({ Vec3(-5, 0, -5), Vec3(0, 0, -5), Vec3(0, 0, 5), Vec3(-5, 0, 5) }, k_nAttribute);
    const float height = 0.4823f;
    const float roll = 0.068f;
    // Turning about +z by roll / height keeps the cylinder's lowest line where it was: rolling without slipping.
    KQ::Mat33 turn;
    turn.Initialise(Vec3(0, 0, 1), roll / height);
    const KQ::MFrame start = Translation(Vec3(0.15f, height, 0));
    const KQ::MFrame end(turn, Vec3(0.15f - roll, height, 0));
    Run(Vec3(0, 0, -0.5f), Vec3(0, 0, 0.5f), 0.5f, start, end, true);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.15f, -0.0177f, -0.5f), k_up, 0.0f, 0.0177f);
    ExpectContact(1, Vec3(0.15f, -0.0177f, 0.5f), k_up, 0.0f, 0.0177f);
}

// A cylinder lying in the floor's plane over a small triangle, its first cap's height -0 and its second's +0: the
// signs differ but the axis does not cross the plane, and every contact stays finite.
TEST_F(CylinderOnMesh, CapsInThePlaneWithSignedZeroesStayFinite)
{
    m_mesh.AddRightTriangle(Vec3(0.3f, 0, 0.3f), 0.3f, k_nAttribute);
    const KQ::MFrame frame = Translation(Vec3(-0.0f, -0.0f, -0.0f));
    Run(Vec3(-2.0f, -0.0f, -0.0f), Vec3(3.0f, -0.0f, -0.0f), 1.0f, frame, frame, false);
    EXPECT_GT(m_recorder.m_nCount, 0);
    for (int i = 0; i < m_recorder.m_nCount; ++i)
    {
        const KQ::Collision& contact = m_recorder[i];
        EXPECT_TRUE(std::isfinite(contact.v3Position.x) && std::isfinite(contact.v3Position.y) &&
                    std::isfinite(contact.v3Position.z) && std::isfinite(contact.v3Normal.x) &&
                    std::isfinite(contact.v3Normal.y) && std::isfinite(contact.v3Normal.z) &&
                    std::isfinite(contact.fIntersectingDepth));
    }
}

// A polygon of more corners than a face may hold is passed over; so is everything for a cylinder of zero length.
TEST_F(CylinderOnMesh, FacesTooLargeAndCylindersOfZeroLengthGiveNothing)
{
    AddFloor(5);
    m_mesh.Cache();
    // A 32-corner polygon copied into the cache by hand, after the floor.
    KQ::CollisionObjectCachedPolyData::Polygon* pBig = m_mesh.m_pCache->GetNewPolygon(32);
    ASSERT_NE(nullptr, pBig);
    pBig->v3Normal = k_up;
    for (int k = 0; k < 32; ++k)
    {
        const float angle = 6.2831853f * static_cast<float>(k) / 32.0f;
        pBig->GetVertices()[k].v3Position = Vec3(10.0f * cosf(angle), 0.0f, -10.0f * sinf(angle));
    }
    pBig->GenerateEdgeNormals();
    m_cylinder.Initialise(Vec3(-1, 0.9f, 0), Vec3(1, 0.9f, 0), 1.0f);
    KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &m_cylinder, m_mesh.m_pCache, false);
    KQ::TestCylinderAgainstPolygons(Translation(Vec3()), Translation(Vec3()), &callData);
    EXPECT_EQ(2, m_recorder.m_nCount);      // the floor's two cap contacts only
    m_recorder = ContactRecorder();
    m_cylinder.Initialise(Vec3(0, 0.5f, 0), Vec3(0, 0.5f, 0), 1.0f);
    KQ::TestCylinderAgainstPolygons(Translation(Vec3()), Translation(Vec3(0, -2, 0)), &callData);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// Against a box, only the face whose plane both cap centres lie farthest in front of is tested: a cylinder lying
// on the top face touches the top alone, once below each cap.
TEST(CylinderAgainstConvex, TestsOnlyTheFaceBothCapsLieFarthestInFrontOf)
{
    KQ::CollisionObjectConvex box;
    box.InitialiseAsABox(2.0f, 2.0f, 2.0f);
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(-0.6f, 1.4f, 0), Vec3(0.6f, 1.4f, 0), 0.5f);
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &cylinder, &box, false);
    KQ::TestCylinderAgainstConvex(Translation(Vec3()), Translation(Vec3()), &callData);
    ASSERT_EQ(2, recorder.m_nCount);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_up, recorder[i].v3Normal, k_fTolerance));
        EXPECT_NEAR(0.1f, recorder[i].fIntersectingDepth, k_fTolerance);
        EXPECT_EQ(0u, recorder[i].nAttributeA);
        EXPECT_EQ(0u, recorder[i].nAttributeB);
        EXPECT_EQ(&box, recorder[i].pCollisionObjectB);
    }
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-0.6f, 0.9f, 0), recorder[0].v3Position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.6f, 0.9f, 0), recorder[1].v3Position, k_fTolerance));
}

TEST(CylinderAgainstConvex, AConvexWithoutFacesGivesNothing)
{
    KQ::CollisionObjectConvex empty;
    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 1.0f);
    ContactRecorder recorder;
    KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, &cylinder, &empty, true);
    KQ::TestCylinderAgainstConvex(Translation(Vec3()), Translation(Vec3(0, -1, 0)), &callData);
    EXPECT_EQ(0, recorder.m_nCount);
}

// Through the dispatch: a cylinder compound against a box compound in both orders (the convex-first cell swaps),
// and against a mesh in both orders.
TEST(CylinderFaceTables, ReachBothTestsInBothOrders)
{
    KQ::CollisionObjectCombo cylinder, box;
    cylinder.InitialiseAsACylinder(Vec3(-1, 0, 0), Vec3(1, 0, 0), 1.0f);
    box.InitialiseAsABox(4.0f, 2.0f, 4.0f);
    const KQ::MFrame frame = Translation(Vec3(0, 1.9f, 0));
    ContactRecorder forward, backward;
    KQ::TestMovementForCollisionScaled(1.0f, cylinder, frame, frame, box, nullptr, ContactRecorder::CallBack, &forward);
    KQ::TestMovementForCollisionScaled(1.0f, box, frame.GetInverse(), frame.GetInverse(), cylinder, nullptr,
                                       ContactRecorder::CallBack, &backward);
    ASSERT_EQ(2, forward.m_nCount);
    ASSERT_EQ(2, backward.m_nCount);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_up, forward[i].v3Normal, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(-k_up, backward[i].v3Normal, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(forward[i].v3Position, backward[i].v3Position * frame, k_fTolerance));
        EXPECT_EQ(box.GetCollisionObject(0), backward[i].pCollisionObjectA);
        EXPECT_EQ(cylinder.GetCollisionObject(0), backward[i].pCollisionObjectB);
    }

    KQTest::CachedMesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Initialise());
    mesh.AddSquare(5, k_nAttribute);
    mesh.Finish();
    ContactRecorder onMesh, meshFirst;
    const KQ::MFrame lying = Translation(Vec3(0, 0.9f, 2));
    KQ::TestMovementForCollisionScaled(mesh.m_pCache, 1.0f, cylinder, lying, lying, *mesh.m_pMesh, nullptr,
                                       ContactRecorder::CallBack, &onMesh);
    KQ::TestMovementForCollisionScaled(mesh.m_pCache, 1.0f, *mesh.m_pMesh, lying.GetInverse(), lying.GetInverse(),
                                       cylinder, nullptr, ContactRecorder::CallBack, &meshFirst);
    ASSERT_EQ(2, onMesh.m_nCount);
    ASSERT_EQ(2, meshFirst.m_nCount);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_up, onMesh[i].v3Normal, k_fTolerance));
        EXPECT_EQ(mesh.m_pMesh, onMesh[i].pCollisionObjectB);
        EXPECT_EQ(k_nAttribute, onMesh[i].nAttributeB);
        EXPECT_EQ(mesh.m_pMesh, meshFirst[i].pCollisionObjectA);
        EXPECT_EQ(k_nAttribute, meshFirst[i].nAttributeA);
        EXPECT_TRUE(KQTest::Vec3Near(onMesh[i].v3Position, meshFirst[i].v3Position * lying, k_fTolerance));
    }
}
} // namespace
