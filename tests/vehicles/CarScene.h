// CarScene.h
//
// The test car on flat or sloping ground through the origin, on one of two grounds:
// - GROUND_MESH: a polygon mesh in a real world, stepped by the world;
// - GROUND_PLANE: the plane alone, with the step the world takes for a moving body in no collision group played
//   here: the car's Update, its line records cleared, its probe lines tested at the start frame (a line whose top
//   is above the plane and whose bottom is below it hits it; the record names no body), one prediction in each
//   collision pass, then the next frame made current. It shows the car's own arithmetic with nothing of the world's
//   step in between.
// The world's rest detection is kept away from the car (rest multiplier 0), so that a still car goes on being
// stepped and probed; and a car that has run far is carried back along the ground, velocities and records kept, so
// that a small ground serves a long drive.
#pragma once
#include "vehicles/CarTestSupport.h"
#include "dynamics/SceneSupport.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include <cmath>

namespace KQTest
{
enum CarGround
{
    GROUND_PLANE,
    GROUND_MESH
};

class CarScene
{
public:
    static constexpr float k_fGroundSize = 120.0f;     // side of the mesh square
    static constexpr float k_fRange = 30.0f;           // farther from the origin along the ground, carried back

    // The car rests with the tops of its lines 0.9 above the ground, facing down the slope (up is the normal). The
    // template is the test car's, then changed by prepare when one is given, before the car is built.
    explicit CarScene(CarGround ground = GROUND_PLANE, const KQ::Vec3& groundNormal = KQ::Vec3(0, 1, 0),
                      void (*prepare)(KQ::CarTemplate&) = nullptr)
        : m_ground(ground), m_v3Normal(groundNormal), m_template(KQ::CarTemplate::CreateNew()),
          m_car(KQ::DynamicObjectCar::CreateNew())
    {
        if (!m_scene.Get() || !m_template || !m_car)
            return;
        if (ground == GROUND_MESH)
            m_pGround = m_scene.AddMesh(Scene::GroundMesh(k_fGroundSize, 24), KQ::MFrame(GroundRotation(), KQ::Vec3()));
        DescribeCar(*m_template);
        if (prepare)
            prepare(*m_template);
        m_car->Initialise(m_template.Get());
        m_car->m_fRestTimeMultiplier = 0.0f;
        PlaceOnGround(0.9f);
        m_scene->AddDynamicObject(m_car.Get(), true);
    }

    bool IsReady() const { return m_car && m_car->m_bInWorld && m_car->m_pMovingListNode; }
    CarGround Ground() const { return m_ground; }
    KQ::DynamicObjectCar& Car() const { return *m_car; }
    KQ::CarTemplate& Template() const { return *m_template; }
    KQ::Physics& World() const { return *m_scene; }
    Scene& Bodies() { return m_scene; }
    KQ::DynamicObject* GroundBody() const { return m_pGround; }

    // x across, the ground normal up, forward along x × up: down the slope.
    KQ::Mat33 GroundRotation() const
    {
        const KQ::Vec3 across(1, 0, 0);
        return KQ::Mat33(across, m_v3Normal, KQ::Cross(across, m_v3Normal));
    }

    // The car's origin at the height above the ground's origin, turned as the ground.
    void PlaceOnGround(float height) { m_car->SetFrame(KQ::MFrame(GroundRotation(), m_v3Normal * height)); }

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
        KeepInRange();
        if (m_ground == GROUND_MESH)
            m_scene->Update(dt);
        else
            PlayStep(dt);
        m_fTime += dt;
        m_fTravelled += dt * m_car->m_v3LinearVelocity.GetMagnitude();
    }
    void Run(float seconds, float dt)
    {
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i)
            Step(dt);
    }

    // Speed along the car's forward axis.
    float ForwardSpeed() const { return KQ::Dot(m_car->m_v3LinearVelocity, m_car->m_frame.m_m33Rotation[2]); }
    // The car's origin, with the distances it was carried back added again.
    KQ::Vec3 Position() const { return m_car->m_frame.m_v3Translation + m_v3CarriedBack; }
    float Time() const { return m_fTime; }
    // Path length, from the speed at the end of each step.
    float Travelled() const { return m_fTravelled; }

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

    // Every line of every line-list part of the car's shape against the plane, recorded as the world records a hit;
    // the body hit may be given.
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
    void PlayStep(float dt)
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
    }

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

    // Back along the ground, never across it: the records, in car space, still meet the ground where they did.
    void KeepInRange()
    {
        const KQ::Vec3 position = m_car->m_frame.m_v3Translation;
        const KQ::Vec3 along = position - m_v3Normal * KQ::Dot(position, m_v3Normal);
        if (along.GetMagnitude() <= k_fRange)
            return;
        m_car->SetPosition(position - along);
        m_v3CarriedBack += along;
    }

    CarGround m_ground;
    KQ::Vec3 m_v3Normal;
    Scene m_scene;
    Held<KQ::CarTemplate> m_template;
    Held<KQ::DynamicObjectCar> m_car;
    KQ::DynamicObject* m_pGround = nullptr;
    KQ::Vec3 m_v3CarriedBack;
    float m_fTime = 0.0f;
    float m_fTravelled = 0.0f;
};
} // namespace KQTest
