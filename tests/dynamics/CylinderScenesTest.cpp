// Whole scenes of cylinders on a mesh ground, each run on the default path and with every body forcing the iterative
// one: a solid cylinder rolling down a slope, a cylinder standing upright, three coaxial cylinders stacked, a
// capsule lying across a post and a cylinder resting on a box. Each prints what it measured.
#include "kq/dynamics/Physics.h"
#include "dynamics/SceneSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using KQ::DynamicObject;
using KQ::Mat33;
using KQ::MFrame;
using KQ::Vec3;
using KQTest::Scene;

constexpr float k_fDt = 1.0f / 60.0f;
constexpr float k_fGravity = 9.81f;
constexpr float k_fRestingDepth = KQTest::k_fRestingContactDepth;

double D(float value) { return static_cast<double>(value); }

class CylinderScene : public KQTest::SolverPathScene
{
protected:
    // A cylinder of the half length along the body's axis (0 x, 1 y, 2 z) about its centre, placed by the frame.
    DynamicObject* AddCylinder(Scene& scene, const MFrame& frame, int axis, float halfLength, float radius,
                               bool moving = true) const
    {
        Vec3 half;
        half[axis] = halfLength;
        DynamicObject* pBody = scene.Hold(DynamicObject::CreateNew());
        pBody->InitialiseAsACylinder(-half, half, radius);
        pBody->SetFrame(frame);
        scene->AddDynamicObject(pBody, moving);
        return OnPath(pBody);
    }

    // A capsule along the body's x axis.
    DynamicObject* AddCapsule(Scene& scene, const MFrame& frame, float halfLength, float radius) const
    {
        DynamicObject* pBody = scene.Hold(DynamicObject::CreateNew());
        pBody->InitialiseAsACapsule(Vec3(-halfLength, 0, 0), Vec3(halfLength, 0, 0), radius);
        pBody->SetFrame(frame);
        scene->AddDynamicObject(pBody, true);
        return OnPath(pBody);
    }

    static MFrame At(const Vec3& position) { return MFrame(KQ::k_m33Identity, position); }
    const char* PathName() const { return GetParam() ? "iterative" : "default"; }
};

// The farthest the body's centre moved sideways (in x and z) from where it started over the steps, and whether the
// world has put it at rest at the end.
struct Settled
{
    float fSideways = 0.0f;
    bool bResting = false;
};
Settled Watch(Scene& scene, const DynamicObject& body, int steps)
{
    const Vec3 start = body.m_frame.m_v3Translation;
    Settled settled;
    for (int i = 0; i < steps; ++i)
    {
        scene.Step(1, k_fDt);
        const Vec3 moved = body.m_frame.m_v3Translation - start;
        settled.fSideways = std::max(settled.fSideways, sqrtf(moved.x * moved.x + moved.z * moved.z));
    }
    settled.bResting = body.m_pMovingListNode == nullptr;
    return settled;
}

// A solid cylinder (I = m·r²/2 about its axis) rolling without slipping down a slope of angle θ accelerates at
// (2/3)·g·sin θ whatever its mass and radius; rolling needs a friction coefficient of at least tan θ / 3, here 0.12
// against the contact's 0.4. Without damping the acceleration over two seconds is within 5 % of that, and the
// cylinder rolls on its rim without slipping: v = ω·r within 2 %. The slope's quads are 2.5 wide: the cylinder rolls
// over three of their seams, on which it must neither hop nor lose speed.
TEST_P(CylinderScene, ASolidCylinderRollsDownASlopeAtTwoThirdsOfGSinTheta)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    const float theta = 0.35f;
    const float radius = 0.5f;
    Mat33 tilt;
    tilt.Initialise(Vec3(0, 0, 1), theta);
    scene.AddMesh(Scene::GroundMesh(40, 16), MFrame(tilt, Vec3()));
    // Across the slope, the middle of a row of quads.
    DynamicObject* pCylinder = AddCylinder(scene, MFrame(tilt, Vec3(14, radius, 1.25f) * tilt), 2, 0.5f, radius);
    pCylinder->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED;
    const Vec3 downSlope = -(Vec3(1, 0, 0) * tilt);
    const Vec3 normal = Vec3(0, 1, 0) * tilt;
    const Vec3 startAxis = pCylinder->m_frame.m_m33Rotation[2];
    const float expected = 2.0f / 3.0f * k_fGravity * sinf(theta);

    // Half a second to settle into the contact, then two seconds measured.
    scene.Step(30, k_fDt);
    const float speedStart = KQ::Dot(pCylinder->m_v3LinearVelocity, downSlope);
    const float alongStart = KQ::Dot(pCylinder->m_frame.m_v3Translation, downSlope);
    const int steps = 120;
    float worstSlip = 0.0f, lowest = radius, highest = 0.0f, worstStep = 0.0f;
    float previousSpeed = speedStart;
    for (int step = 0; step < steps; ++step)
    {
        scene.Step(1, k_fDt);
        const Vec3& v = pCylinder->m_v3LinearVelocity;
        const float speed = KQ::Dot(v, downSlope);
        // Rolling without slipping, the rim's point under the axis is still: v + ω × (-n·r) = 0.
        const Vec3 rimPoint = v + KQ::Cross(pCylinder->m_v3AngularVelocity, -normal * radius);
        worstSlip = std::max(worstSlip, rimPoint.GetMagnitude() / speed);
        const float height = KQ::Dot(pCylinder->m_frame.m_v3Translation, normal);
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
        // How far one step's gain in speed strays from the steady g·sin θ·dt·2/3.
        worstStep = std::max(worstStep, std::fabs(speed - previousSpeed - expected * k_fDt));
        previousSpeed = speed;
    }
    const float measured = (KQ::Dot(pCylinder->m_v3LinearVelocity, downSlope) - speedStart) / (steps * k_fDt);
    const float rolled = KQ::Dot(pCylinder->m_frame.m_v3Translation, downSlope) - alongStart;
    const float sideways = std::fabs(KQ::Dot(pCylinder->m_frame.m_v3Translation, Vec3(0, 0, 1)) - 1.25f);
    const float turned = acosf(std::min(1.0f, KQ::Dot(startAxis, pCylinder->m_frame.m_m33Rotation[2])));
    std::printf("[ measured ] %s path, rolling: acceleration %.4f against %.4f (%+.2f%%), v = w.r within %.2f%%, "
                "axis %.4f to %.4f over the slope, a step's gain off by at most %.4f of %.4f, rolled %.2f, %.3f "
                "sideways, turned %.2f deg\n",
                PathName(), D(measured), D(expected), D(100.0f * (measured - expected) / expected),
                D(100.0f * worstSlip), D(lowest), D(highest), D(worstStep), D(expected * k_fDt), D(rolled),
                D(sideways), D(turned * 57.29578f));
    EXPECT_NEAR(expected, measured, 0.05f * expected);
    EXPECT_LT(worstSlip, 0.02f);
    // In its contact all the way: no hop at a seam, no sinking through.
    EXPECT_GT(lowest, radius - k_fRestingDepth);
    EXPECT_LT(highest, radius);
    EXPECT_LT(worstStep, 0.5f * expected * k_fDt);
    EXPECT_GT(rolled, 6.0f);
    // Straight down the slope: within 1.5° of its heading, 2 % of the way sideways.
    EXPECT_LT(turned, 1.5f / 57.29578f);
    EXPECT_LT(sideways, 0.02f * rolled);
}

// A cylinder set upright 1 cm above the ground, inside one quad, over the corner that four quads share and over an
// edge that two share: it lands, stays upright where it was and is put at rest, its base in the ground by no more
// than a resting contact.
TEST_P(CylinderScene, ACylinderStandsUprightAndRests)
{
    struct StandCase { const char* pName; float fX, fZ; };
    const StandCase cases[] = { { "inside a quad", 2.5f, 2.5f }, { "over a shared corner", 0.0f, 0.0f },
                                { "over a shared edge", 0.0f, 2.5f } };
    for (const StandCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Scene scene;
        ASSERT_NE(nullptr, scene.Get());
        scene.AddMesh(Scene::GroundMesh(20, 4));
        DynamicObject* pCylinder = AddCylinder(scene, At(Vec3(c.fX, 0.61f, c.fZ)), 1, 0.6f, 0.4f);
        const Settled settled = Watch(scene, *pCylinder, 180);
        const Vec3& p = pCylinder->m_frame.m_v3Translation;
        std::printf("[ measured ] %s path, standing %s: %.4f sideways, base %.4f in, upright to %.6f, %s\n",
                    PathName(), c.pName, D(settled.fSideways), D(0.6f - p.y), D(pCylinder->m_frame.m_m33Rotation[1].y),
                    settled.bResting ? "at rest" : "moving");
        EXPECT_TRUE(settled.bResting);
        EXPECT_LT(settled.fSideways, 0.01f);
        EXPECT_GT(p.y - 0.6f, -k_fRestingDepth);
        EXPECT_LT(p.y - 0.6f, 0.001f);
        EXPECT_GT(pCylinder->m_frame.m_m33Rotation[1].y, 0.999f);
    }
}

// Three cylinders of radius 0.5 and height 1 stacked on one axis stand for ten seconds as the boxes' stack does:
// upright, each within 2 cm of its place sideways and in the one below by no more than a resting contact.
TEST_P(CylinderScene, ThreeCoaxialCylindersStackForTenSeconds)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    scene.AddMesh(Scene::GroundMesh(20, 4));
    std::vector<DynamicObject*> cylinders;
    for (int i = 0; i < 3; ++i)
        cylinders.push_back(AddCylinder(scene, At(Vec3(2.5f, 0.5f + static_cast<float>(i), 2.5f)), 1, 0.5f, 0.5f));
    scene.Step(600, k_fDt);
    KQTest::ExpectStackStands(cylinders, 2.5f, 2.5f, 0.5f);
    for (int i = 0; i < 3; ++i)
    {
        const Vec3& p = cylinders[i]->m_frame.m_v3Translation;
        const float below = i == 0 ? 0.0f : cylinders[i - 1]->m_frame.m_v3Translation.y + 0.5f;
        std::printf("[ measured ] %s path, stack %d: %.4f sideways, %.4f into the one below, upright to %.6f\n",
                    PathName(), i, D(sqrtf((p.x - 2.5f) * (p.x - 2.5f) + (p.z - 2.5f) * (p.z - 2.5f))),
                    D(below - (p.y - 0.5f)), D(cylinders[i]->m_frame.m_m33Rotation[1].y));
    }
}

// A capsule of radius 0.2 and length 2.4 laid level 1 cm above the top of a fixed post (an upright cylinder of
// radius 0.3), over the post's axis, to one side of it and turned about the vertical: its axis runs parallel to the
// post's cap, the case of the rim quartics in the root's square alone. It lands on the cap and rests there, level,
// where it was put, its axis a capsule radius above the cap less a resting contact.
TEST_P(CylinderScene, ACapsuleRestsAcrossAPost)
{
    struct PostCase { const char* pName; float fOffset, fTurn; };
    const PostCase cases[] = { { "over the axis", 0.0f, 0.0f }, { "to one side", 0.15f, 0.0f },
                               { "turned", 0.05f, 0.5f } };
    for (const PostCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Scene scene;
        ASSERT_NE(nullptr, scene.Get());
        scene.AddMesh(Scene::GroundMesh(20, 4));
        DynamicObject* pPost = AddCylinder(scene, At(Vec3(0, 1, 0)), 1, 1.0f, 0.3f, false);
        pPost->SetInfiniteMass(true);
        pPost->SetMovementDisabled(true);
        Mat33 turn;
        turn.Initialise(Vec3(0, 1, 0), c.fTurn);
        DynamicObject* pCapsule = AddCapsule(scene, MFrame(turn, Vec3(0, 2.21f, c.fOffset)), 1.0f, 0.2f);
        const Settled settled = Watch(scene, *pCapsule, 180);
        const Vec3& p = pCapsule->m_frame.m_v3Translation;
        const float tilt = std::fabs(pCapsule->m_frame.m_m33Rotation[0].y);
        std::printf("[ measured ] %s path, capsule across a post %s: %.4f sideways, axis %.4f above the cap, tilt "
                    "%.5f, %s\n",
                    PathName(), c.pName, D(settled.fSideways), D(p.y - 2.0f), D(tilt),
                    settled.bResting ? "at rest" : "moving");
        EXPECT_TRUE(settled.bResting);
        EXPECT_LT(settled.fSideways, 0.01f);
        EXPECT_GT(p.y - 2.2f, -k_fRestingDepth);
        EXPECT_LT(p.y - 2.2f, 0.001f);
        EXPECT_LT(tilt, 0.01f);
    }
}

// A box of 2 × 1 × 2 on the ground with a cylinder of radius 0.4 and height 0.8 on it, standing on a cap or lying on
// its side: both come to rest, the cylinder on the box's top where it was put, in it by no more than a resting
// contact.
TEST_P(CylinderScene, ACylinderRestsOnABox)
{
    struct BoxCase { const char* pName; int nAxis; };
    const BoxCase cases[] = { { "standing", 1 }, { "lying", 2 } };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Scene scene;
        ASSERT_NE(nullptr, scene.Get());
        scene.AddMesh(Scene::GroundMesh(20, 4));
        DynamicObject* pBox = OnPath(scene.AddBox(Vec3(2.5f, 0.5f, 2.5f), Vec3(1.0f, 0.5f, 1.0f)));
        DynamicObject* pCylinder = AddCylinder(scene, At(Vec3(2.5f, 1.41f, 2.5f)), c.nAxis, 0.4f, 0.4f);
        const Settled settled = Watch(scene, *pCylinder, 180);
        const Vec3& p = pCylinder->m_frame.m_v3Translation;
        const float top = pBox->m_frame.m_v3Translation.y + 0.5f;
        std::printf("[ measured ] %s path, cylinder %s on a box: %.4f sideways, %.4f into the box, %s\n", PathName(),
                    c.pName, D(settled.fSideways), D(top - (p.y - 0.4f)), settled.bResting ? "at rest" : "moving");
        EXPECT_TRUE(settled.bResting);
        EXPECT_EQ(nullptr, pBox->m_pMovingListNode);
        EXPECT_LT(settled.fSideways, 0.01f);
        EXPECT_GT(p.y - 0.4f - top, -k_fRestingDepth);
        EXPECT_LT(p.y - 0.4f - top, 0.001f);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CylinderScene, ::testing::Bool(), KQTest::SolverPathName);
} // namespace
