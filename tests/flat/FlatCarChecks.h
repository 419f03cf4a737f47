// FlatCarChecks.h
//
// For the tests of the flat car and its wheels: a template built through the flat calls only (a 1500 kg box body
// and four wheels described in gCarTemplateWheel, the front pair at +z steering, the rear pair driving and holding
// the hand brake), a fixture holding a car built from it with the template released right after, and the bytes of
// a car's wheel records, for showing that a call changed one field or none.
#pragma once
#include "flat/FlatWheelChecks.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include <string.h>
#include <vector>

namespace FlatTest
{
constexpr float k_fCarWheelX = 0.8f;
constexpr float k_fCarWheelZ = 1.3f;
constexpr int k_nFlatCarWheels = 4;

// Wheel i: bit 0 picks the side (+x, -x), bit 1 the axle (front +z, rear -z). Lines run from y = 0 to y = -1.
inline void DescribeFlatWheel(int i)
{
    const float x = (i & 1) ? -k_fCarWheelX : k_fCarWheelX;
    const float z = (i & 2) ? -k_fCarWheelZ : k_fCarWheelZ;
    CarTemplateWheelSetSuspensionTop(x, 0.0f, z);
    CarTemplateWheelSetSuspensionBottom(x, -1.0f, z);
    CarTemplateWheelSetSteeringFlag((i & 2) == 0);
    CarTemplateWheelSetDrivingFlag((i & 2) != 0);
    CarTemplateWheelSetHandBrakeFlag((i & 2) != 0);
}

// A template begun, given its body and the first numWheels wheels, and ended; null when a block is refused. The
// wheel register is left as the last wheel set it.
inline KQ::CarTemplate* NewFlatTemplate(int numWheels = k_nFlatCarWheels)
{
    KQ::CarTemplate* t = CarTemplateCreateNew();
    KQ::CollisionObjectConvex* box = CollisionObjectConvexCreateNew();
    if (t == nullptr || box == nullptr)
    {
        CarTemplateRelease(&t);
        CollisionObjectConvexRelease(&box);
        return nullptr;
    }
    CarTemplateBeginInitialise(t);
    CollisionObjectConvexInitialiseAsABox(box, 0.0f, 0.25f, 0.0f, 1.8f, 0.5f, 4.4f);
    CarTemplateAddCollisionObjectConvex(t, box);
    CollisionObjectConvexRelease(&box);
    CarTemplateSetMass(t, 1500.0f);
    CarTemplateWheelClear();
    for (int i = 0; i < numWheels; ++i)
    {
        DescribeFlatWheel(i);
        CarTemplateAddWheel(t);
    }
    CarTemplateEndInitialise(t);
    return t;
}

// A car built from a new flat template, which is released at once; null when it could not be built.
inline KQ::DynamicObjectCar* NewFlatCar(int numWheels = k_nFlatCarWheels)
{
    KQ::CarTemplate* t = NewFlatTemplate(numWheels);
    KQ::DynamicObjectCar* car = t != nullptr ? DynamicObjectCarCreateNew() : nullptr;
    DynamicObjectCarInitialise(car, t);
    CarTemplateRelease(&t);
    if (car != nullptr && car->m_pCollisionObject == nullptr)
        DynamicObjectCarRelease(&car);
    return car;
}

// The car's wheel records, padding included, as they stand.
inline std::vector<unsigned char> WheelBytes(const KQ::DynamicObjectCar& car)
{
    const size_t size = sizeof(KQ::DynamicObjectCar::Wheel) * static_cast<size_t>(car.m_wheels.GetCount());
    std::vector<unsigned char> bytes(size);
    if (size != 0)
        memcpy(bytes.data(), car.m_wheels.GetData(), size);
    return bytes;
}

// A car built through the flat calls for each test, released at its end; the wheel register is kept around it.
class FlatCarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCar = NewFlatCar();
        ASSERT_NE(nullptr, m_pCar);
        ASSERT_EQ(k_nFlatCarWheels, m_pCar->m_wheels.GetCount());
    }
    void TearDown() override { DynamicObjectCarRelease(&m_pCar); }

    KeptWheelRegister m_keptWheel;
    KQ::DynamicObjectCar* m_pCar = nullptr;
};
} // namespace FlatTest
