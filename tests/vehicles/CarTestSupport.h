// CarTestSupport.h
//
// The car of the vehicle tests: a 1500 kg body box with four default wheels at (±0.8, ·, ±1.3), each probe line
// running one unit down from y = 0; the front wheels (+z) steer, the rear wheels drive and hold the hand brake. Also
// a scope holding a template and a car, given back at its end whatever a test asserts.
#pragma once
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "support/Held.h"

namespace KQTest
{
constexpr float k_fWheelX = 0.8f;
constexpr float k_fWheelZ = 1.3f;
constexpr float k_fLineTop = 0.0f;
constexpr float k_fLineBottom = -1.0f;
constexpr float k_fWheelbase = 2.0f * k_fWheelZ;
constexpr int k_nCarWheels = 4;

// Wheel i: bit 0 picks the side (+x, -x), bit 1 the axle (front +z, rear -z).
inline KQ::CarTemplate::Wheel CarWheel(int i)
{
    KQ::CarTemplate::Wheel wheel;
    const float x = (i & 1) ? -k_fWheelX : k_fWheelX;
    const float z = (i & 2) ? -k_fWheelZ : k_fWheelZ;
    wheel.m_v3SuspensionTop = KQ::Vec3(x, k_fLineTop, z);
    wheel.m_v3SuspensionBottom = KQ::Vec3(x, k_fLineBottom, z);
    wheel.m_nWheelFlags = (i & 2) ? KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING | KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE
                                  : KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING;
    return wheel;
}

// The body part: a box from y = 0 to 0.5, clear of the ground while the wheels carry the car.
inline void AddCarBody(KQ::CarTemplate& carTemplate)
{
    KQ::CollisionObjectConvex* pBox = KQ::CollisionObjectConvex::CreateNew();
    if (!pBox)
        return;
    pBox->InitialiseAsABox(KQ::AABB(KQ::Vec3(0.0f, 0.25f, 0.0f), KQ::Vec3(0.9f, 0.25f, 2.2f)));
    carTemplate.AddCollisionObject(pBox);
    pBox->Release();
}

// A description begun afresh: the body box, the first numWheels wheels, and the suspension lines.
inline void DescribeCar(KQ::CarTemplate& carTemplate, int numWheels = k_nCarWheels)
{
    carTemplate.BeginInitialise();
    AddCarBody(carTemplate);
    for (int i = 0; i < numWheels; ++i)
        carTemplate.AddWheel(CarWheel(i));
    carTemplate.EndInitialise();
}

// A template and a car built from it, in no world.
struct CarKit
{
    CarKit() : m_template(KQ::CarTemplate::CreateNew()), m_car(KQ::DynamicObjectCar::CreateNew())
    {
        if (m_template && m_car)
        {
            DescribeCar(*m_template);
            m_car->Initialise(m_template.Get());
        }
    }
    bool IsBuilt() const { return m_car && m_car->m_pCollisionObject; }

    Held<KQ::CarTemplate> m_template;
    Held<KQ::DynamicObjectCar> m_car;
};
} // namespace KQTest
