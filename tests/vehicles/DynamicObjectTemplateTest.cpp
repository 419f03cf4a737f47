// The template body: its life (the shape and callback Initialise takes, building again outside and inside a world,
// Finalise keeping the callback) and its step, which is the host's callback alone: a plain body's step when the
// callback asks for one, no gravity without a callback, one call a step while moving and none while resting, a
// body steered round a circle, and callbacks that remove bodies or step the world from inside the step.
#include "kq/vehicles/DynamicObjectTemplate.h"
#include "dynamics/SceneSupport.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/maths/RandFunc.h"
#include "support/Held.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using KQ::DynamicObject;
using KQ::DynamicObjectTemplate;
using KQ::Vec3;
using KQTest::Held;

constexpr float k_fDt = 1.0f / 60.0f;

// What a callback saw, reached through the body's host data.
struct CallLog
{
    struct Call
    {
        DynamicObjectTemplate* pBody;
        float fDt;
    };
    std::vector<Call> calls;
};

CallLog& LogOf(DynamicObjectTemplate* pBody)
{
    return *static_cast<CallLog*>(pBody->m_pUserData);
}

// The plain body's step, asked for by the host.
void PlainStep(DynamicObjectTemplate* pBody, float dt)
{
    pBody->DynamicObject::Update(dt);
}

void LogAndStep(DynamicObjectTemplate* pBody, float dt)
{
    LogOf(pBody).calls.push_back(CallLog::Call{ pBody, dt });
    pBody->DynamicObject::Update(dt);
}

void DoNothing(DynamicObjectTemplate*, float)
{
}

KQ::CollisionObjectCombo* NewBox(const Vec3& halfExtent)
{
    KQ::CollisionObjectCombo* pCombo = KQ::CollisionObjectCombo::CreateNew();
    if (pCombo)
        pCombo->InitialiseAsABox(KQ::AABB(Vec3(), halfExtent));
    return pCombo;
}

// A template body on a new box, in no world; null when a block was refused.
DynamicObjectTemplate* NewTemplateBox(const Vec3& halfExtent, DynamicObjectTemplate::UpdateCallBack pCallBack)
{
    DynamicObjectTemplate* pBody = DynamicObjectTemplate::CreateNew();
    KQ::CollisionObjectCombo* pCombo = NewBox(halfExtent);
    if (pBody && pCombo)
        pBody->Initialise(pCombo, pCallBack);
    if (pCombo)
        pCombo->Release();
    return pBody;
}

// A box thrown spinning onto the mesh ground: bounces, contacts and the rest test, 120 steps of hashes of the
// scene's frames and velocities. The template body asks for the plain body's step; the plain body is a DynamicObject.
std::vector<uint64_t> ThrowBox(bool templateBody)
{
    KQ::RandFunc::KqRandSeed(5);
    const Vec3 halfExtent(0.5f, 0.25f, 0.4f);
    Held<DynamicObject> body(templateBody ? NewTemplateBox(halfExtent, PlainStep) : DynamicObject::CreateNew());
    std::vector<uint64_t> hashes;
    if (!body)
        return hashes;
    if (!templateBody)
        body->InitialiseAsABox(KQ::AABB(Vec3(), halfExtent));
    KQTest::Scene scene;
    if (!scene.Get())
        return hashes;
    scene.AddMesh(KQTest::Scene::GroundMesh(40.0f, 4));
    KQ::Mat33 rotation;
    rotation.Initialise(Vec3(0.6f, 0.0f, 0.8f), 0.7f);
    body->SetFrame(KQ::MFrame(rotation, Vec3(0.3f, 1.5f, -0.2f)));
    scene->AddDynamicObject(body.Get(), true);
    body->m_v3LinearVelocity = Vec3(1.0f, 2.0f, 0.5f);
    body->m_v3AngularVelocity = Vec3(3.0f, -1.0f, 2.0f);
    for (int step = 0; step < 120; ++step)
    {
        scene->Update(k_fDt);
        hashes.push_back(scene.Hash());
    }
    return hashes;
}
} // namespace

TEST(DynamicObjectTemplate, InitialiseTakesTheShapeAndTheCallBack)
{
    Held<DynamicObjectTemplate> body(DynamicObjectTemplate::CreateNew());
    ASSERT_TRUE(body);
    EXPECT_EQ(nullptr, body->m_pUpdateCallBack);
    EXPECT_EQ(nullptr, body->m_pCollisionObject);
    Held<KQ::CollisionObjectCombo> box(NewBox(Vec3(1.0f, 0.5f, 0.25f)));
    ASSERT_TRUE(box);
    body->Initialise(box.Get(), PlainStep);
    EXPECT_EQ(box.Get(), body->m_pCollisionObject);
    EXPECT_EQ(2, box->m_nRefCount);
    EXPECT_EQ(&PlainStep, body->m_pUpdateCallBack);
    EXPECT_NEAR(10.0f * 2.0f * 1.0f * 0.5f, body->m_fMass, 1.0e-4f);

    // Built again outside a world: the old shape is let go first.
    Held<KQ::CollisionObjectCombo> other(NewBox(Vec3(0.5f, 0.5f, 0.5f)));
    ASSERT_TRUE(other);
    body->Initialise(other.Get(), DoNothing);
    EXPECT_EQ(1, box->m_nRefCount);
    EXPECT_EQ(other.Get(), body->m_pCollisionObject);
    EXPECT_EQ(&DoNothing, body->m_pUpdateCallBack);
    EXPECT_NEAR(10.0f, body->m_fMass, 1.0e-4f);

    // Finalise lets the shape go and keeps the callback.
    body->Finalise();
    EXPECT_EQ(1, other->m_nRefCount);
    EXPECT_EQ(nullptr, body->m_pCollisionObject);
    EXPECT_EQ(&DoNothing, body->m_pUpdateCallBack);

    // No shape: none is taken, the callback is.
    body->Initialise(nullptr, PlainStep);
    EXPECT_EQ(nullptr, body->m_pCollisionObject);
    EXPECT_EQ(&PlainStep, body->m_pUpdateCallBack);
}

TEST(DynamicObjectTemplate, InitialiseInTheWorldChangesNothing)
{
    Held<DynamicObjectTemplate> body(NewTemplateBox(Vec3(0.5f, 0.5f, 0.5f), PlainStep));
    ASSERT_TRUE(body);
    ASSERT_NE(nullptr, body->m_pCollisionObject);
    Held<KQ::CollisionObjectCombo> other(NewBox(Vec3(1.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(other);
    KQTest::TestWorld world;
    ASSERT_TRUE(world.Get());
    world->AddDynamicObject(body.Get(), true);
    ASSERT_TRUE(body->m_bInWorld);
    KQ::CollisionObject* pShape = body->m_pCollisionObject;
    body->Initialise(other.Get(), DoNothing);
    EXPECT_EQ(pShape, body->m_pCollisionObject);
    EXPECT_EQ(&PlainStep, body->m_pUpdateCallBack);
    EXPECT_EQ(1, other->m_nRefCount);
    EXPECT_NEAR(10.0f, body->m_fMass, 1.0e-4f);
}

// The world calls nothing but Update on the template body, so a callback asking for the plain step gives the plain
// body's frames to the bit. The two runs go one after the other: the world and the random state are the process's.
TEST(DynamicObjectTemplate, ACallBackTakingThePlainStepGivesThePlainBodysFrames)
{
    const std::vector<uint64_t> plain = ThrowBox(false);
    const std::vector<uint64_t> hosted = ThrowBox(true);
    ASSERT_EQ(120u, plain.size());
    ASSERT_EQ(plain.size(), hosted.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(plain[i], hosted[i]) << "step " << i;
    EXPECT_NE(plain.front(), plain.back());
}

// Without a callback the update does nothing: no gravity; the world's predictions carry the body on with the
// velocities it has.
TEST(DynamicObjectTemplate, WithoutACallBackTheBodyCoastsWithoutGravity)
{
    Held<DynamicObjectTemplate> body(NewTemplateBox(Vec3(0.5f, 0.5f, 0.5f), nullptr));
    ASSERT_TRUE(body);
    KQTest::Scene scene;
    ASSERT_TRUE(scene.Get());
    body->SetPosition(Vec3(0.0f, 20.0f, 0.0f));
    scene->AddDynamicObject(body.Get(), true);
    body->m_v3LinearVelocity = Vec3(2.0f, 0.0f, -1.0f);
    const Vec3 start = body->m_v3CenterOfMass;
    scene.Step(60);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2.0f, 0.0f, -1.0f), body->m_v3LinearVelocity, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(start + Vec3(2.0f, 0.0f, -1.0f), body->m_v3CenterOfMass, 1.0e-4f));
    EXPECT_NE(nullptr, body->m_pMovingListNode);
}

// One call a step, with the body and the step's dt, while the body moves; none while it rests.
TEST(DynamicObjectTemplate, TheCallBackRunsOnceAStepWhileTheBodyMoves)
{
    Held<DynamicObjectTemplate> body(NewTemplateBox(Vec3(0.5f, 0.5f, 0.5f), LogAndStep));
    ASSERT_TRUE(body);
    CallLog log;
    body->m_pUserData = &log;
    KQTest::Scene scene;
    ASSERT_TRUE(scene.Get());
    body->SetPosition(Vec3(0.0f, 50.0f, 0.0f));
    scene->AddDynamicObject(body.Get(), false);
    scene.Step(5);
    EXPECT_EQ(0u, log.calls.size());

    body->SetToMoving(1);
    ASSERT_NE(nullptr, body->m_pMovingListNode);
    const float dts[] = { k_fDt, 0.01f, 0.004f, k_fDt };
    for (float dt : dts)
        scene->Update(dt);
    ASSERT_EQ(4u, log.calls.size());
    for (size_t i = 0; i < log.calls.size(); ++i)
    {
        EXPECT_EQ(body.Get(), log.calls[i].pBody);
        EXPECT_EQ(dts[i], log.calls[i].fDt);
    }
    EXPECT_LT(body->m_v3LinearVelocity.y, 0.0f);       // the plain step's gravity

    body->SetToResting();
    ASSERT_EQ(nullptr, body->m_pMovingListNode);
    scene.Step(5);
    EXPECT_EQ(4u, log.calls.size());
}

namespace
{
// Steers the body round a circle of radius 5 about (0, 10, 0) at 1.5 rad/s, one target frame a step.
struct Circle
{
    static constexpr float k_fRadius = 5.0f;
    static constexpr float k_fRate = 1.5f;
    static Vec3 PointAt(float time)
    {
        return Vec3(k_fRadius * std::cos(k_fRate * time), 10.0f, k_fRadius * std::sin(k_fRate * time));
    }
    static void Steer(DynamicObjectTemplate* pBody, float dt)
    {
        Circle& circle = *static_cast<Circle*>(pBody->m_pUserData);
        circle.m_fTime += dt;
        pBody->SetVelocitiesToMoveToFrame(KQ::MFrame(KQ::k_m33Identity, PointAt(circle.m_fTime)), dt);
    }
    float m_fTime = 0.0f;
};
} // namespace

TEST(DynamicObjectTemplate, ACallBackSteeringToFramesKeepsTheBodyOnItsCircle)
{
    Held<DynamicObjectTemplate> body(DynamicObjectTemplate::CreateNew());
    Held<KQ::CollisionObjectCombo> sphere(KQ::CollisionObjectCombo::CreateNew());
    ASSERT_TRUE(body && sphere);
    sphere->InitialiseAsASphere(Vec3(), 0.5f);
    body->Initialise(sphere.Get(), Circle::Steer);
    Circle circle;
    body->m_pUserData = &circle;
    KQTest::Scene scene;
    ASSERT_TRUE(scene.Get());
    body->SetPosition(Circle::PointAt(0.0f));
    scene->AddDynamicObject(body.Get(), true);
    float farthest = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        scene->Update(k_fDt);
        const Vec3 offset = body->m_v3CenterOfMass - Vec3(0.0f, 10.0f, 0.0f);
        farthest = std::fmax(farthest, std::fabs(offset.GetMagnitude() - Circle::k_fRadius));
        farthest = std::fmax(farthest, std::fabs(offset.y));
    }
    EXPECT_LT(farthest, 1.0e-4f);
    EXPECT_TRUE(KQTest::Vec3Near(Circle::PointAt(circle.m_fTime), body->m_v3CenterOfMass, 1.0e-4f));
    EXPECT_NEAR(Circle::k_fRadius * Circle::k_fRate, body->m_v3LinearVelocity.GetMagnitude(), 0.01f);
}

namespace
{
// A callback that, on the body's second call, does what the case asks from inside the step.
struct Intrusion
{
    enum Action
    {
        REMOVE_ITSELF,
        REMOVE_ITSELF_AND_LET_GO,       // the host's last reference given up as well
        REMOVE_ANOTHER_AND_LET_GO,
        STEP_THE_WORLD,
    };
    static void Act(DynamicObjectTemplate* pBody, float dt)
    {
        Intrusion& intrusion = *static_cast<Intrusion*>(pBody->m_pUserData);
        pBody->DynamicObject::Update(dt);
        if (++intrusion.m_nCalls != 2)
            return;
        KQ::Physics& world = *KQ::Physics::s_pPhysics;
        switch (intrusion.m_action)
        {
        case REMOVE_ITSELF:
            world.RemoveDynamicObject(pBody);
            break;
        case REMOVE_ITSELF_AND_LET_GO:
            world.RemoveDynamicObject(pBody);
            pBody->Release();
            break;
        case REMOVE_ANOTHER_AND_LET_GO:
            world.RemoveDynamicObject(intrusion.m_pOther);
            intrusion.m_pOther->Release();
            break;
        case STEP_THE_WORLD:
        {
            const unsigned frame = world.m_nFrameCounter;
            world.Update(dt);
            intrusion.m_bNestedStepRan = world.m_nFrameCounter != frame;
            break;
        }
        }
    }
    Action m_action;
    DynamicObject* m_pOther = nullptr;
    int m_nCalls = 0;
    bool m_bNestedStepRan = false;
};

bool IsListed(const std::vector<DynamicObject*>& bodies, const void* pBody)
{
    for (const DynamicObject* pListed : bodies)
    {
        if (pListed == pBody)
            return true;
    }
    return false;
}
} // namespace

// Removals asked for from the callback wait for the end of the step, and a world stepped from it returns at once:
// whatever the callback does, the world steps on with sound bodies (the sanitizers watch the bodies let go).
TEST(DynamicObjectTemplate, ACallBackThatRemovesBodiesOrStepsTheWorldLeavesItSound)
{
    struct Case
    {
        const char* pName;
        Intrusion::Action action;
    };
    const Case cases[] = {
        { "removes itself", Intrusion::REMOVE_ITSELF },
        { "removes itself and lets go", Intrusion::REMOVE_ITSELF_AND_LET_GO },
        { "removes another and lets go", Intrusion::REMOVE_ANOTHER_AND_LET_GO },
        { "steps the world", Intrusion::STEP_THE_WORLD },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Intrusion intrusion;
        intrusion.m_action = c.action;
        DynamicObjectTemplate* pBody = NewTemplateBox(Vec3(0.5f, 0.5f, 0.5f), Intrusion::Act);
        DynamicObject* pOther = DynamicObject::CreateNew();
        ASSERT_TRUE(pBody && pOther);
        pOther->InitialiseAsASphere(Vec3(), 0.5f);
        pBody->m_pUserData = &intrusion;
        intrusion.m_pOther = pOther;
        const bool bodyHeld = c.action != Intrusion::REMOVE_ITSELF_AND_LET_GO;
        const bool otherHeld = c.action != Intrusion::REMOVE_ANOTHER_AND_LET_GO;
        {
            KQTest::Scene scene;
            ASSERT_TRUE(scene.Get());
            scene.AddMesh(KQTest::Scene::GroundMesh(40.0f, 4));
            pBody->SetPosition(Vec3(0.0f, 0.5f, 0.0f));
            pOther->SetPosition(Vec3(0.2f, 1.5f, 0.0f));    // on the box: the two meet in a group
            scene->AddDynamicObject(pBody, true);
            scene->AddDynamicObject(pOther, true);
            const unsigned firstFrame = scene->m_nFrameCounter;
            scene.Step(30);
            const std::vector<DynamicObject*> listed = KQTest::WorldBodies(*scene);
            const bool removesItself = c.action == Intrusion::REMOVE_ITSELF ||
                                       c.action == Intrusion::REMOVE_ITSELF_AND_LET_GO;
            EXPECT_EQ(!removesItself, IsListed(listed, pBody));
            EXPECT_EQ(c.action != Intrusion::REMOVE_ANOTHER_AND_LET_GO, IsListed(listed, pOther));
            if (removesItself)
                EXPECT_EQ(2, intrusion.m_nCalls);       // never again once out of the world
            else
                EXPECT_GE(intrusion.m_nCalls, 2);       // until the pile comes to rest
            EXPECT_FALSE(intrusion.m_bNestedStepRan);
            EXPECT_EQ(firstFrame + 30u, scene->m_nFrameCounter);
            if (bodyHeld)
            {
                EXPECT_EQ(!removesItself, pBody->m_bInWorld != 0);
                EXPECT_TRUE(std::isfinite(pBody->m_frame.m_v3Translation.y));
            }
        }
        if (bodyHeld)
            pBody->Release();
        if (otherHeld)
            pOther->Release();
    }
}
