// Whole scenes of contacts, each run on the default path and with every body forcing the iterative one: a ball
// bouncing on a mesh ground, a box on a slope either side of its friction angle, a stack of five boxes, and a
// hundred spheres poured into a walled bin.
#include "kq/dynamics/Physics.h"
#include "dynamics/SceneSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using KQ::DynamicObject;
using KQ::Vec3;
using KQTest::Scene;

constexpr float k_fDt = 1.0f / 60.0f;

class ContactScene : public KQTest::SolverPathScene
{
protected:
    static int s_nResting;
    static void CountResting(DynamicObject*, void*) { ++s_nResting; }
};
int ContactScene::s_nResting = 0;

// Dropped from 3 m with restitution 0.8 against the ground's 0.5 (0.65 for the contact): every rebound peaks lower
// than the one before, the ball ends resting on the ground with one resting callback, and it never moves sideways.
TEST_P(ContactScene, ABallBouncesLowerEachTimeAndRests)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    scene.AddMesh(Scene::GroundMesh(20, 4));
    DynamicObject* pBall = OnPath(scene.AddSphere(Vec3(0, 3, 0), 0.5f));
    pBall->m_fRestitution = 0.8f;
    s_nResting = 0;
    scene->m_pOnRestingCallBack = CountResting;
    std::vector<float> peaks;
    float previousSpeed = 0.0f;
    float drift = 0.0f;
    for (int step = 0; step < 600; ++step)
    {
        scene.Step(1);
        const float speed = pBall->m_v3LinearVelocity.y;
        // A rebound that clears the ground by 5 cm; below that the ball is settling in its contact.
        if (previousSpeed > 0.0f && speed <= 0.0f && pBall->m_frame.m_v3Translation.y > 0.55f)
            peaks.push_back(pBall->m_frame.m_v3Translation.y);
        previousSpeed = speed;
        drift = std::max(drift, std::max(std::fabs(pBall->m_frame.m_v3Translation.x),
                                         std::fabs(pBall->m_frame.m_v3Translation.z)));
    }
    ASSERT_GE(peaks.size(), 3u);
    EXPECT_GT(peaks[0], 1.0f);
    for (size_t i = 1; i < peaks.size(); ++i)
        EXPECT_LT(peaks[i], peaks[i - 1]) << "rebound " << i;
    EXPECT_EQ(nullptr, pBall->m_pMovingListNode);
    EXPECT_EQ(1, s_nResting);
    EXPECT_NEAR(0.5f, pBall->m_frame.m_v3Translation.y, 0.03f);
    EXPECT_LT(drift, 1.0e-3f);
}

// The contact's friction coefficient is 0.4 (0.4 times the smaller of body and surface friction, both 1): a box on
// a slope of tan 0.3 stays, on tan 0.55 it slides away down the slope.
TEST_P(ContactScene, ABoxStaysOnASlopeBelowItsFrictionAngleAndSlidesAbove)
{
    struct SlopeCase { const char* pName; float fTan; bool bSlides; };
    const SlopeCase cases[] = { { "tan 0.3", 0.3f, false }, { "tan 0.55", 0.55f, true } };
    for (const SlopeCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Scene scene;
        ASSERT_NE(nullptr, scene.Get());
        KQ::Mat33 tilt;
        tilt.Initialise(Vec3(0, 0, 1), atanf(c.fTan));
        scene.AddMesh(Scene::GroundMesh(40, 4), KQ::MFrame(tilt, Vec3()));
        DynamicObject* pBox = OnPath(scene.AddBox(Vec3(), Vec3(0.5f, 0.5f, 0.5f)));
        pBox->SetFrame(KQ::MFrame(tilt, Vec3(0, 0.5f, 0) * tilt));
        const Vec3 start = pBox->m_frame.m_v3Translation;
        scene.Step(120, k_fDt);
        const Vec3 moved = pBox->m_frame.m_v3Translation - start;
        const Vec3 downSlope = -(Vec3(1, 0, 0) * tilt);
        if (c.bSlides)
        {
            EXPECT_GT(KQ::Dot(moved, downSlope), 1.0f);
        }
        else
        {
            EXPECT_LT(moved.GetMagnitude(), 0.05f);
        }
        EXPECT_LT(std::fabs(moved.z), 0.05f);
    }
}

// Five unit boxes stacked on the ground stand for ten seconds: upright, each within 2 cm of its place sideways,
// and each contact resting at most 2.5 cm deep (the contacts allow 2 % of the bounding radius, 1.7 cm).
TEST_P(ContactScene, FiveStackedBoxesStandForTenSeconds)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    scene.AddMesh(Scene::GroundMesh(20, 4));
    std::vector<DynamicObject*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(OnPath(scene.AddBox(Vec3(0, 0.5f + static_cast<float>(i), 0), Vec3(0.5f, 0.5f, 0.5f))));
    scene.Step(600, k_fDt);
    KQTest::ExpectStackStands(boxes, 0.0f, 0.0f, 0.5f);
}

// A hundred spheres of radius 0.4 poured in layers into a bin of side 6 and walls 4 high: after ten seconds none
// is below the ground or outside the walls by more than a tenth of its radius.
TEST_P(ContactScene, AHundredSpheresStayInTheBin)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    scene.AddMesh(Scene::BinMesh(6.0f, 4.0f));
    std::vector<DynamicObject*> spheres;
    for (int i = 0; i < 100; ++i)
    {
        const float x = static_cast<float>(i % 5) - 2.0f + 0.05f * static_cast<float>((i / 25) % 2);
        const float z = static_cast<float>((i / 5) % 5) - 2.0f;
        const float y = 1.0f + 1.1f * static_cast<float>(i / 25);
        spheres.push_back(OnPath(scene.AddSphere(Vec3(x, y, z), 0.4f)));
    }
    scene.Step(600, k_fDt);
    for (const DynamicObject* pSphere : spheres)
    {
        const Vec3& p = pSphere->m_frame.m_v3Translation;
        EXPECT_GT(p.y, 0.36f);
        EXPECT_LT(std::fabs(p.x), 2.64f);
        EXPECT_LT(std::fabs(p.z), 2.64f);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ContactScene, ::testing::Bool(), KQTest::SolverPathName);
} // namespace
