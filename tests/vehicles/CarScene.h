// CarScene.h
//
// The test car on flat or sloping ground, stepped the way the world steps a moving body that is in no collision
// group: its Update, its line records cleared, its probe lines tested at the start frame, one prediction in each
// collision pass, then the next frame made current. The ground is the plane through the origin across the unit
// normal; a line whose top is above it and whose bottom is below it hits it, and the record holds no body, as for
// ground the world does not hold. Every line-list part of the car's shape is probed, as the world probes them. The
// scene's world gives the car gravity and a place in the moving list.
#pragma once
#include "vehicles/CarTestSupport.h"
#include "dynamics/TestWorld.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include <cmath>

namespace KQTest
{
class CarScene
{
public:
    // The car rests with the tops of its lines 0.9 above the ground, facing down the slope (up is the normal). The
    // template is the test car's, then changed by prepare when one is given, before the car is built.
    explicit CarScene(const KQ::Vec3& groundNormal = KQ::Vec3(0, 1, 0), void (*prepare)(KQ::CarTemplate&) = nullptr)
        : m_v3Normal(groundNormal), m_template(KQ::CarTemplate::CreateNew()), m_car(KQ::DynamicObjectCar::CreateNew())
    {
        if (!m_world.Get() || !m_template || !m_car)
            return;
        DescribeCar(*m_template);
        if (prepare)
            prepare(*m_template);
        m_car->Initialise(m_template.Get());
        PlaceOnGround(0.9f);
        m_world->AddDynamicObject(m_car.Get(), true);
    }

    bool IsReady() const { return m_car && m_car->m_bInWorld && m_car->m_pMovingListNode; }
    KQ::DynamicObjectCar& Car() const { return *m_car; }
    KQ::CarTemplate& Template() const { return *m_template; }
    KQ::Physics& World() const { return *m_world; }
    KQ::DynamicObject* AddSphere(const KQ::Vec3& position, bool moving) { return m_world.AddSphere(position, moving); }

    // The car's frame: x across, the ground normal up, forward down the slope, origin height above the ground.
    void PlaceOnGround(float height)
    {
        const KQ::Vec3 across(1, 0, 0);
        const KQ::Vec3 forward = KQ::Cross(across, m_v3Normal);
        m_car->SetFrame(KQ::MFrame(KQ::Mat33(across, m_v3Normal, forward), m_v3Normal * height));
    }

    // The car moving at speed along its forward axis with every wheel rolling with it.
    void SetRolling(float speed)
    {
        m_car->m_v3LinearVelocity = m_car->m_frame.m_m33Rotation[2] * speed;
        m_car->m_v3AngularVelocity = KQ::Vec3();
        for (int i = 0; i < m_car->m_wheels.GetCount(); ++i)
            m_car->m_wheels[i].m_fPitchVelocity = speed / m_car->m_wheels[i].m_fRadius;
    }

    void Step(float dt)
    {
        KQ::DynamicObjectCar& car = *m_car;
        if (!car.m_pMovingListNode)
            return;
        car.Update(dt);
        car.UpdatePreviousVelocities();
        car.ClearCollisions();
        ProbeGround();
        car.ApplyVelocityToNextFrame(dt);
        car.ApplyVelocityToNextFrame(dt);
        car.ApplyNextFrame();
        m_fTime += dt;
    }
    void Run(float seconds, float dt)
    {
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i)
            Step(dt);
    }

    // Speed along the car's forward axis.
    float ForwardSpeed() const { return KQ::Dot(m_car->m_v3LinearVelocity, m_car->m_frame.m_m33Rotation[2]); }
    KQ::Vec3 Position() const { return m_car->m_frame.m_v3Translation; }
    float Time() const { return m_fTime; }

    // The suspension force the records of the last probe would give at rest: Σ (1 - d) × spring.
    float SpringForce() const
    {
        float sum = 0.0f;
        for (int i = 0; i < m_car->m_lineIntersections.GetCount(); ++i)
        {
            const float depth = m_car->m_lineIntersections[i].m_fIntersectionDepth;
            if (depth > 0.0f)
                sum += (1.0f - depth) * m_car->m_wheels[i].m_fSuspensionSpringConstant;
        }
        return sum;
    }

    // Line i's hit on the ground, as the world would record it; the body hit may be given.
    void ProbeGround(KQ::DynamicObject* pHitBody = nullptr, unsigned attribute = 0)
    {
        KQ::DynamicObjectCar& car = *m_car;
        KQ::CollisionObjectCombo* pShape = static_cast<KQ::CollisionObjectCombo*>(car.m_pCollisionObject);
        for (int part = 0; part < pShape->GetNumCollisionObjects(); ++part)
        {
            KQ::CollisionObjectSimple* pPart = pShape->GetCollisionObject(part);
            if (pPart->nCollisionObjectType != KQ::COLLISION_OBJECT_TYPE_LINE_LIST)
                continue;
            const auto& lines = static_cast<KQ::CollisionObjectLineList*>(pPart)->aLines;
            for (int i = 0; i < lines.GetCount(); ++i)
                ProbeLine(i, lines[i].v3Start, lines[i].v3End, pHitBody, attribute);
        }
    }

private:
    void ProbeLine(int i, const KQ::Vec3& start, const KQ::Vec3& end, KQ::DynamicObject* pHitBody, unsigned attribute)
    {
        KQ::DynamicObjectCar& car = *m_car;
        const KQ::Vec3 top = start * car.m_frame;
        const KQ::Vec3 bottom = end * car.m_frame;
        const float topHeight = KQ::Dot(top, m_v3Normal);
        const float bottomHeight = KQ::Dot(bottom, m_v3Normal);
        if (!(topHeight >= 0.0f && bottomHeight <= 0.0f && topHeight > bottomHeight))
            return;
        const float fraction = topHeight / (topHeight - bottomHeight);
        const KQ::Vec3 hit = top + (bottom - top) * fraction;
        car.AddLineCollision(i, pHitBody, nullptr, attribute, fraction, hit / car.m_frame, m_v3Normal);
    }

    KQ::Vec3 m_v3Normal;
    TestWorld m_world;
    Held<KQ::CarTemplate> m_template;
    Held<KQ::DynamicObjectCar> m_car;
    float m_fTime = 0.0f;
};
} // namespace KQTest
