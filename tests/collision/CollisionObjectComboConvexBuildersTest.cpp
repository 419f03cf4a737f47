// The compound builders that make one convex part: the part each makes, the compound's box and mass from it, the
// parts it replaces, arguments taken from the part being replaced, and refused boxes and blocks.
#include "collision/CollisionObjectConvexChecks.h"
#include "collision/ConvexHullChecks.h"
#include "collision/ShapeChecks.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using KQ::Vec3;
typedef KQ::CollisionObjectConvex Convex;

const Convex* OnlyConvex(KQ::CollisionObjectCombo& combo)
{
    if (combo.GetNumCollisionObjects() != 1 ||
        combo.GetCollisionObject(0)->nCollisionObjectType != KQ::COLLISION_OBJECT_TYPE_CONVEX)
        return nullptr;
    return static_cast<const Convex*>(combo.GetCollisionObject(0));
}

// The same vertices, in the same order.
::testing::AssertionResult SameVertices(const Convex& expected, const Convex& actual)
{
    if (!expected.pData || !actual.pData || expected.pData->GetNumVertices() != actual.pData->GetNumVertices())
        return ::testing::AssertionFailure() << "vertex counts differ";
    for (int v = 0; v < expected.pData->GetNumVertices(); ++v)
    {
        ::testing::AssertionResult same = KQTest::Vec3Near(expected.pData->av3Vertices[v], actual.pData->av3Vertices[v], 0.0f);
        if (!same)
            return ::testing::AssertionFailure() << "vertex " << v << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

KQ::MFrame Turn(float angle, const Vec3& translation)
{
    KQ::MFrame frame;
    frame.m_m33Rotation.Initialise(KQ::GetNormalised(Vec3(1, 2, 2)), angle);
    frame.m_v3Translation = translation;
    return frame;
}
} // namespace

// Each builder leaves one convex part set up as the convex's own builder sets it up, the compound's box that part's
// box with the 0.01 margin, and the compound's mass the part's.
TEST(CollisionObjectComboConvexBuilders, EachBuilderMakesOneConvexPart)
{
    const KQ::AABB box(Vec3(1, -2, 0.5f), Vec3(0.5f, 1.5f, 0.25f));
    const KQ::MFrame frame = Turn(0.7f, Vec3(0, 3, 0));
    const std::vector<Vec3> points = KQTest::PointsInBox(150, Vec3(2, 1, 1), 51);
    for (int form = 0; form < 4; ++form)
    {
        SCOPED_TRACE(form);
        KQ::CollisionObjectCombo combo;
        Convex expected;
        switch (form)
        {
        case 0:
            combo.InitialiseAsABox(2.0f, 3.0f, 0.5f);
            expected.InitialiseAsABox(2.0f, 3.0f, 0.5f);
            break;
        case 1:
            combo.InitialiseAsABox(box);
            expected.InitialiseAsABox(box);
            break;
        case 2:
            combo.InitialiseAsAnOrientedBox(box, frame);
            expected.InitialiseAsAnOrientedBox(box, frame);
            break;
        default:
            EXPECT_TRUE(combo.InitialiseFromPointList(points.data(), 150));
            EXPECT_TRUE(expected.InitialiseFromPointList(points.data(), 150));
            break;
        }
        const Convex* pPart = OnlyConvex(combo);
        ASSERT_NE(nullptr, pPart);
        EXPECT_TRUE(SameVertices(expected, *pPart));
        EXPECT_EQ(expected.pData->nFlags, pPart->pData->nFlags);
        EXPECT_TRUE(KQTest::IsConsistentConvex(*pPart, 0.05f));
        EXPECT_EQ(1, pPart->m_nRefCount);
        EXPECT_EQ(nullptr, combo.pLineList);
        const KQ::AABB partBox = expected.CalculateBoundingBox();
        EXPECT_TRUE(KQTest::Vec3Near(partBox.m_v3Centre, combo.GetAABB().m_v3Centre, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(partBox.m_v3HalfExtent + Vec3(0.01f, 0.01f, 0.01f), combo.GetAABB().m_v3HalfExtent,
                                     1.0e-6f));
        float mass = 0.0f;
        float expectedMass = 0.0f;
        Vec3 centre;
        Vec3 expectedCentre;
        KQ::Mat33 inertia;
        KQ::Mat33 expectedInertia;
        combo.CalculateMass(10.0f, mass, centre, inertia);
        expected.CalculateMass(10.0f, expectedMass, expectedCentre, expectedInertia);
        EXPECT_FLOAT_EQ(expectedMass, mass);
        EXPECT_TRUE(KQTest::Vec3Near(expectedCentre, centre, 1.0e-6f));
        EXPECT_TRUE(KQTest::Mat33Near(expectedInertia, inertia, 1.0e-5f * expectedMass));
    }
    KQ::CollisionObjectCombo combo;
    combo.InitialiseAsABox(1.0f, 1.0f, 1.0f);
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    combo.CalculateMass(10.0f, mass, centre, inertia);
    EXPECT_FLOAT_EQ(10.0f, mass);
}

// A builder gives back the parts the compound held, line list included; a point list without a hull still makes
// a part (the points' box) and reports false.
TEST(CollisionObjectComboConvexBuilders, BuildersReplaceThePartsHeld)
{
    KQ::CollisionObjectCombo combo;
    combo.InitialiseAsASphere(Vec3(1, 2, 3), 0.5f);
    KQ::CollisionObjectLineList* pLines = KQ::CollisionObjectLineList::CreateNew();
    const Vec3 ends[2] = { Vec3(0, 0, 0), Vec3(0, -1, 0) };
    pLines->Initialise(ends, 1);
    combo.AddCollisionObject(pLines);
    pLines->Release();
    ASSERT_EQ(2, combo.GetNumCollisionObjects());
    ASSERT_NE(nullptr, combo.pLineList);

    EXPECT_FALSE(combo.InitialiseFromPointList(nullptr, 0));
    const Convex* pPart = OnlyConvex(combo);
    ASSERT_NE(nullptr, pPart);
    EXPECT_EQ(nullptr, combo.pLineList);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.5f, 0.5f, 0.5f), pPart->pData->aabbVertices.m_v3HalfExtent, 0.0f));
    const std::vector<Vec3> line = { Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2) };
    EXPECT_FALSE(combo.InitialiseFromPointList(line.data(), 3));
    ASSERT_NE(nullptr, OnlyConvex(combo));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 1, 1), OnlyConvex(combo)->pData->v3Centre, 1.0e-6f));
}

// The arguments may come from the part about to be replaced: its own vertices, its own box. The new part is set up
// before the old one goes.
TEST(CollisionObjectComboConvexBuilders, ArgumentsMayLieInThePartBeingReplaced)
{
    KQ::CollisionObjectCombo combo;
    const std::vector<Vec3> points = KQTest::PointsOnSphere(200, 1.0f, 52);
    ASSERT_TRUE(combo.InitialiseFromPointList(points.data(), 200));
    Convex copy;
    ASSERT_TRUE(copy.InitialiseFromPointList(OnlyConvex(combo)->pData->av3Vertices.GetData(),
                                             OnlyConvex(combo)->pData->GetNumVertices()));
    EXPECT_TRUE(combo.InitialiseFromPointList(OnlyConvex(combo)->pData->av3Vertices.GetData(),
                                              OnlyConvex(combo)->pData->GetNumVertices()));
    EXPECT_TRUE(SameVertices(copy, *OnlyConvex(combo)));

    combo.InitialiseAsABox(KQ::AABB(Vec3(1, 1, 1), Vec3(2, 2, 2)));
    const KQ::AABB& own = OnlyConvex(combo)->GetAABB();
    combo.InitialiseAsAnOrientedBox(own, Turn(0.3f, own.m_v3Centre));
    Convex expected;
    expected.InitialiseAsAnOrientedBox(KQ::AABB(Vec3(1, 1, 1), Vec3(2, 2, 2)), Turn(0.3f, Vec3(1, 1, 1)));
    EXPECT_TRUE(SameVertices(expected, *OnlyConvex(combo)));
}

// A box the convex refuses, or a part the memory manager gives no block for, leaves the compound initialised and
// empty, with the zero box; every block comes back.
TEST(CollisionObjectComboConvexBuilders, ARefusedPartLeavesTheCompoundEmpty)
{
    KQ::CollisionObjectCombo combo;
    combo.InitialiseAsABox(1.0f, 1.0f, 1.0f);
    combo.InitialiseAsABox(0.0f, 1.0f, 1.0f);
    ASSERT_NE(nullptr, combo.pCollisionObjectList);
    EXPECT_EQ(0, combo.GetNumCollisionObjects());
    KQTest::ExpectZeroBox(combo.GetAABB());
    combo.InitialiseAsAnOrientedBox(KQ::AABB(Vec3(), Vec3(-1, 1, 1)), Turn(0.1f, Vec3()));
    EXPECT_EQ(0, combo.GetNumCollisionObjects());

    const std::vector<Vec3> points = KQTest::PointsOnSphere(60, 1.0f, 53);
    for (int successes = 0;; ++successes)
    {
        SCOPED_TRACE(successes);
        KQ::CollisionObjectCombo refused;
        const int refusedBefore = KQTest::GetFailedAllocCount();
        bool built = false;
        {
            KQTest::RefusedBlocks blocks(successes);
            built = refused.InitialiseFromPointList(points.data(), 60);
        }
        const int parts = refused.GetNumCollisionObjects();
        EXPECT_LE(parts, 1);
        if (parts == 1)
        {
            EXPECT_TRUE(KQTest::IsConsistentConvex(*OnlyConvex(refused), 0.05f));
        }
        else
        {
            EXPECT_FALSE(built);
            KQTest::ExpectZeroBox(refused.GetAABB());
        }
        if (KQTest::GetFailedAllocCount() == refusedBefore)
        {
            EXPECT_TRUE(built);
            break;
        }
    }
}
