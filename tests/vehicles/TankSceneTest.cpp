// The tank over many steps on a mesh ground in a real world, each expectation worked out here from the tank's
// formulas: its weight on the six middle lines, the top speed where the tracks' pull meets the drag, stopping, the
// turn on the spot, idle tracks, the sub-step count, free fall, a box under a track woken and pressed, and steps that
// take no memory. Standing still the tank chatters (its traction and side force switch with sign bits), so nothing
// here waits for it to rest.
#include "vehicles/TankScene.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::DynamicObjectTank;
using KQ::Vec3;
using KQTest::TankScene;

constexpr float k_fDt = 1.0f / 60.0f;
constexpr float k_fGravity = TankScene::k_fGravity;
constexpr float k_fMass = TankScene::k_fMass;
// A tank weighted to this is steady where the tank of its own mass is not. Its own roll is damped by Σ 7200·x² over
// the lines against an inertia of 74 about the forward axis, which takes 2.8 times the roll rate away in each sub-step
// of 1/300: the roll overshoots and grows until lines leave the ground, and the springs seem to carry less than the
// weight. Its full pull, 1800 at the ground 0.9 below its centre, outweighs what its springs 1.3 fore and aft can
// hold, and lifts its nose. At 500 the damper takes 0.64 of the roll rate a sub-step and the pull gives 3.6 m/s².
constexpr float k_fSteadyMass = 500.0f;

// Each track's traction settles where its speed stops changing: 30·input = 0.033333335·ΣT, so ΣT = 900·input per
// track, and the pull P = 1800·input of both tracks meets the drag c·v² (c = 10) at v_t = √(P / c). From rest the
// speed is v_t·tanh(t·√(c·P) / m).
float SpeedAfter(float input, float mass, float seconds)
{
    const float pull = 2.0f * 900.0f * std::fabs(input);
    const float top = std::sqrt(pull / DynamicObjectTank::k_fDrag);
    return std::copysign(top * std::tanh(seconds * std::sqrt(DynamicObjectTank::k_fDrag * pull) / mass), input);
}

// Idle, each track decays by 30 a second while its lines' traction takes 0.033333335·ΣT off it: it settles where
// ΣT = 900 against the motion, when its lines can pull that hard (each up to min(2/h, 1.5·F)). Braked by B = 1800 and
// the drag, the speed falls as v_b·tan(atan(v0 / v_b) - t·√(c·B) / m), v_b = √(B / c). The light tank's rear lines
// lose their load as it brakes, and it stops more slowly.
struct Braking
{
    explicit Braking(float mass)
    {
        const float pull = 1800.0f;
        m_fRate = std::sqrt(DynamicObjectTank::k_fDrag * pull) / mass;
        m_fSpeed = std::sqrt(pull / DynamicObjectTank::k_fDrag);
    }
    float StopTime(float v0) const { return std::atan(v0 / m_fSpeed) / m_fRate; }
    float SpeedAfter(float v0, float seconds) const
    {
        return m_fSpeed * std::tan(std::atan(v0 / m_fSpeed) - seconds * m_fRate);
    }
    float m_fRate, m_fSpeed;
};
} // namespace

// The tank of its own mass stays where it was put and upright; its four end lines never reach the ground.
TEST(TankScene, AtRestItStaysPutAndUpright)
{
    TankScene scene;
    ASSERT_TRUE(scene.IsReady());
    scene.Run(1.0f, k_fDt);
    const Vec3 settled = scene.CentreOfMass();
    const DynamicObjectTank& tank = scene.Tank();
    for (int step = 0; step < 600; ++step)
    {
        scene.Step(k_fDt);
        for (int line : { 0, 1, 8, 9 })
            ASSERT_EQ(-1.0f, tank.m_lineIntersections[line].m_fIntersectionDepth) << "line " << line;
    }
    EXPECT_LT(KQ::Distance(settled, scene.CentreOfMass()), 0.05f);
    EXPECT_GT(tank.m_frame.m_m33Rotation[1].y, 0.999f);
    EXPECT_NE(nullptr, tank.m_pMovingListNode);
}

// Weighted so that its roll is steady, the six middle lines carry the weight: Σ (1 - d)·9000 = m·g.
TEST(TankScene, AtRestTheMiddleLinesCarryTheWeight)
{
    TankScene scene(k_fSteadyMass);
    ASSERT_TRUE(scene.IsReady());
    scene.Run(1.0f, k_fDt);
    const DynamicObjectTank& tank = scene.Tank();
    for (int second = 0; second < 10; ++second)
    {
        SCOPED_TRACE(second);
        scene.Run(1.0f, k_fDt);
        EXPECT_NEAR(k_fSteadyMass * k_fGravity, scene.SpringForce(), 0.02f * k_fSteadyMass * k_fGravity);
        for (int line = 0; line < DynamicObjectTank::k_nNumLines; ++line)
            EXPECT_EQ(line >= 2 && line < 8, tank.m_lineIntersections[line].m_fIntersectionDepth > 0.0f) << line;
    }
}

TEST(TankScene, BothTracksDriveItToTheSpeedWherePullMeetsDrag)
{
    struct Case
    {
        float fMass;
        float fInput;
        float fAbout;           // the top speed the formula gives, as a check on the formula itself
        bool bBrakesAtFullPull;
    };
    const Case cases[] = {
        { k_fMass, 0.5f, 9.49f, false }, { k_fSteadyMass, 1.0f, 13.42f, true }, { k_fSteadyMass, -1.0f, -13.42f, true },
        { k_fSteadyMass, 0.5f, 9.49f, true },
    };
    const float seconds = 5.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fMass);
        SCOPED_TRACE(c.fInput);
        EXPECT_NEAR(c.fAbout, SpeedAfter(c.fInput, 1.0f, seconds), 0.01f);
        const float expected = SpeedAfter(c.fInput, c.fMass, seconds);
        TankScene scene(c.fMass);
        ASSERT_TRUE(scene.IsReady());
        scene.Run(0.5f, k_fDt);
        scene.Tank().UpdateControls(c.fInput, c.fInput);
        scene.Run(seconds, k_fDt);
        EXPECT_NEAR(expected, scene.ForwardSpeed(), 0.02f * std::fabs(expected));
        EXPECT_LT(std::fabs(scene.Heading()), 0.05f);
        // Along its own axis, +z: many metres forward or back, hardly any sideways.
        const Vec3 centre = scene.CentreOfMass();
        EXPECT_GT(centre.z * c.fInput, 5.0f);
        EXPECT_LT(std::fabs(centre.x), 0.02f * std::fabs(centre.z));
        // Let go, the idle tracks stop and then brake against the motion.
        scene.Tank().ClearControls();
        if (!c.bBrakesAtFullPull)
        {
            scene.Run(2.0f, k_fDt);
        }
        else
        {
            const Braking braking(c.fMass);
            const float v0 = std::fabs(scene.ForwardSpeed());
            const float stop = braking.StopTime(v0);
            scene.Run(0.5f * stop, k_fDt);
            EXPECT_NEAR(braking.SpeedAfter(v0, 0.5f * stop), std::fabs(scene.ForwardSpeed()), 0.05f * v0);
            scene.Run(0.5f * stop + 0.5f, k_fDt);
        }
        EXPECT_LT(scene.Tank().m_v3LinearVelocity.GetMagnitude(), 0.1f);
    }
}

// Track A at x = -1.2 pushing forward and track B at x = +1.2 pushing back turn the tank towards +x: ω_y > 0.
TEST(TankScene, OppositeTracksTurnItOnTheSpot)
{
    TankScene scene;
    ASSERT_TRUE(scene.IsReady());
    scene.Run(0.5f, k_fDt);
    const Vec3 centre = scene.CentreOfMass();
    scene.Tank().UpdateControls(1.0f, -1.0f);
    float turned = 0.0f;
    float previous = scene.Heading();
    bool passedQuarter = false;
    for (int i = 0; i < 180; ++i)
    {
        scene.Step(k_fDt);
        float change = scene.Heading() - previous;
        if (change < -3.14159265f)
            change += 6.2831853f;
        turned += change;
        previous = scene.Heading();
        passedQuarter = passedQuarter || turned > 0.5f * 3.14159265f;
        EXPECT_LT(KQ::Distance(centre, scene.CentreOfMass()), 0.3f) << "step " << i;
        if (i > 30)
        {
            EXPECT_GT(scene.Tank().m_v3AngularVelocity.y, 0.0f) << "step " << i;
        }
    }
    EXPECT_TRUE(passedQuarter) << turned;
}

// An input inside the dead band is stored as 0 and its track idles, decaying by 30 a second towards 0 and stopping
// there; an input at the band's edge drives its track. Clear of the ground no line takes anything off the tracks.
TEST(TankScene, AnInputInsideTheDeadBandIdlesItsTrack)
{
    TankScene scene(k_fMass, 50.0f);
    ASSERT_TRUE(scene.IsReady());
    DynamicObjectTank& tank = scene.Tank();
    tank.m_fTrackSpeedA = 2.0f;
    tank.m_fTrackSpeedB = -2.0f;
    tank.UpdateControls(0.004f, -0.004f);
    scene.Step(k_fDt);
    EXPECT_EQ(0.0f, tank.m_fInputA);
    EXPECT_EQ(0.0f, tank.m_fInputB);
    EXPECT_NEAR(2.0f - 30.0f * k_fDt, tank.m_fTrackSpeedA, 1.0e-5f);
    EXPECT_NEAR(-2.0f + 30.0f * k_fDt, tank.m_fTrackSpeedB, 1.0e-5f);
    scene.Run(4.0f * k_fDt, k_fDt);
    EXPECT_EQ(0.0f, tank.m_fTrackSpeedA);
    EXPECT_EQ(0.0f, tank.m_fTrackSpeedB);
    tank.UpdateControls(0.005f, -0.005f);
    scene.Step(k_fDt);
    EXPECT_EQ(0.005f, tank.m_fInputA);
    EXPECT_NEAR(0.005f * 30.0f * k_fDt, tank.m_fTrackSpeedA, 1.0e-7f);
    EXPECT_NEAR(-0.005f * 30.0f * k_fDt, tank.m_fTrackSpeedB, 1.0e-7f);
}

// Dropped clear of the ground only gravity and the drag act, and each step keeps all of its change of velocity
// whatever the sub-step count: v = -v_t·tanh(g·t / v_t) with v_t = √(m·g / 10). The frame before the last sub-step
// shows the count: 5 sub-steps of 1/300 at 1/60 s, one at 1/200 s.
TEST(TankScene, DroppedItFallsAgainstItsDragWhateverTheSubSteps)
{
    struct Case
    {
        float fDt;
        int nSubSteps;
    };
    const Case cases[] = { { 1.0f / 60.0f, 5 }, { 1.0f / 200.0f, 1 }, { 1.0f / 30.0f, 10 } };
    const float terminal = std::sqrt(k_fMass * k_fGravity / DynamicObjectTank::k_fDrag);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fDt);
        TankScene scene(k_fMass, 100.0f);
        ASSERT_TRUE(scene.IsReady());
        DynamicObjectTank& tank = scene.Tank();
        // Between 0.1 s and 0.2 s the drag takes off under 2%: the fall is at g, not at the (N + 1) / 2N of it that
        // velocities averaged over the sub-steps would keep.
        scene.Run(0.1f, c.fDt);
        const float early = tank.m_v3LinearVelocity.y;
        const float earlyTime = scene.Time();
        scene.Run(0.1f, c.fDt);
        const float rate = (tank.m_v3LinearVelocity.y - early) / (scene.Time() - earlyTime);
        const float meanSpeed = 0.5f * (tank.m_v3LinearVelocity.y + early);
        EXPECT_NEAR(-k_fGravity + DynamicObjectTank::k_fDrag * meanSpeed * meanSpeed / k_fMass, rate, 0.02f);
        EXPECT_LT(rate, -0.97f * k_fGravity);
        scene.Run(0.8f, c.fDt);
        EXPECT_NEAR(-terminal * std::tanh(k_fGravity * scene.Time() / terminal), tank.m_v3LinearVelocity.y,
                    0.01f * terminal);
        // One more step, its sub-steps seen from the frame they left before the last: N - 1 sub-steps of h, the
        // speed growing by a = -g + c·v²/m in each.
        const Vec3 start = tank.m_frame.m_v3Translation;
        const float speed = tank.m_v3LinearVelocity.y;
        tank.Update(c.fDt);
        const float h = c.fDt / static_cast<float>(c.nSubSteps);
        const float a = -k_fGravity + DynamicObjectTank::k_fDrag * speed * speed / k_fMass;
        const int n = c.nSubSteps - 1;
        const float fallen = h * (speed * static_cast<float>(n) + a * h * static_cast<float>(n * (n + 1) / 2));
        EXPECT_NEAR(fallen, tank.m_previousFrame.m_v3Translation.y - start.y, 0.01f * std::fabs(fallen) + 1.0e-6f);
        EXPECT_TRUE(KQTest::Vec3Near(start, tank.m_frame.m_v3Translation, 0.0f));
    }
}

// A resting box on the ground under line 4 (track B, the middle) is found by the probe, then woken by the line that
// stands on it and pushed down with the line's force, undivided: far harder than its own weight would in a step.
TEST(TankScene, ARestingBoxUnderATrackIsWokenAndPressed)
{
    TankScene scene;
    ASSERT_TRUE(scene.IsReady());
    KQ::DynamicObject* pBox = scene.Bodies().AddBox(Vec3(1.2f, 0.2f, 0.0f), Vec3(0.2f, 0.2f, 0.2f), false);
    ASSERT_NE(nullptr, pBox);
    scene.Step(k_fDt);                  // the probe finds the box
    ASSERT_EQ(pBox, scene.Tank().m_lineIntersections[4].m_pDynamicObject);
    ASSERT_EQ(nullptr, pBox->m_pMovingListNode);
    scene.Step(k_fDt);                  // the line stands on it
    EXPECT_NE(nullptr, pBox->m_pMovingListNode);
    EXPECT_LT(pBox->m_v3LinearVelocity.y, -10.0f * k_fGravity * k_fDt);
}

TEST(TankScene, AHundredStepsTakeNoMemory)
{
    TankScene scene;
    ASSERT_TRUE(scene.IsReady());
    scene.Tank().UpdateControls(1.0f, 0.5f);
    scene.Run(0.5f, k_fDt);
    const int before = KQTest::GetAllocCount();
    for (int i = 0; i < 100; ++i)
        scene.Step(k_fDt);
    EXPECT_EQ(before, KQTest::GetAllocCount());
}
