// A flat body's probe-line records: a body with a three-line part, its records filled as the world's collision
// intake fills them, read back through every getter; indices outside the records reading as a record that hit
// nothing and never written; and the carry of a hit to the next frame, against hand computations.
#include "flat/FlatBodyChecks.h"
#include "flat/FlatHandleChecks.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/kqflat.h"
#include <cmath>

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::DynamicObject;
using KQ::Vec3;

// A box body with three probe lines hanging below it, and a ground box that two of them hit: line 0 at a quarter
// of its length, line 2 at three quarters; line 1 hits nothing.
class ThreeLineBody : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KQ::CollisionObjectCombo* pCombo = KQ::CollisionObjectCombo::CreateNew();
        KQ::CollisionObjectLineList* pLines = KQ::CollisionObjectLineList::CreateNew();
        ASSERT_TRUE(pCombo != nullptr && pLines != nullptr);
        pCombo->InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 0.5f, 1)));
        const Vec3 ends[6] = { Vec3(-1, 0, 0), Vec3(-1, -2, 0), Vec3(0, 0, 0), Vec3(0, -2, 0), Vec3(1, 0, 0),
                               Vec3(1, -2, 0) };
        pLines->Initialise(ends, 3);
        pCombo->AddCollisionObject(pLines);
        pLines->Release();
        DynamicObjectInitialise(&m_body, pCombo);
        pCombo->Release();
        m_ground.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(10, 1, 10)));
        m_body.SetFrame(KQ::MFrame(KQ::EulerAngles(0.0f, 0.0f, 1.5707964f).GetAsMat33(), Vec3(5.0f, 2.0f, 0.0f)));
        m_body.AddLineCollision(0, &m_ground, m_ground.m_pCollisionObject, 3u, 0.25f, Marked(-1.0f, -0.5f, 0.0f),
                                Marked(0.0f, 1.0f, 0.0f));
        m_body.AddLineCollision(2, &m_ground, m_ground.m_pCollisionObject, 6u, 0.75f, Marked(1.0f, -1.5f, 0.0f),
                                Marked(0.0f, 1.0f, 0.0f));
    }

    DynamicObject m_ground, m_body;     // the ground outlives the body, whose records reference it
};
} // namespace

TEST_F(ThreeLineBody, EachGetterReadsItsRecord)
{
    ASSERT_EQ(3, DynamicObjectGetNumLineCollisions(&m_body));
    EXPECT_EQ(&m_body.m_lineIntersections[2], DynamicObjectGetLineCollision(&m_body, 2));
    EXPECT_EQ(0.75f, DynamicObjectLineCollisionsGetIntersectionDepth(&m_body, 2));
    EXPECT_EQ(-1.0f, DynamicObjectLineCollisionsGetIntersectionDepth(&m_body, 1));
    EXPECT_EQ(6, DynamicObjectLineCollisionsGetAttribute(&m_body, 2));
    EXPECT_EQ(&m_ground, DynamicObjectLineCollisionsGetDynamicObject(&m_body, 0));
    EXPECT_EQ(m_ground.m_pCollisionObject, DynamicObjectLineCollisionsGetCollisionObject(&m_body, 0));
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_COMBO, DynamicObjectLineCollisionsGetCollisionObjectType(&m_body, 0));
    EXPECT_EQ(nullptr, DynamicObjectLineCollisionsGetDynamicObject(&m_body, 1));
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_NONE, DynamicObjectLineCollisionsGetCollisionObjectType(&m_body, 1));

    FlatTest::Registers::Mark();
    float x, y, z;
    DynamicObjectLineCollisionsGetPosition(&m_body, 2, &x, &y, &z);
    EXPECT_TRUE(x == 1.0f && y == -1.5f && z == 0.0f && SameBits(Marked(1.0f, -1.5f, 0.0f), gV3));
    Vec3 out;
    DynamicObjectLineCollisionsV3GetPosition(&m_body, 2, &out);
    EXPECT_TRUE(SameBits(Marked(1.0f, -1.5f, 0.0f), out));
    DynamicObjectLineCollisionsGetNormal(&m_body, 0, &x, &y, &z);
    EXPECT_TRUE(x == 0.0f && y == 1.0f && z == 0.0f && SameBits(Marked(0.0f, 1.0f, 0.0f), gV3));
    DynamicObjectLineCollisionsV3GetNormal(&m_body, 0, &out);
    EXPECT_TRUE(SameBits(Marked(0.0f, 1.0f, 0.0f), out));

    // A quarter turn about z carries (1, -1.5, 0) to (1.5, 1, 0), placed at (5, 2, 0): (6.5, 3, 0), fourth float 0.
    DynamicObjectLineCollisionsGetWorldPosition(&m_body, 2, &x, &y, &z);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(6.5f, 3.0f, 0.0f), Vec3(x, y, z), 1e-5f));
    EXPECT_TRUE(SameBits(Vec3(x, y, z), gV3));
    DynamicObjectLineCollisionsV3GetWorldPosition(&m_body, 2, &out);
    EXPECT_TRUE(SameBits(Vec3(x, y, z), out));
}

// Outside [0, count): depth -1, no body or shape, attribute 0, type 8, zero vectors, no address, and nothing adjusted.
TEST_F(ThreeLineBody, AnIndexOutsideTheRecordsReadsAsNoHit)
{
    for (const int i : { -1, 3, 1000000 })
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(nullptr, DynamicObjectGetLineCollision(&m_body, i));
        EXPECT_EQ(-1.0f, DynamicObjectLineCollisionsGetIntersectionDepth(&m_body, i));
        EXPECT_EQ(0, DynamicObjectLineCollisionsGetAttribute(&m_body, i));
        EXPECT_EQ(nullptr, DynamicObjectLineCollisionsGetDynamicObject(&m_body, i));
        EXPECT_EQ(nullptr, DynamicObjectLineCollisionsGetCollisionObject(&m_body, i));
        EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_NONE, DynamicObjectLineCollisionsGetCollisionObjectType(&m_body, i));
        void (*const plain[3])(DynamicObject*, int, float*, float*, float*) = {
            DynamicObjectLineCollisionsGetPosition, DynamicObjectLineCollisionsGetWorldPosition,
            DynamicObjectLineCollisionsGetNormal };
        void (*const whole[3])(DynamicObject*, int, Vec3*) = {
            DynamicObjectLineCollisionsV3GetPosition, DynamicObjectLineCollisionsV3GetWorldPosition,
            DynamicObjectLineCollisionsV3GetNormal };
        for (int g = 0; g < 3; ++g)
        {
            FlatTest::Out o;
            plain[g](&m_body, i, &o.x, &o.y, &o.z);
            EXPECT_TRUE(o.ZeroPlain());
            whole[g](&m_body, i, &o.v);
            EXPECT_TRUE(o.ZeroV3());
        }
        DynamicObjectAdjustLineCollisionFromNextFrame(&m_body, i);
    }
    EXPECT_EQ(0.25f, m_body.m_lineIntersections[0].m_fIntersectionDepth);
    EXPECT_EQ(0.75f, m_body.m_lineIntersections[2].m_fIntersectionDepth);
}

// A record without a hit stays; a next frame equal to the current one changes nothing beyond rounding.
TEST_F(ThreeLineBody, AdjustLeavesARecordWithoutAHitAndOneThatDoesNotMove)
{
    const DynamicObject::LineIntersection missed = m_body.m_lineIntersections[1];
    DynamicObjectAdjustLineCollisionFromNextFrame(&m_body, 1);
    EXPECT_EQ(-1.0f, m_body.m_lineIntersections[1].m_fIntersectionDepth);
    EXPECT_TRUE(SameBits(missed.m_v3Position, m_body.m_lineIntersections[1].m_v3Position));

    DynamicObjectAdjustLineCollisionFromNextFrame(&m_body, 2);
    EXPECT_NEAR(0.75f, m_body.m_lineIntersections[2].m_fIntersectionDepth, 1e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.0f, -1.5f, 0.0f), m_body.m_lineIntersections[2].m_v3Position, 1e-5f));
    EXPECT_EQ(0.0f, m_body.m_lineIntersections[2].m_v3Position.w);
}

// By hand, from the identity: a hit at p = (0, -1, 0) with normal +y and depth 0.5. A next frame 0.2 lower carries
// the point to (0, -1.2, 0): d = (P - Q)·n = 0.2, so the depth becomes 0.7 and the point, moved back to the
// surface and taken into the next frame, is (0, -0.8, 0). A next frame turned a quarter about z and moved by
// (1, 0, 0) carries it to Q = (2, 0, 0): d = -1, depth -0.5, and ((2, -1, 0) - (1, 0, 0))·R'ᵀ = (-1, -1, 0).
TEST_F(ThreeLineBody, AdjustCarriesTheHitToTheNextFrame)
{
    const struct
    {
        const char* pName;
        KQ::MFrame next;
        float fDepth;
        Vec3 v3Position;
    } cases[] = {
        { "lowered", KQ::MFrame(KQ::k_m33Identity, Vec3(0.0f, -0.2f, 0.0f)), 0.7f, Vec3(0.0f, -0.8f, 0.0f) },
        { "turned and moved", KQ::MFrame(FlatTest::Rows(0, 1, 0, -1, 0, 0, 0, 0, 1), Vec3(1.0f, 0.0f, 0.0f)), -0.5f,
          Vec3(-1.0f, -1.0f, 0.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        m_body.SetFrame(KQ::MFrame(KQ::k_m33Identity, Vec3()));
        m_body.ClearLineIntersections();
        m_body.AddLineCollision(0, &m_ground, m_ground.m_pCollisionObject, 0u, 0.5f, Marked(0.0f, -1.0f, 0.0f),
                                Vec3(0.0f, 1.0f, 0.0f));
        m_body.m_nextFrame = c.next;
        DynamicObjectAdjustLineCollisionFromNextFrame(&m_body, 0);
        const DynamicObject::LineIntersection& record = m_body.m_lineIntersections[0];
        EXPECT_NEAR(c.fDepth, record.m_fIntersectionDepth, 1e-6f);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Position, record.m_v3Position, 1e-6f));
        EXPECT_EQ(0.0f, record.m_v3Position.w);
    }

    // A NaN depth is not a miss: the record is carried, and its depth stays NaN.
    m_body.m_lineIntersections[0].m_fIntersectionDepth = NAN;
    m_body.m_lineIntersections[0].m_v3Position = Vec3(0.0f, -1.0f, 0.0f);
    DynamicObjectAdjustLineCollisionFromNextFrame(&m_body, 0);
    EXPECT_TRUE(std::isnan(m_body.m_lineIntersections[0].m_fIntersectionDepth));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-1.0f, -1.0f, 0.0f), m_body.m_lineIntersections[0].m_v3Position, 1e-6f));
}

TEST_F(ThreeLineBody, ClearGivesBackEveryHit)
{
    const int references = m_ground.m_nRefCount;
    DynamicObjectClearLineIntersections(&m_body);
    EXPECT_EQ(references - 2, m_ground.m_nRefCount);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-1.0f, DynamicObjectLineCollisionsGetIntersectionDepth(&m_body, i));
}
