// SceneSupport.h
//
// Whole scenes for the step's tests, built through the public calls: a test world with room for a few hundred
// bodies, static polygon meshes (a ground, a tilted plane, a walled bin), boxes and spheres, and stepping with a
// hash of every body's frame. Bodies made here are held by the scene as well and given back before the world. A
// scene test may run on both solver paths through the SolverPathScene fixture.
#pragma once
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/TestWorld.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace KQTest
{
// Room for a few hundred bodies and a solver for the groups of the default world.
inline WorldLimits SceneLimits()
{
    WorldLimits limits;
    limits.nMaxNumMovingObjects = 256;
    limits.nMaxNumCollisions = 4096;
    limits.nMaxNumObjectPairs = 4096;
    limits.nSlowSolverMaxNumCollisions = 128;
    limits.nSlowSolverMaxNumObjects = 129;
    return limits;
}

class Scene : public TestWorld
{
public:
    explicit Scene(const WorldLimits& limits = SceneLimits())
        : TestWorld(KQ::Physics::SPACIAL_DIVISION_TYPE_OCTREE, limits, false)
    {
        if (!Get())
            return;
        Get()->SetSpacialDivisionMaxMemory(262144);
        Get()->SetupSimulation();
    }
    // The scene's bodies go before the world, which still holds them.
    ~Scene()
    {
        for (KQ::DynamicObject* pBody : m_bodies)
            pBody->Release();
    }

    // A static body on a mesh, placed at the frame and added at rest.
    KQ::DynamicObject* AddMesh(KQ::CollisionObjectAABBMesh* pMesh,
                               const KQ::MFrame& frame = KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()))
    {
        KQ::DynamicObject* pBody = Keep(KQ::DynamicObject::CreateNew());
        pMesh->FinishedAddingGeometry();
        pBody->Initialise(pMesh);
        pMesh->Release();
        pBody->SetFrame(frame);
        Get()->AddDynamicObject(pBody, false);
        return pBody;
    }

    // A square of n × n quads of side `size` centred on the origin in the x-z plane, facing +y.
    static KQ::CollisionObjectAABBMesh* GroundMesh(float size, int n)
    {
        KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        pMesh->Initialise((n + 1) * (n + 1), n * n, 4 * n * n);
        const float step = size / static_cast<float>(n);
        for (int z = 0; z <= n; ++z)
        {
            for (int x = 0; x <= n; ++x)
                pMesh->AddVertex(KQ::Vec3(step * static_cast<float>(x) - 0.5f * size, 0.0f,
                                          step * static_cast<float>(z) - 0.5f * size));
        }
        for (int z = 0; z < n; ++z)
        {
            for (int x = 0; x < n; ++x)
            {
                const int corner = z * (n + 1) + x;
                const int quad[4] = { corner, corner + 1, corner + n + 2, corner + n + 1 };  // clockwise from above
                pMesh->AddPolygon(4, quad, 0);
            }
        }
        return pMesh;
    }

    // The ground with four inward-facing walls of the height around a square of side `size`.
    static KQ::CollisionObjectAABBMesh* BinMesh(float size, float height)
    {
        KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        const float h = 0.5f * size;
        const KQ::Vec3 corners[8] = { { -h, 0, -h }, { h, 0, -h }, { h, 0, h }, { -h, 0, h },
                                      { -h, height, -h }, { h, height, -h }, { h, height, h }, { -h, height, h } };
        pMesh->Initialise(8, 5, 20);
        for (const KQ::Vec3& corner : corners)
            pMesh->AddVertex(corner);
        // Clockwise seen from inside the bin.
        const int faces[5][4] = { { 0, 1, 2, 3 }, { 0, 4, 5, 1 }, { 1, 5, 6, 2 }, { 2, 6, 7, 3 }, { 3, 7, 4, 0 } };
        for (const auto& face : faces)
            pMesh->AddPolygon(4, face, 0);
        return pMesh;
    }

    KQ::DynamicObject* AddBox(const KQ::Vec3& centre, const KQ::Vec3& halfExtent, bool moving = true)
    {
        KQ::DynamicObject* pBody = Keep(KQ::DynamicObject::CreateNew());
        pBody->InitialiseAsABox(KQ::AABB(KQ::Vec3(), halfExtent));
        pBody->SetPosition(centre);
        Get()->AddDynamicObject(pBody, moving);
        return pBody;
    }

    KQ::DynamicObject* AddSphere(const KQ::Vec3& centre, float radius, bool moving = true)
    {
        KQ::DynamicObject* pBody = Keep(KQ::DynamicObject::CreateNew());
        pBody->InitialiseAsASphere(KQ::Vec3(), radius);
        pBody->SetPosition(centre);
        Get()->AddDynamicObject(pBody, moving);
        return pBody;
    }

    void Step(int steps, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < steps; ++i)
            Get()->Update(dt);
    }

    // FNV-1a over the bits of the frame and velocities of every body in the world, in body-list order.
    uint64_t Hash() const
    {
        uint64_t hash = 14695981039346656037ull;
        auto mix = [&](const void* pData, size_t size) {
            const unsigned char* pBytes = static_cast<const unsigned char*>(pData);
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ pBytes[i]) * 1099511628211ull;
        };
        for (const KQ::Physics::DynamicObjectNode* pNode = Get()->m_dynamicObjectList.m_pHead; pNode;
             pNode = pNode->m_pNext)
        {
            const KQ::DynamicObject* pBody = pNode->m_pObject;
            for (int row = 0; row < 3; ++row)
                mix(&pBody->m_frame.m_m33Rotation[row], 3 * sizeof(float));
            mix(&pBody->m_frame.m_v3Translation, 3 * sizeof(float));
            mix(&pBody->m_v3LinearVelocity, 3 * sizeof(float));
            mix(&pBody->m_v3AngularVelocity, 3 * sizeof(float));
        }
        return hash;
    }

    const std::vector<KQ::DynamicObject*>& Bodies() const { return m_bodies; }

private:
    KQ::DynamicObject* Keep(KQ::DynamicObject* pBody)
    {
        m_bodies.push_back(pBody);
        return pBody;
    }

    std::vector<KQ::DynamicObject*> m_bodies;
};

// A scene test run once on the default solver path and once with every body forcing the iterative one (the
// parameter true): instantiate it over ::testing::Bool() named by SolverPathName.
class SolverPathScene : public ::testing::TestWithParam<bool>
{
protected:
    // The body as the scene's path asks: forcing the iterative path, or not.
    KQ::DynamicObject* OnPath(KQ::DynamicObject* pBody) const
    {
        if (GetParam())
            pBody->m_nFlags |= KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER;
        return pBody;
    }
};

inline const char* SolverPathName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Iterative" : "Default";
}

// How deep a resting contact of the scenes' bodies may settle: the contacts allow 2 % of the smaller bounding
// radius (up to 2.1 cm for the scenes' bodies) and gravity adds up to a step's fall before they hold.
constexpr float k_fRestingContactDepth = 0.025f;

// A stack of upright bodies of the half height on the ground, the first at the bottom, standing over (x, z): each
// upright, within 2 cm of its place sideways and resting on the one below (the ground at y = 0 for the first) no
// deeper than a resting contact.
inline void ExpectStackStands(const std::vector<KQ::DynamicObject*>& bodies, float x, float z, float halfHeight)
{
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        SCOPED_TRACE(i);
        const KQ::Vec3& p = bodies[i]->m_frame.m_v3Translation;
        EXPECT_LT(std::fabs(p.x - x), 0.02f);
        EXPECT_LT(std::fabs(p.z - z), 0.02f);
        const float below = i == 0 ? 0.0f : bodies[i - 1]->m_frame.m_v3Translation.y + halfHeight;
        EXPECT_GT(p.y - halfHeight - below, -k_fRestingContactDepth);
        EXPECT_LT(p.y - halfHeight - below, 0.001f);
        EXPECT_GT(bodies[i]->m_frame.m_m33Rotation[1].y, 0.999f);      // still upright
    }
}
} // namespace KQTest
