// A mixed scene (a mesh ground, a stack of boxes, spheres raining on it, a box hanging by a joint) replayed: run twice
// from the same random seed it gives the same frames to the bit, and once set up its steps take no memory.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/maths/RandFunc.h"
#include "dynamics/SceneSupport.h"
#include "support/KQTest.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace
{
using KQ::DynamicObject;
using KQ::Vec3;
using KQTest::Scene;

void Build(Scene& scene)
{
    scene.AddMesh(Scene::GroundMesh(30, 6));
    for (int i = 0; i < 3; ++i)
        scene.AddBox(Vec3(0, 0.5f + static_cast<float>(i), 0), Vec3(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 12; ++i)
    {
        const float x = 0.3f * static_cast<float>(i % 4) - 0.45f;
        const float z = 0.35f * static_cast<float>(i / 4) - 0.35f;
        scene.AddSphere(Vec3(x, 4.0f + 0.9f * static_cast<float>(i), z), 0.3f);
    }
    DynamicObject* pHanging = scene.AddBox(Vec3(4, 5, 0), Vec3(0.2f, 0.5f, 0.2f));
    pHanging->m_v3LinearVelocity = Vec3(0, 0, 2);
    KQ::PhysicsJoint* pJoint = pHanging->AddJoint(nullptr);
    pJoint->InitialiseBallAndSocket(Vec3(4, 5.5f, 0), Vec3(0, -1, 0), FLT_MAX);
}

std::vector<uint64_t> FrameHashes(int steps)
{
    KQ::RandFunc::KqRandSeed(22);
    Scene scene;
    Build(scene);
    std::vector<uint64_t> hashes;
    for (int i = 0; i < steps; ++i)
    {
        scene.Step(1);
        hashes.push_back(scene.Hash());
    }
    return hashes;
}

TEST(SceneReplay, TheSameSeedGivesTheSameFramesToTheBit)
{
    const std::vector<uint64_t> first = FrameHashes(240);
    const std::vector<uint64_t> second = FrameHashes(240);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i;
    EXPECT_NE(first.front(), first.back());
}

TEST(SceneReplay, StepsTakeNoMemoryOnceSetUp)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    Build(scene);
    const int before = KQTest::GetAllocCount();
    scene.Step(100);
    EXPECT_EQ(before, KQTest::GetAllocCount());
    EXPECT_GT(scene->m_solverPathCounts.m_nMatrix, 0u);
}
} // namespace
