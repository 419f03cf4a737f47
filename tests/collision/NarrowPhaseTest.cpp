// The dispatch of compound against compound: the moving test on its thresholds, every cell built so far in both
// orders of the compounds (shapes, space, normal sense, attributes), the order in which parts meet, and the pairs
// that give nothing.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/NarrowPhase.h"
#include "collision/ContactRecorder.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::CollisionObjectCombo;
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;

KQ::MFrame Rows(const Vec3& row0, const Vec3& row1, const Vec3& row2, const Vec3& translation = Vec3())
{
    return KQ::MFrame(KQ::Mat33(row0, row1, row2), translation);
}

struct MovingCase
{
    const char* pName;
    KQ::MFrame start, end;
    float fScale;
    bool bMoving;
};

const float k_fJustPast002 = std::nextafter(0.02f, 1.0f);
const float k_fJustPast1 = std::nextafter(1.0f, 2.0f);
const float k_fJustBelow095 = std::nextafter(0.95f, 0.0f);
const float k_fNaN = std::nanf("");
const Vec3 k_x(1, 0, 0), k_y(0, 1, 0), k_z(0, 0, 1);
// (1, 0, 0)·(0.95, 0.3122, 0) is 0.95 exactly in float.
const Vec3 k_turned(0.95f, 0.3122f, 0), k_turnedMore(k_fJustBelow095, 0.3122f, 0);

const MovingCase k_movingCases[] =
{
    { "still",                        Rows(k_x, k_y, k_z), Rows(k_x, k_y, k_z), 1.0f, false },
    { "0.02 at scale 1",              Rows(k_x, k_y, k_z), Rows(k_x, k_y, k_z, Vec3(0.02f, 0, 0)), 1.0f, false },
    { "just past 0.02 at scale 1",    Rows(k_x, k_y, k_z), Rows(k_x, k_y, k_z, Vec3(k_fJustPast002, 0, 0)), 1.0f,
      true },
    { "1 at scale 50",                Rows(k_x, k_y, k_z), Rows(k_x, k_y, k_z, Vec3(1, 0, 0)), 50.0f, false },
    { "just past 1 at scale 50",      Rows(k_x, k_y, k_z), Rows(k_x, k_y, k_z, Vec3(k_fJustPast1, 0, 0)), 50.0f,
      true },
    { "row 0 dot exactly 0.95",       Rows(k_x, k_y, k_z), Rows(k_turned, k_y, k_z), 1.0f, false },
    { "row 0 dot below 0.95",         Rows(k_x, k_y, k_z), Rows(k_turnedMore, k_y, k_z), 1.0f, true },
    { "row 1 dot below 0.95",         Rows(k_x, k_x, k_z), Rows(k_x, k_turnedMore, k_z), 1.0f, true },
    { "row 2 dot below 0.95",         Rows(k_x, k_y, k_x), Rows(k_x, k_y, k_turnedMore), 1.0f, true },
    { "NaN translation",              Rows(k_x, k_y, k_z), Rows(k_x, k_y, k_z, Vec3(k_fNaN, 0, 0)), 1.0f, false },
    { "NaN rotation",                 Rows(k_x, k_y, k_z), Rows(Vec3(k_fNaN, 0, 0), k_y, k_z), 1.0f, false },
    { "NaN row 0, row 1 turned",      Rows(k_x, k_x, k_z), Rows(Vec3(k_fNaN, 0, 0), k_turnedMore, k_z), 1.0f, true },
};

TEST(CollisionShared_IsMoving, MovesPastTheScaledDistanceOrTurnsARowBelow095)
{
    for (const MovingCase& c : k_movingCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.bMoving, KQ::CollisionShared_IsMoving(c.start, c.end, c.fScale));
    }
}

// Compound 1 placed in compound 2's space by a quarter turn about z and a translation per scene, so that both the
// rotation and the translation of every mapping show. Expected values are those of the first order (compound 1
// first); the second order must give the same contact seen from compound 1's space.
struct Scene
{
    const char* pName;
    void (*pfnFirst)(CollisionObjectCombo&);
    void (*pfnSecond)(CollisionObjectCombo&);
    Vec3 v3Start, v3End;
    bool bLine;
    Vec3 v3Position, v3Normal;
    float fTime, fDepth;
};

// Two lines: the first far from everything, the second from (1, 0, 0) to (−1, 0, 0), which the quarter turn
// stands upright in compound 2's space, running down.
void TwoLines(CollisionObjectCombo& combo)
{
    const Vec3 points[4] = { Vec3(10, 10, 10), Vec3(11, 11, 11), Vec3(1, 0, 0), Vec3(-1, 0, 0) };
    KQTest::InitialiseAsLineList(combo, points, 2);
}

void UnitSphere(CollisionObjectCombo& combo) { combo.InitialiseAsASphere(Vec3(), 1.0f); }
void HalfSphere(CollisionObjectCombo& combo) { combo.InitialiseAsASphere(Vec3(), 0.5f); }
void HalfCapsuleOnX(CollisionObjectCombo& combo) { combo.InitialiseAsACapsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f); }
void ThinCapsuleOnX(CollisionObjectCombo& combo) { combo.InitialiseAsACapsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f); }
void CylinderOnY(CollisionObjectCombo& combo) { combo.InitialiseAsACylinder(Vec3(0, -1, 0), Vec3(0, 0.5f, 0), 0.5f); }
void UnitBox(CollisionObjectCombo& combo) { combo.InitialiseAsABox(1.0f, 1.0f, 1.0f); }

const Scene k_scenes[] =
{
    { "sphere, sphere", UnitSphere, UnitSphere, { 1.5f, 0, 0 }, { 1.5f, 0, 0 }, false,
      { 0.75f, 0, 0 }, { 1, 0, 0 }, 0.0f, 0.5f },
    // The capsule-first cell runs the sphere against the capsule with the sphere as object A.
    { "capsule, sphere", HalfCapsuleOnX, HalfSphere, { 0.8f, 0, 0 }, { 0.8f, 0, 0 }, false,
      { 0.4f, 0, 0 }, { 1, 0, 0 }, 0.0f, 0.2f },
    // Swept, the contact lies on the capsule at its start pose, mapped by the start frame.
    { "capsule sweeping into a sphere", HalfCapsuleOnX, HalfSphere, { -3, 0, 0 }, { 3, 0, 0 }, false,
      { -2.5f, 0, 0 }, { -1, 0, 0 }, 1.0f / 3.0f, 0.0f },
    { "capsule, capsule", ThinCapsuleOnX, ThinCapsuleOnX, { 0.5f, 0, 0.15f }, { 0.5f, 0, 0.15f }, false,
      { 0.5f, 0, 0.075f }, { 0, 0, 1 }, 0.0f, 0.05f },
    // Line contacts point from the line list into the shape it hits.
    { "line list, sphere", TwoLines, HalfSphere, { 0, 0, 0.3f }, { 0, 0, 0.3f }, true,
      { 0, 0.4f, 0.3f }, { 0, -0.8f, -0.6f }, 0.0f, 0.3f },
    { "line list, capsule", TwoLines, HalfCapsuleOnX, { 0.25f, 0, 0 }, { 0.25f, 0, 0 }, true,
      { 0.25f, 0.5f, 0 }, { 0, -1, 0 }, 0.0f, 0.25f },
    { "line list, cylinder", TwoLines, CylinderOnY, { 0.2f, 0, 0 }, { 0.2f, 0, 0 }, true,
      { 0.2f, 0.5f, 0 }, { 0, -1, 0 }, 0.0f, 0.25f },
    { "line list, convex", TwoLines, UnitBox, { 0.2f, 0, 0.1f }, { 0.2f, 0, 0.1f }, true,
      { 0.2f, 0.5f, 0.1f }, { 0, -1, 0 }, 0.0f, 0.25f },
};

// The attributes of a line contact: the line's index (1) on the list's side; on the other side 1 when the list is
// a part of the first compound given, else 0. Shape contacts carry none.
TEST(TestMovementForCollisionScaled, EveryCellGivesTheSameContactInBothOrdersOfTheCompounds)
{
    for (const Scene& scene : k_scenes)
    {
        SCOPED_TRACE(scene.pName);
        CollisionObjectCombo first, second;
        scene.pfnFirst(first);
        scene.pfnSecond(second);
        const KQ::MFrame start = KQTest::QuarterTurnZ(scene.v3Start);
        const KQ::MFrame end = KQTest::QuarterTurnZ(scene.v3End);
        ContactRecorder forward, backward;
        KQ::TestMovementForCollisionScaled(1.0f, first, start, end, second, nullptr, ContactRecorder::CallBack,
                                           &forward);
        KQ::TestMovementForCollisionScaled(1.0f, second, start.GetInverse(), end.GetInverse(), first, nullptr,
                                           ContactRecorder::CallBack, &backward);
        ASSERT_EQ(1, forward.m_nCount);
        ASSERT_EQ(1, backward.m_nCount);
        const KQ::Collision& f = forward[0];
        const KQ::Collision& b = backward[0];
        const unsigned int type = scene.bLine ? KQ::COLLISION_TYPE_LINE : KQ::COLLISION_TYPE_SHAPE;

        EXPECT_EQ(type, f.nFlags);
        EXPECT_EQ(first.GetCollisionObject(0), f.pCollisionObjectA);
        EXPECT_EQ(second.GetCollisionObject(0), f.pCollisionObjectB);
        EXPECT_TRUE(KQTest::Vec3Near(scene.v3Position, f.v3Position, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(scene.v3Normal, f.v3Normal, k_fTolerance));
        EXPECT_NEAR(scene.fTime, f.fTime, k_fTolerance);
        EXPECT_NEAR(scene.fDepth, f.fIntersectingDepth, k_fTolerance);
        EXPECT_EQ(scene.bLine ? 1u : 0u, f.nAttributeA);
        EXPECT_EQ(scene.bLine ? 1u : 0u, f.nAttributeB);
        EXPECT_EQ(0.0f, f.v3Position.w);
        EXPECT_EQ(0.0f, f.v3Normal.w);

        // The same contact from compound 1's space: the start frame carries it back, and the normal points the other
        // way, since object A is now compound 2's part (shape contacts point from B towards A, line contacts from
        // A towards B).
        EXPECT_EQ(type, b.nFlags);
        EXPECT_EQ(second.GetCollisionObject(0), b.pCollisionObjectA);
        EXPECT_EQ(first.GetCollisionObject(0), b.pCollisionObjectB);
        EXPECT_TRUE(KQTest::Vec3Near(f.v3Position, b.v3Position * start, k_fTolerance));
        const Vec3 normalBack = b.v3Normal * start.m_m33Rotation;
        EXPECT_TRUE(KQTest::Vec3Near(-f.v3Normal, normalBack, k_fTolerance));
        EXPECT_NEAR(f.fTime, b.fTime, k_fTolerance);
        EXPECT_NEAR(f.fIntersectingDepth, b.fIntersectingDepth, k_fTolerance);
        EXPECT_EQ(0u, b.nAttributeA);
        EXPECT_EQ(scene.bLine ? 1u : 0u, b.nAttributeB);
        EXPECT_EQ(0.0f, b.v3Position.w);
        EXPECT_EQ(0.0f, b.v3Normal.w);
    }
}

void AddSphere(CollisionObjectCombo& combo, const Vec3& centre)
{
    KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew();
    ASSERT_NE(nullptr, pSphere);
    pSphere->Initialise(centre, 1.0f);
    combo.AddCollisionObject(pSphere);
    pSphere->Release();
}

TEST(TestMovementForCollisionScaled, EveryPartMeetsEveryPartWithTheFirstCompoundsPartsOutermost)
{
    CollisionObjectCombo first, second;
    first.Initialise();
    second.Initialise();
    AddSphere(first, Vec3(0, 0, 0));
    AddSphere(first, Vec3(0, 0.1f, 0));
    AddSphere(second, Vec3(0.5f, 0, 0));
    AddSphere(second, Vec3(-0.5f, 0, 0));
    ContactRecorder recorder;
    const KQ::MFrame still = KQTest::Translation(Vec3());
    KQ::TestMovementForCollisionScaled(1.0f, first, still, still, second, nullptr, ContactRecorder::CallBack,
                                       &recorder);
    ASSERT_EQ(4, recorder.m_nCount);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.GetCollisionObject(i / 2), recorder[i].pCollisionObjectA);
        EXPECT_EQ(second.GetCollisionObject(i % 2), recorder[i].pCollisionObjectB);
    }
    // A false result does not stop the dispatch: the next parts still meet.
    ContactRecorder refusing;
    refusing.m_bResult = false;
    KQ::TestMovementForCollisionScaled(1.0f, first, still, still, second, nullptr, ContactRecorder::CallBack,
                                       &refusing);
    EXPECT_EQ(4, refusing.m_nCount);
}

TEST(TestMovementForCollisionScaled, PairsWithoutACellOrWithoutPartsGiveNoCallback)
{
    const Vec3 points[2] = { Vec3(0, 1, 0), Vec3(0, -1, 0) };
    CollisionObjectCombo lines, moreLines, sphere, empty, neverInitialised;
    KQTest::InitialiseAsLineList(lines, points, 1);
    KQTest::InitialiseAsLineList(moreLines, points, 1);
    sphere.InitialiseAsASphere(Vec3(), 1.0f);
    empty.Initialise();
    KQ::CollisionObjectSphere bareSphere;
    bareSphere.Initialise(Vec3(), 1.0f);
    const KQ::MFrame still = KQTest::Translation(Vec3());
    ContactRecorder recorder;
    KQ::TestMovementForCollisionScaled(1.0f, lines, still, still, moreLines, nullptr, ContactRecorder::CallBack,
                                       &recorder);
    KQ::TestMovementForCollisionScaled(1.0f, sphere, still, still, empty, nullptr, ContactRecorder::CallBack,
                                       &recorder);
    KQ::TestMovementForCollisionScaled(1.0f, empty, still, still, sphere, nullptr, ContactRecorder::CallBack,
                                       &recorder);
    KQ::TestMovementForCollisionScaled(1.0f, neverInitialised, still, still, sphere, nullptr,
                                       ContactRecorder::CallBack, &recorder);
    KQ::TestMovementForCollisionScaled(1.0f, sphere, still, still, neverInitialised, nullptr,
                                       ContactRecorder::CallBack, &recorder);
    // Through the generic entry: a bare sphere stands for no compound, whichever side it is on.
    KQ::TestMovementForCollisionScaled(nullptr, 1.0f, bareSphere, still, still, sphere, nullptr,
                                       ContactRecorder::CallBack, &recorder);
    KQ::TestMovementForCollisionScaled(nullptr, 1.0f, sphere, still, still, bareSphere, nullptr,
                                       ContactRecorder::CallBack, &recorder);
    EXPECT_EQ(0, recorder.m_nCount);
    // The same sphere against itself through the generic entry does touch: the entry itself is not what refused.
    KQ::TestMovementForCollisionScaled(nullptr, 1.0f, sphere, KQTest::Translation(Vec3(1, 0, 0)),
                                       KQTest::Translation(Vec3(1, 0, 0)), sphere, nullptr,
                                       ContactRecorder::CallBack, &recorder);
    EXPECT_EQ(1, recorder.m_nCount);
}

TEST(TestMovementForCollisionScaled, ANullCallbackRunsNothing)
{
    CollisionObjectCombo a, b;
    a.InitialiseAsASphere(Vec3(), 1.0f);
    b.InitialiseAsASphere(Vec3(), 1.0f);
    const KQ::MFrame start = KQTest::Translation(Vec3(1, 0, 0));
    KQ::TestMovementForCollisionScaled(1.0f, a, start, start, b, nullptr, nullptr, nullptr);
    KQ::TestMovementForCollisionScaled(nullptr, 1.0f, a, start, start, b, nullptr, nullptr, nullptr);
}

// Sphere A of radius 0.5 sweeping through sphere B of radius 0.5: only the swept phase touches, and it runs only
// when the pair moves by the scale it is given.
TEST(TestMovementForCollisionScaled, TheScaleDecidesWhetherTheSweptPhaseRuns)
{
    CollisionObjectCombo a, b;
    a.InitialiseAsASphere(Vec3(), 0.5f);
    b.InitialiseAsASphere(Vec3(), 0.5f);
    const KQ::MFrame start = KQTest::Translation(Vec3(-3, 0, 0));
    const KQ::MFrame end = KQTest::Translation(Vec3(3, 0, 0));
    ContactRecorder small, large;
    KQ::TestMovementForCollisionScaled(1.0f, a, start, end, b, nullptr, ContactRecorder::CallBack, &small);
    KQ::TestMovementForCollisionScaled(300.0f, a, start, end, b, nullptr, ContactRecorder::CallBack, &large);
    ASSERT_EQ(1, small.m_nCount);
    EXPECT_NEAR(1.0f / 3.0f, small[0].fTime, k_fTolerance);
    EXPECT_EQ(0, large.m_nCount);
}

// The public compound form reads the scale the world sets. It never reads the globals, so until the world exists
// any suitably aligned storage stands in for them.
TEST(TestMovementForCollision, CompoundAgainstCompoundReadsTheSolverScale)
{
    struct ScaleRestorer
    {
        float m_fSaved = KQ::g_fSolverScale;
        ~ScaleRestorer() { KQ::g_fSolverScale = m_fSaved; }
    } restorer;
    EXPECT_EQ(1.0f, KQ::g_fSolverScale);
    alignas(16) unsigned char standIn[64] = {};
    KQ::Globals& globals = *reinterpret_cast<KQ::Globals*>(standIn);
    CollisionObjectCombo a, b;
    a.InitialiseAsASphere(Vec3(), 0.5f);
    b.InitialiseAsASphere(Vec3(), 0.5f);
    const KQ::MFrame start = KQTest::Translation(Vec3(-3, 0, 0));
    const KQ::MFrame end = KQTest::Translation(Vec3(3, 0, 0));
    ContactRecorder recorder;
    KQ::TestMovementForCollision(globals, a, start, end, b, nullptr, ContactRecorder::CallBack, &recorder);
    EXPECT_EQ(1, recorder.m_nCount);
    KQ::g_fSolverScale = 300.0f;
    KQ::TestMovementForCollision(globals, a, start, end, b, nullptr, ContactRecorder::CallBack, &recorder);
    EXPECT_EQ(1, recorder.m_nCount);
}
} // namespace
