// TankScene.h
//
// The tank on a flat mesh ground in a real world, stepped by the world: its origin placed at a height above the
// ground, facing +z, added moving. The ground is 200 units across, room for every drive the tests take.
#pragma once
#include "dynamics/SceneSupport.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "support/Held.h"
#include <cmath>

namespace KQTest
{
class TankScene
{
public:
    static constexpr float k_fGroundSize = 200.0f;
    static constexpr float k_fMass = 114.4f;           // the tank's own: its box 2.6 × 1 × 4.4 at density 10
    static constexpr float k_fGravity = 9.81f;

    // Where the weight holds the tank: each of the six middle lines pushes with (1 - d)·9000 = m·g / 6 at depth d
    // along its 0.5 from y = -0.4 down.
    static float RestHeight(float mass)
    {
        const float depth = 1.0f - mass * k_fGravity / (6.0f * KQ::DynamicObjectTank::k_fSuspensionStiffness);
        return 0.4f + 0.5f * depth;
    }

    // The tank of the mass (its inertia scaled with it), its origin at the height above the ground.
    explicit TankScene(float mass = k_fMass, float height = -1.0f) : m_tank(KQ::DynamicObjectTank::CreateNew())
    {
        if (!m_scene.Get() || !m_tank)
            return;
        m_pGround = m_scene.AddMesh(Scene::GroundMesh(k_fGroundSize, 20));
        m_tank->Initialise();
        if (mass != m_tank->m_fMass)
            m_tank->SetMass(mass);
        m_tank->SetPosition(KQ::Vec3(0.0f, height < 0.0f ? RestHeight(mass) : height, 0.0f));
        m_scene->AddDynamicObject(m_tank.Get(), true);
    }

    bool IsReady() const { return m_tank && m_tank->m_bInWorld && m_tank->m_pMovingListNode; }
    KQ::DynamicObjectTank& Tank() const { return *m_tank; }
    KQ::Physics& World() const { return *m_scene; }
    Scene& Bodies() { return m_scene; }
    KQ::DynamicObject* Ground() const { return m_pGround; }

    void Step(float dt)
    {
        m_scene->Update(dt);
        m_fTime += dt;
    }
    void Run(float seconds, float dt)
    {
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i)
            Step(dt);
    }
    float Time() const { return m_fTime; }

    KQ::Vec3 CentreOfMass() const { return m_tank->m_v3CenterOfMass; }
    // Speed along the tank's forward axis.
    float ForwardSpeed() const { return KQ::Dot(m_tank->m_v3LinearVelocity, m_tank->m_frame.m_m33Rotation[2]); }
    // The angle of the forward axis from +z towards +x, about +y.
    float Heading() const
    {
        const KQ::Vec3& forward = m_tank->m_frame.m_m33Rotation[2];
        return std::atan2(forward.x, forward.z);
    }

    // The spring force the records of the last probe give at rest: Σ (1 - d)·9000 over the lines that hit.
    float SpringForce() const
    {
        float sum = 0.0f;
        for (int i = 0; i < m_tank->m_lineIntersections.GetCount(); ++i)
        {
            const float depth = m_tank->m_lineIntersections[i].m_fIntersectionDepth;
            if (depth > 0.0f)
                sum += (1.0f - depth) * KQ::DynamicObjectTank::k_fSuspensionStiffness;
        }
        return sum;
    }

private:
    Scene m_scene;
    Held<KQ::DynamicObjectTank> m_tank;
    KQ::DynamicObject* m_pGround = nullptr;
    float m_fTime = 0.0f;
};
} // namespace KQTest
