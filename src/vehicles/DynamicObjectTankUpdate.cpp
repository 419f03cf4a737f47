// DynamicObjectTankUpdate.cpp
//
// The tank's step inside the world's: the idle tracks found, the sub-steps, and the hand-over to the world. Line i
// reads line record i, the nearest hit of its probe line that the world found in the previous step; the odd lines
// pull with track A, the even ones with track B. Nothing allocates.
#include "kq/vehicles/DynamicObjectTank.h"
#include "vehicles/TankSubStep.h"
#include "vehicles/VehicleSubSteps.h"
#include <math.h>

namespace KQ
{
namespace
{
// An input inside the dead band is taken as none: it is cleared and its track idles for this update.
bool TakeIdleInput(float& input)
{
    if (!(fabsf(input) < DynamicObjectTank::k_fInputDeadBand))
        return false;
    input = 0.0f;
    return true;
}
} // namespace

void DynamicObjectTank::Update(float dt)
{
    if (!IsVehicleStep(dt))
        return;
    VehicleSubSteps subSteps(*this, dt, k_fSubStepLength);
    const bool idleA = TakeIdleInput(m_fInputA);
    const bool idleB = TakeIdleInput(m_fInputB);
    for (int i = 0; i < subSteps.GetCount(); ++i)
    {
        ApplySubStepForces(subSteps.GetLength(), idleA, idleB);
        subSteps.EndSubStep(ApplyLineForces(subSteps.GetLength()));
    }
    subSteps.HandOver();
    ClearLineIntersections();
}

void DynamicObjectTank::ApplySubStepForces(float h, bool idleA, bool idleB)
{
    AccumulateGravity();
    m_fTrackSpeedA += m_fInputA * h * k_fTrackAcceleration;
    m_fTrackSpeedB += m_fInputB * h * k_fTrackAcceleration;
    const Vec3& velocity = m_v3LinearVelocity;
    if (velocity.GetMagnitudeSqrd() != 0.0f)
        AccumulateLinearForce(velocity * (-k_fDrag * velocity.GetMagnitude()));
    if (idleA)
        m_fTrackSpeedA = DecayTrackSpeed(m_fTrackSpeedA, h);
    if (idleB)
        m_fTrackSpeedB = DecayTrackSpeed(m_fTrackSpeedB, h);
}

// Each line pushes the tank at its hit and the body hit, when it may be moved, the other way with the same impulse:
// no share by mass, unlike the car's wheels.
bool DynamicObjectTank::ApplyLineForces(float h)
{
    bool touching = false;
    for (int i = 0; i < m_lineIntersections.GetCount(); ++i)
    {
        const LineIntersection& record = m_lineIntersections[i];
        if (!(record.m_fIntersectionDepth > 0.0f))
            continue;
        touching = true;
        const Vec3 point = record.m_v3Position * m_frame;
        DynamicObject* pHit = GetHitBodyInWorld(record);
        TankLineContact contact;
        contact.v3Velocity = GetVelocityRelativeToHit(*this, pHit, point);
        contact.v3Normal = record.m_v3Normal;
        contact.v3Forward = m_frame.m_m33Rotation[2];
        contact.fDepth = record.m_fIntersectionDepth;
        float& trackSpeed = (i & 1) ? m_fTrackSpeedA : m_fTrackSpeedB;
        Vec3 force;
        if (!GetTankLineForce(contact, h, trackSpeed, force))
            continue;
        if (pHit)
            PushHitBody(*pHit, force * -h, point);
        AccumulateForceAndTorque(force, point);
    }
    return touching;
}
} // namespace KQ
