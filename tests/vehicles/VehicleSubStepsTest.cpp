// The sub-step frame every vehicle steps in: the count and length of the sub-steps, the line records carried from
// frame to frame, and the hand-over of the start frame and the last sub-step's velocities to the world.
#include "vehicles/VehicleSubSteps.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "support/Held.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
using KQ::DynamicObject;
using KQ::MFrame;
using KQ::Vec3;
using KQ::VehicleSubSteps;

constexpr float k_fSubStep = KQ::DynamicObjectCar::k_fSubStepLength;

// A body on a compound of a box and two probe lines, in no world.
DynamicObject* NewProbeBody()
{
    DynamicObject* pBody = DynamicObject::CreateNew();
    KQTest::Held<KQ::CollisionObjectCombo> combo(KQ::CollisionObjectCombo::CreateNew());
    KQTest::Held<KQ::CollisionObjectLineList> lines(KQ::CollisionObjectLineList::CreateNew());
    if (!pBody || !combo || !lines)
        return pBody;
    combo->InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 0.5f, 2)));
    const Vec3 points[4] = { Vec3(1, 0, 1), Vec3(1, -1, 1), Vec3(-1, 0, -1), Vec3(-1, -1, -1) };
    lines->Initialise(points, 2);
    combo->AddCollisionObject(lines.Get());
    pBody->Initialise(combo.Get());
    return pBody;
}
} // namespace

TEST(VehicleSubSteps, CountAndLength)
{
    struct Case
    {
        float fDt;
        int nCount;
    };
    // The count is the float quotient cut to an integer: 0.01 and 0.02 fall just short of 3 and 6. Past ten seconds
    // the count stays 3000 and the sub-steps grow longer.
    const Case cases[] = {
        { 1.0f / 60.0f, 5 }, { 0.01f, 2 }, { 0.02f, 5 }, { 1.0f / 30.0f, 10 }, { 0.002f, 1 }, { k_fSubStep, 1 },
        { 1.0f / 200.0f, 1 }, { 1.0e-7f, 1 }, { 1.0f, 300 }, { 9.99f, 2996 }, { 10.5f, 3000 }, { 11.0f, 3000 },
        { 1.0e6f, 3000 }, { 1.0e30f, 3000 }, { 3.4028235e38f, 3000 },
    };
    KQTest::Held<DynamicObject> body(DynamicObject::CreateNew());
    ASSERT_TRUE(body);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fDt);
        const VehicleSubSteps subSteps(*body, c.fDt, k_fSubStep);
        EXPECT_EQ(c.nCount, subSteps.GetCount());
        EXPECT_EQ(c.fDt / static_cast<float>(c.nCount), subSteps.GetLength());
    }
    EXPECT_TRUE(KQ::IsVehicleStep(1.0e-30f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float dt : { 0.0f, -0.0f, -1.0f, nan, inf, -inf })
        EXPECT_FALSE(KQ::IsVehicleStep(dt)) << dt;
}

// A carried hit stays where it was in the world, slid along the surface: its new position lies in the plane through
// the old one across the normal, straight along the normal from where the body now holds the old position, and the
// depth grows by the body's approach along the normal. Records without a hit stay as they are.
TEST(VehicleSubSteps, CarriedRecordsKeepToTheSurfaceTheyHit)
{
    KQTest::Held<DynamicObject> body(NewProbeBody());
    ASSERT_TRUE(body && body->m_lineIntersections.GetCount() == 2);
    KQTest::RandomMotion random(25);
    for (int trial = 0; trial < 50; ++trial)
    {
        SCOPED_TRACE(trial);
        body->m_frame = random.Frame(1.0f, 5.0f);
        body->m_nextFrame = MFrame(body->m_frame.m_m33Rotation * random.Rotation(0.1f),
                                   body->m_frame.m_v3Translation + random.InBox(0.2f));
        const Vec3 normal = random.Direction();
        const Vec3 position = random.InBox(1.0f);
        body->ClearLineIntersections();
        body->AddLineCollision(0, nullptr, nullptr, 0, 0.5f, position, normal);
        body->m_lineIntersections[1].m_v3Position = position;
        KQ::CarryLineRecordsToNextFrame(*body);
        const DynamicObject::LineIntersection& record = body->m_lineIntersections[0];
        const Vec3 hit = position * body->m_frame;
        const Vec3 moved = position * body->m_nextFrame;
        const Vec3 carried = record.m_v3Position * body->m_nextFrame;
        EXPECT_NEAR(0.0f, KQ::Dot(carried - hit, normal), 1.0e-4f);
        const Vec3 along = carried - moved;
        EXPECT_TRUE(KQTest::Vec3Near(normal * KQ::Dot(along, normal), along, 1.0e-4f));
        EXPECT_NEAR(0.5f + KQ::Dot(hit - moved, normal), record.m_fIntersectionDepth, 1.0e-5f);
        EXPECT_EQ(-1.0f, body->m_lineIntersections[1].m_fIntersectionDepth);
        EXPECT_TRUE(KQTest::Vec3Near(position, body->m_lineIntersections[1].m_v3Position, 0.0f));
    }
}

// Sub-steps under gravity alone: each keeps its change of velocity, and the world gets the start frame back with a
// next frame predicted over the whole step from the last sub-step's velocity. Records move only when touching.
TEST(VehicleSubSteps, TheHandOverGivesTheStartFrameAndTheLastVelocities)
{
    KQTest::TestWorld world;
    ASSERT_TRUE(world.Get());
    KQTest::Held<DynamicObject> body(NewProbeBody());
    ASSERT_TRUE(body);
    DynamicObject* pBody = body.Get();
    pBody->SetPosition(Vec3(1, 20, 2));
    world->AddDynamicObject(pBody, true);
    ASSERT_NE(nullptr, pBody->m_pMovingListNode);
    pBody->m_v3LinearVelocity = Vec3(3, 0, 0);
    pBody->AddLineCollision(0, nullptr, nullptr, 0, 0.5f, Vec3(1, -0.5f, 1), Vec3(0, 1, 0));
    const MFrame start = pBody->m_frame;
    const float dt = 1.0f / 60.0f;
    VehicleSubSteps subSteps(*pBody, dt, k_fSubStep);
    for (int i = 0; i < subSteps.GetCount(); ++i)
    {
        pBody->AccumulateGravity();
        subSteps.EndSubStep(false);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBody->m_v3Force, 0.0f));
    }
    EXPECT_LT(pBody->m_frame.m_v3Translation.y, 20.0f);
    EXPECT_EQ(0.5f, pBody->m_lineIntersections[0].m_fIntersectionDepth);
    subSteps.HandOver();
    const Vec3 velocity(3.0f, -9.81f * dt, 0.0f);
    EXPECT_TRUE(KQTest::Vec3Near(velocity, pBody->m_v3LinearVelocity, 1.0e-5f));
    EXPECT_TRUE(KQTest::FrameNear(start, pBody->m_frame, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(pBody->m_v3CenterOffset * start, pBody->m_v3CenterOfMass, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(start.m_v3Translation + velocity * dt, pBody->m_nextFrame.m_v3Translation, 1.0e-5f));
    // Touching, the record follows the body down, its depth growing by the distance fallen towards the surface.
    VehicleSubSteps touching(*pBody, dt, k_fSubStep);
    for (int i = 0; i < touching.GetCount(); ++i)
        touching.EndSubStep(true);
    EXPECT_NEAR(0.5f + (start.m_v3Translation.y - pBody->m_frame.m_v3Translation.y),
                pBody->m_lineIntersections[0].m_fIntersectionDepth, 1.0e-5f);
}
