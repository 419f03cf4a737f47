// FuzzWorld.cpp
//
// One short world scene from arbitrary input: a mesh ground and a few bodies of every simple shape whose sizes,
// starting frames and velocities come from the input through the flat calls a host would use, stepped for a few
// dozen steps with ordinary and bad time steps, in each spatial index. After every step each body in the moving
// list must have a finite frame and finite velocities; destroying the world must give back every reference it took
// on the bodies, and with them released the memory manager's outstanding count must be back where it started.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzGeometry.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/kqflat.h"
#include <vector>

namespace
{
using KQ::Vec3;
using KQFuzz::Wide;

constexpr int k_nMaxBodies = 8;

// A size: mostly between 0.1 and 2.1, now and then an edge value.
float ReadSize(KQFuzz::Input& input)
{
    return input.Choice(8) == 0 ? input.Float() : 0.1f + fabsf(input.OrdinaryFloat(2.0f));
}

float ReadCoordinate(KQFuzz::Input& input, float scale)
{
    return input.Choice(8) == 0 ? input.Float() : input.OrdinaryFloat(scale);
}

bool IsFiniteFrame(const KQ::MFrame& frame)
{
    for (int row = 0; row < 3; ++row)
    {
        if (!KQFuzz::IsFinite(frame.m_m33Rotation[row]))
            return false;
    }
    return KQFuzz::IsFinite(frame.m_v3Translation);
}

KQ::Physics* SetUpWorld(KQFuzz::Input& input)
{
    KQ::Physics::CreateInstance();
    KQ::Physics* pWorld = KQ::Physics::s_pPhysics;
    if (!pWorld)
        return nullptr;
    pWorld->SetWorldDimensions(KQ::AABB(Vec3(), Vec3(100, 100, 100)));
    pWorld->SetSpacialDivisionType(static_cast<KQ::Physics::SpacialDivisionType>(input.Choice(5)));
    pWorld->SetSpacialDivisionMaxMemory(262144);
    pWorld->SetMaxNumMovingObjects(32);
    pWorld->SetMaxNumCollisions(512);
    pWorld->SetMaxNumObjectPairs(512);
    pWorld->SetSlowSolverMaxNumCollisions(64);
    pWorld->SetSlowSolverMaxNumObjects(33);
    pWorld->SetupSimulation();
    return pWorld;
}

// The ground: a square of side 40 at y = 0 facing up, two triangles clockwise from above, as a resting body.
KQ::DynamicObject* AddGround(KQ::Physics& world)
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    if (!pMesh)
        return nullptr;
    pMesh->Initialise(4, 2, 6);
    const Vec3 corners[4] = { Vec3(-20, 0, -20), Vec3(20, 0, -20), Vec3(20, 0, 20), Vec3(-20, 0, 20) };
    for (const Vec3& corner : corners)
        pMesh->AddVertex(corner);
    const int first[3] = { 0, 1, 2 };
    const int second[3] = { 0, 2, 3 };
    pMesh->AddPolygon(3, first, 0);
    pMesh->AddPolygon(3, second, 0);
    pMesh->FinishedAddingGeometry();
    KQ::DynamicObject* pGround = KQ::DynamicObject::CreateNew();
    if (pGround)
    {
        pGround->Initialise(pMesh);
        world.AddDynamicObject(pGround, false);
    }
    pMesh->Release();
    return pGround;
}

// A body of a shape chosen by the input, placed, turned and set moving as the input says.
KQDynamicObject* AddBody(KQ::Physics& world, KQFuzz::Input& input)
{
    KQDynamicObject* pBody = DynamicObjectCreateNew();
    if (!pBody)
        return nullptr;
    float a[6];
    for (float& value : a)
        value = ReadSize(input);
    switch (input.Choice(5))
    {
    case 0: DynamicObjectInitialiseAsASphere(pBody, 0.0f, 0.0f, 0.0f, a[0]); break;
    case 1: DynamicObjectInitialiseAsABox(pBody, 0.0f, 0.0f, 0.0f, a[0], a[1], a[2]); break;
    case 2: DynamicObjectInitialiseAsACapsule(pBody, 0.0f, 0.0f, 0.0f, a[1], a[2], a[3], a[0]); break;
    case 3: DynamicObjectInitialiseAsACylinder(pBody, 0.0f, 0.0f, 0.0f, a[1], a[2], a[3], a[0]); break;
    default:
        DynamicObjectInitialiseAsAnOrientedBox(pBody, 0.0f, 0.0f, 0.0f, a[0], a[1], a[2], 0.0f, 0.0f, 0.0f, a[3], a[4],
                                               a[5]);
        break;
    }
    float pose[12];
    for (int i = 0; i < 12; ++i)
        pose[i] = ReadCoordinate(input, i < 3 ? 8.0f : (i < 6 ? 3.2f : 20.0f));
    DynamicObjectSetPosition(pBody, pose[0], pose[1] + 8.0f, pose[2]);
    DynamicObjectSetRotation(pBody, pose[3], pose[4], pose[5]);
    const bool first = input.Bool();
    if (first)
        world.AddDynamicObject(pBody, true);
    DynamicObjectSetLinearVelocity(pBody, pose[6], pose[7], pose[8]);
    DynamicObjectSetAngularVelocity(pBody, pose[9], pose[10], pose[11]);
    if (!first)
        world.AddDynamicObject(pBody, true);
    return pBody;
}

void CheckMovingBodies(const KQ::Physics& world, int step)
{
    int index = 0;
    for (const KQ::Physics::MovingListNode* pNode = world.m_movingList.m_pHead; pNode; pNode = pNode->m_pNext, ++index)
    {
        const KQ::DynamicObject& body = *pNode->m_data;
        const Vec3& t = body.m_frame.m_v3Translation;
        KQFUZZ_CHECK(IsFiniteFrame(body.m_frame),
                     "moving body %d's frame, at (%g, %g, %g), is not finite after step %d", index, Wide(t.x),
                     Wide(t.y), Wide(t.z), step);
        const Vec3& v = body.m_v3LinearVelocity;
        const Vec3& w = body.m_v3AngularVelocity;
        KQFUZZ_CHECK(KQFuzz::IsFinite(v) && KQFuzz::IsFinite(w),
                     "moving body %d's velocities (%g, %g, %g) and (%g, %g, %g) are not finite after step %d", index,
                     Wide(v.x), Wide(v.y), Wide(v.z), Wide(w.x), Wide(w.y), Wide(w.z), step);
    }
}

void Run(KQFuzz::Input& input)
{
    // A refused block counts as outstanding until the session squares it.
    const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed() - KQTest::GetFailedAllocCount();
    KQ::Physics* pWorld = SetUpWorld(input);
    if (!pWorld)
        return;
    std::vector<KQ::DynamicObject*> bodies;
    if (input.Choice(4) != 0)
        bodies.push_back(AddGround(*pWorld));
    for (int count = 1 + input.Choice(k_nMaxBodies); count > 0; --count)
        bodies.push_back(AddBody(*pWorld, input));
    const int steps = 1 + input.Choice(40);
    for (int step = 0; step < steps; ++step)
    {
        const float dt = input.Choice(16) == 0 ? input.Float() : 1.0f / 60.0f;
        pWorld->Update(dt);
        CheckMovingBodies(*pWorld, step);
    }
    KQ::Physics::DestroyInstance();
    KQFUZZ_CHECK(!KQ::Physics::s_pPhysics, "the world outlived DestroyInstance");
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        if (!bodies[i])
            continue;
        KQFUZZ_CHECK(bodies[i]->m_nRefCount == 1, "body %d holds %d references once the world is gone",
                     static_cast<int>(i), bodies[i]->m_nRefCount);
        bodies[i]->Release();
    }
    const int left = KQ::MemoryMgr::GetNumAllocationsUnFreed() - KQTest::GetFailedAllocCount();
    KQFUZZ_CHECK(left == outstanding, "%d blocks outstanding after the world and its bodies went, %d before",
                 left, outstanding);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    KQFuzz::Input input(pData, size);
    KQFuzz::Session session(input);
    Run(input);
    return 0;
}
