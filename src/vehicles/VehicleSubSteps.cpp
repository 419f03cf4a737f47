// VehicleSubSteps.cpp
#include "vehicles/VehicleSubSteps.h"
#include <cmath>

namespace KQ
{
namespace
{
// Ten seconds of sub-steps of 1/300 s. A longer step is taken in this many longer sub-steps, so that the time an
// update takes stays bounded: a step of a million seconds would otherwise run 3e8 sub-steps, one of 1e30 two
// billion, and the host's call would not come back.
constexpr int k_nMaxCount = 3000;
} // namespace

bool IsVehicleStep(float dt)
{
    return dt > 0.0f && std::isfinite(dt);
}

VehicleSubSteps::VehicleSubSteps(DynamicObject& body, float dt, float subStepLength)
    : m_body(body), m_startFrame(body.m_frame), m_fDt(dt), m_fLength(dt), m_nCount(1)
{
    // The quotient in float: 1/60 gives 5, 0.01 gives 2, and 0.02 gives 5, the quotient rounding to just below 6.
    const float count = dt / subStepLength;
    if (count >= 2.0f)
    {
        m_nCount = count < static_cast<float>(k_nMaxCount) ? static_cast<int>(count) : k_nMaxCount;
        m_fLength = dt / static_cast<float>(m_nCount);
    }
}

void VehicleSubSteps::EndSubStep(bool touching)
{
    m_body.ApplyForceAndTorqueToVelocities(m_fLength);
    m_body.ClearForceAndTorque();
    m_body.ApplyVelocityToNextFrame(m_fLength);
    if (touching)
        CarryLineRecordsToNextFrame(m_body);
    m_body.ApplyNextFrame();
}

// The velocities are the last sub-step's, not the average that would carry the start frame to the sub-stepped end
// frame: with an average the body would keep only (N + 1) / (2N) of each step's change of velocity, since the world
// predicts again from the velocities in both of its passes, and a falling car would fall at 0.6 g at 1/60 s.
void VehicleSubSteps::HandOver()
{
    m_body.m_frame = m_startFrame;
    m_body.m_v3CenterOfMass = m_body.m_v3CenterOffset * m_startFrame;
    m_body.UpdateWorldSpaceInertialTensor();
    m_body.ApplyVelocityToNextFrame(m_fDt);
}

void CarryLineRecordsToNextFrame(DynamicObject& body)
{
    Array<DynamicObject::LineIntersection, false>& records = body.m_lineIntersections;
    for (int i = 0; i < records.GetCount(); ++i)
    {
        DynamicObject::LineIntersection& record = records[i];
        if (!(record.m_fIntersectionDepth > 0.0f))
            continue;
        const Vec3& normal = record.m_v3Normal;
        const Vec3 here = record.m_v3Position * body.m_frame;
        const Vec3 there = record.m_v3Position * body.m_nextFrame;
        const float approach = Dot(here - there, normal);
        record.m_fIntersectionDepth += approach;
        record.m_v3Position = (there + normal * approach) / body.m_nextFrame;
    }
}

DynamicObject* GetHitBodyInWorld(const DynamicObject::LineIntersection& record)
{
    DynamicObject* pHit = record.m_pDynamicObject;
    return pHit && pHit->m_bInWorld ? pHit : nullptr;
}

bool IsPushable(const DynamicObject& body)
{
    return !(body.m_nFlags &
             (DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED | DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS));
}

void PushHitBody(DynamicObject& hit, const Vec3& impulse, const Vec3& point)
{
    if (!IsPushable(hit))
        return;
    hit.SetToMoving(0);
    hit.ApplyImpulse(impulse, point);
}

Vec3 GetVelocityRelativeToHit(const DynamicObject& body, const DynamicObject* pHit, const Vec3& point)
{
    const Vec3 velocity = body.GetVelocityAtWorldPosition(point);
    return pHit ? velocity - pHit->GetVelocityAtWorldPosition(point) : velocity;
}
} // namespace KQ
