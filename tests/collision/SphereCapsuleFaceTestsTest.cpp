// Spheres and capsules against the cached polygons of a real mesh and against a convex: face, edge and corner
// contacts at the start pose and over the step, the seams the filter folds into one contact, and the capsule's
// axis against the face, its edges and its corners.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/SphereCapsuleFaceTests.h"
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

constexpr float k_fTolerance = 1.0e-5f;
constexpr unsigned int k_nAttribute = 0x2A;
const Vec3 k_up(0, 1, 0);

void ExpectRecorded(const ContactRecorder& recorder, int i, const Vec3& position, const Vec3& normal, float time,
                    float depth)
{
    SCOPED_TRACE(testing::Message() << "contact " << i);
    ASSERT_LT(i, recorder.m_nCount);
    EXPECT_TRUE(KQTest::Vec3Near(position, recorder[i].v3Position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(normal, recorder[i].v3Normal, k_fTolerance));
    EXPECT_NEAR(time, recorder[i].fTime, k_fTolerance);
    EXPECT_NEAR(depth, recorder[i].fIntersectingDepth, k_fTolerance);
}

// Round shapes against polygons of a mesh that each test builds; the shapes sit at the origin of their own space
// and the frames only translate them.
class RoundShapeOnMesh : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(m_mesh.Initialise()); }

    void AddTriangle(const Vec3& corner, float size) { m_mesh.AddRightTriangle(corner, size, k_nAttribute); }

    void RunSphere(float radius, const Vec3& from, const Vec3& to, bool moving)
    {
        m_mesh.Cache();
        const int first = m_recorder.m_nCount;
        KQ::CollisionObjectSphere sphere;
        sphere.Initialise(Vec3(), radius);
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &sphere, m_mesh.m_pCache, moving);
        KQ::TestSphereAgainstPolygons(KQTest::Translation(from), KQTest::Translation(to), &callData);
        CheckCommonFields(&sphere, first);
    }

    void RunCapsule(float radius, const Vec3& a, const Vec3& b, const Vec3& from, const Vec3& to, bool moving)
    {
        m_mesh.Cache();
        const int first = m_recorder.m_nCount;
        KQ::CollisionObjectCapsule capsule;
        capsule.Initialise(a, b, radius);
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &capsule, m_mesh.m_pCache, moving);
        KQ::TestCapsuleAgainstPolygons(KQTest::Translation(from), KQTest::Translation(to), &callData);
        CheckCommonFields(&capsule, first);
    }

    // What every polygon contact carries: the shape type, the polygon's attribute on the mesh side, the mesh.
    void CheckCommonFields(const KQ::CollisionObject* pShape, int first)
    {
        for (int i = first; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            SCOPED_TRACE(i);
            const KQ::Collision& contact = m_recorder[i];
            EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, contact.nFlags);
            EXPECT_EQ(0u, contact.nAttributeA);
            EXPECT_EQ(k_nAttribute, contact.nAttributeB);
            EXPECT_EQ(pShape, contact.pCollisionObjectA);
            EXPECT_EQ(m_mesh.m_pMesh, contact.pCollisionObjectB);
            EXPECT_NEAR(1.0f, contact.v3Normal.GetMagnitude(), k_fTolerance);
        }
    }

    void ExpectContact(int i, const Vec3& position, const Vec3& normal, float time, float depth)
    {
        ExpectRecorded(m_recorder, i, position, normal, time, depth);
    }

    KQTest::CachedMesh m_mesh;
    ContactRecorder m_recorder;
};

TEST_F(RoundShapeOnMesh, ASphereSunkInATriangleGivesOneFaceContactAndQueuesNothing)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunSphere(1.0f, Vec3(0, 0.9f, 0), Vec3(0, 0.9f, 0), false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 0, 0), k_up, 0.0f, 0.1f);
    EXPECT_EQ(0, KQ::g_pendingVertexContacts.m_nCount + KQ::g_pendingEdgeContacts.m_nCount);
}

// T1 and T2 tile a square and share its diagonal; the centre lies over T1 0.2 from the diagonal. T1 covers the
// diagonal, so T2's contact on it is suppressed.
TEST_F(RoundShapeOnMesh, ASeamBetweenCoplanarTrianglesGivesOnlyTheFaceContact)
{
    m_mesh.AddSquare(10, k_nAttribute);
    const float offset = 0.2f / sqrtf(2.0f);
    const Vec3 centre(-offset, 0.9f, -offset);
    RunSphere(1.0f, centre, centre, false);
    EXPECT_EQ(1, KQ::g_pendingEdgeContacts.m_nCount);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(-offset, 0, -offset), k_up, 0.0f, 0.1f);
}

TEST_F(RoundShapeOnMesh, ASphereBesideALoneBorderEdgeTouchesTheEdge)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunSphere(1.0f, Vec3(0, 0.3f, -10.2f), Vec3(0, 0.3f, -10.2f), false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const Vec3 offset(0, 0.3f, -0.2f);
    ExpectContact(0, Vec3(0, 0, -10), KQ::GetNormalised(offset), 0.0f, 1.0f - offset.GetMagnitude());
}

TEST_F(RoundShapeOnMesh, AFallingSphereTouchesTheFaceAtItsStartCentreLessTheRadius)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunSphere(1.0f, Vec3(0, 3, 0), Vec3(0, -1, 0), true);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 2, 0), k_up, 0.5f, 0.0f);
    // Not moving, the same path gives nothing: the start is a radius clear of the plane.
    m_recorder.m_nCount = 0;
    RunSphere(1.0f, Vec3(0, 3, 0), Vec3(0, -1, 0), false);
    EXPECT_EQ(0, m_recorder.m_nCount);
}

// Half a radius outside the border edge, falling by 3: the sphere meets the edge when its centre is √0.75 up, and
// the contact lies a radius from the start centre along the normal at that moment.
TEST_F(RoundShapeOnMesh, ASphereFallingPastABorderEdgeTouchesItOverTheStep)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunSphere(1.0f, Vec3(0, 2, -10.5f), Vec3(0, -1, -10.5f), true);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const float height = sqrtf(0.75f);
    const Vec3 normal(0, height, -0.5f);
    ExpectContact(0, Vec3(0, 2, -10.5f) - normal, normal, (2.0f - height) / 3.0f, 0.0f);
}

TEST_F(RoundShapeOnMesh, ASphereMovingParallelAboveThePlaneTouchesNothing)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunSphere(1.0f, Vec3(0, 1.5f, 0), Vec3(5, 1.5f, 0), true);
    EXPECT_EQ(0, m_recorder.m_nCount);
    EXPECT_EQ(0, KQ::g_pendingVertexContacts.m_nCount + KQ::g_pendingEdgeContacts.m_nCount +
                     KQ::g_coveredEdges[1].m_nCount + KQ::g_coveredVertices[0].m_nCount);
}

// The test clears the filter on entry, so nothing left in it from before is reported, and it ignores the
// callback's results.
TEST_F(RoundShapeOnMesh, EveryRunStartsFromAnEmptyFilterAndReportsEverything)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    m_recorder.m_bResult = false;
    m_mesh.Cache();
    KQ::AddPolygonVertexContact(0.0f, 0.0f, m_mesh.m_pCache->GetFirstPolygon(), 0, false, Vec3(), Vec3(), k_up);
    for (int run = 1; run <= 2; ++run)
    {
        RunSphere(1.0f, Vec3(0, 0.3f, -10.2f), Vec3(0, 0.3f, -10.2f), false);
        EXPECT_EQ(run, m_recorder.m_nCount);
    }
}

TEST_F(RoundShapeOnMesh, AStillCapsuleLyingFlatTouchesTheFaceBelowEachEnd)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunCapsule(0.1f, Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, 0.05f, 0), Vec3(0, 0.05f, 0), false);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(-1, 0, 0), k_up, 0.0f, 0.05f);
    ExpectContact(1, Vec3(1, 0, 0), k_up, 0.0f, 0.05f);
}

TEST_F(RoundShapeOnMesh, ACapsuleAxisPiercingTheFaceTouchesItARadiusDeepWhereItCrosses)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunCapsule(0.1f, Vec3(0.2f, 0.5f, 0.1f), Vec3(-0.2f, -0.5f, -0.1f), Vec3(1, 0, 2), Vec3(1, 0, 2), false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(1, 0, 2), k_up, 0.0f, 0.1f);
}

// The axis runs over the corner outside the triangle, so that neither edge's line meets it within its segment: the
// corner alone touches, along the direction from it to the nearest axis point.
TEST_F(RoundShapeOnMesh, ACapsuleAcrossACornerOutsideTheTriangleTouchesTheCorner)
{
    AddTriangle(Vec3(0, 0, 0), 10);
    RunCapsule(0.1f, Vec3(-1, 0, 1), Vec3(1, 0, -1), Vec3(-0.03f, 0.05f, -0.03f), Vec3(-0.03f, 0.05f, -0.03f), false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const Vec3 offset(-0.03f, 0.05f, -0.03f);
    ExpectContact(0, Vec3(0, 0, 0), KQ::GetNormalised(offset), 0.0f, 0.1f - offset.GetMagnitude());
}

// Falling flat across the border edge: the end over the triangle meets the face, the end outside meets nothing,
// and the axis meets the edge when it comes within the radius, reported as a face contact since its normal is the
// face's. Both touch at 0.6 of the step.
TEST_F(RoundShapeOnMesh, ACapsuleFallingFlatAcrossABorderEdgeTouchesTheFaceAndTheEdge)
{
    AddTriangle(Vec3(-10, 0, -10), 30);
    RunCapsule(0.1f, Vec3(0, 0, -0.5f), Vec3(0, 0, 0.5f), Vec3(5, 1, -10), Vec3(5, -0.5f, -10), true);
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(5, 0.9f, -9.5f), k_up, 0.6f, 0.0f);
    ExpectContact(1, Vec3(5, 0.9f, -10), k_up, 0.6f, 0.0f);
}

// A vertical capsule falls end-first beside the triangle's corner, its axis 0.07 from the corner, outside the
// triangle; its top end stays above the plane. The lower end sphere meets the corner on its outer half, which is
// a vertex contact: the sphere's centre is √(0.01 − 0.0049) above the plane when it touches.
TEST_F(RoundShapeOnMesh, ACapsuleFallingEndFirstBesideACornerTouchesTheCorner)
{
    AddTriangle(Vec3(0, 0, 0), 10);
    const float across = 0.07f / sqrtf(2.0f);
    RunCapsule(0.1f, Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(-across, 0.3f, -across), Vec3(-across, -0.05f, -across),
               true);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const float height = sqrtf(0.01f - 0.0049f);
    const Vec3 normal = Vec3(-across, height, -across) * 10.0f;
    ExpectContact(0, Vec3(-across, 0.3f, -across) - normal * 0.1f, normal, (0.3f - height) / 0.35f, 0.0f);
}

// Convex B: the unit box, or one without a record.
class RoundShapeOnConvex : public ::testing::Test
{
protected:
    void SetUp() override { m_box.Initialise(); }

    void RunSphere(float radius, const Vec3& from, const Vec3& to, bool moving)
    {
        KQ::CollisionObjectSphere sphere;
        sphere.Initialise(Vec3(), radius);
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &sphere, &m_box, moving);
        KQ::TestSphereAgainstConvex(KQTest::Translation(from), KQTest::Translation(to), &callData);
        CheckCommonFields(&sphere);
    }

    void RunCapsule(float radius, const Vec3& a, const Vec3& b, bool moving, const Vec3& from, const Vec3& to)
    {
        KQ::CollisionObjectCapsule capsule;
        capsule.Initialise(a, b, radius);
        KQ::CollisionCallData callData = KQTest::MakeCallData(m_recorder, &capsule, &m_box, moving);
        KQ::TestCapsuleAgainstConvex(KQTest::Translation(from), KQTest::Translation(to), &callData);
        CheckCommonFields(&capsule);
    }

    void CheckCommonFields(const KQ::CollisionObject* pShape)
    {
        for (int i = 0; i < m_recorder.m_nCount && i < ContactRecorder::k_nMaxContacts; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, m_recorder[i].nFlags);
            EXPECT_EQ(0u, m_recorder[i].nAttributeA);
            EXPECT_EQ(0u, m_recorder[i].nAttributeB);
            EXPECT_EQ(pShape, m_recorder[i].pCollisionObjectA);
            EXPECT_EQ(&m_box, m_recorder[i].pCollisionObjectB);
        }
    }

    void ExpectContact(int i, const Vec3& position, const Vec3& normal, float time, float depth)
    {
        ExpectRecorded(m_recorder, i, position, normal, time, depth);
    }

    KQ::CollisionObjectConvex m_box;
    ContactRecorder m_recorder;
};

TEST_F(RoundShapeOnConvex, ASphereOnTheTopFaceTouchesOnlyThatFace)
{
    RunSphere(0.5f, Vec3(0.1f, 0.9f, -0.2f), Vec3(0.1f, 0.9f, -0.2f), false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.1f, 0.5f, -0.2f), k_up, 0.0f, 0.1f);
}

TEST_F(RoundShapeOnConvex, ASphereFallingOntoTheTopFaceTouchesItOverTheStep)
{
    RunSphere(0.5f, Vec3(0, 2, 0), Vec3(0, 0, 0), true);
    ASSERT_EQ(1, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0, 1.5f, 0), k_up, 0.5f, 0.0f);
}

// Beyond the top face's edge at x = 0.5 and above it, the sphere touches the edge, not the face.
TEST_F(RoundShapeOnConvex, ASphereBesideAnEdgeTouchesTheEdgeAlongTheDirectionToItsCentre)
{
    RunSphere(0.5f, Vec3(0.7f, 0.8f, 0), Vec3(0.7f, 0.8f, 0), false);
    ASSERT_EQ(1, m_recorder.m_nCount);
    const Vec3 offset(0.2f, 0.3f, 0);
    ExpectContact(0, Vec3(0.5f, 0.5f, 0), KQ::GetNormalised(offset), 0.0f, 0.5f - offset.GetMagnitude());
}

// The face is the one both ends lie farthest in front of: the top, though the second end reaches past the +x face.
TEST_F(RoundShapeOnConvex, ACapsuleLyingOnTheBoxIsTestedAgainstTheTopFaceOnly)
{
    RunCapsule(0.1f, Vec3(-0.3f, 0, 0), Vec3(0.45f, 0, 0), false, Vec3(0, 0.55f, 0), Vec3(0, 0.55f, 0));
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(-0.3f, 0.5f, 0), k_up, 0.0f, 0.05f);
    ExpectContact(1, Vec3(0.45f, 0.5f, 0), k_up, 0.0f, 0.05f);
}

// The axis lies 0.05 below the top face across its edge at x = 0.5: the direction from the edge to the axis points
// down and is turned up before it is judged, which makes it a face contact at the edge.
TEST_F(RoundShapeOnConvex, ACapsuleAxisBelowTheFaceAcrossAnEdgeTouchesTheEdgeWithTheFacesNormal)
{
    RunCapsule(0.1f, Vec3(0.3f, 0, 0), Vec3(0.9f, 0, 0), false, Vec3(0, 0.45f, 0), Vec3(0, 0.45f, 0));
    ASSERT_EQ(2, m_recorder.m_nCount);
    ExpectContact(0, Vec3(0.3f, 0.5f, 0), k_up, 0.0f, 0.15f);
    ExpectContact(1, Vec3(0.5f, 0.5f, 0), k_up, 0.0f, 0.05f);
}

TEST_F(RoundShapeOnConvex, AConvexWithoutARecordTouchesNothing)
{
    m_box.Finalise();
    ASSERT_EQ(nullptr, m_box.pData);
    RunSphere(0.5f, Vec3(0, 0.9f, 0), Vec3(0, -2, 0), true);
    RunCapsule(0.5f, Vec3(-1, 0, 0), Vec3(1, 0, 0), true, Vec3(0, 0.9f, 0), Vec3(0, -2, 0));
    EXPECT_EQ(0, m_recorder.m_nCount);
}
} // namespace
