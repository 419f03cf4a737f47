// VehicleSubSteps.h
//
// The frame in which a vehicle's Update steps itself inside the world's step: the count and length of its sub-steps,
// the end of each sub-step (forces into velocities, the body moved over the sub-step with its line records carried
// along), and the hand-over to the world, which gets back the start frame and the velocities the sub-steps left.
// Also the questions every vehicle asks of the body a probe line hit.
#pragma once
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
// Whether dt is a step a vehicle takes: positive and finite. Any other leaves the vehicle as it is.
bool IsVehicleStep(float dt);

class VehicleSubSteps
{
public:
    // N = (int)(dt / subStepLength), at least 1 and at most 3000, and h = dt / N; the body's current frame is kept
    // as the start frame. dt must pass IsVehicleStep.
    VehicleSubSteps(DynamicObject& body, float dt, float subStepLength);

    int GetCount() const { return m_nCount; }
    float GetLength() const { return m_fLength; }

    // Ends one sub-step: the accumulated force and torque into the velocities over h and cleared, the next frame
    // predicted over h, the line records carried to it when touching, and the next frame made current.
    void EndSubStep(bool touching);
    // The start frame becomes current again, with its centre of mass and world inertia, and the world is handed the
    // velocities of the last sub-step: the next frame is predicted from them over the whole step.
    void HandOver();

private:
    DynamicObject& m_body;
    MFrame m_startFrame;
    float m_fDt;
    float m_fLength;
    int m_nCount;
};

// Every record with a hit (depth > 0) follows the body from m_frame to m_nextFrame: the hit point keeps to the plane
// through it across the normal, its position is taken into the next frame's space, and the depth grows by the
// distance the body moved towards the surface along the normal (a distance added to a fraction, as the suspension
// reads it).
void CarryLineRecordsToNextFrame(DynamicObject& body);

// The body a record names when it is in a world; null otherwise.
DynamicObject* GetHitBodyInWorld(const DynamicObject::LineIntersection& record);
// Neither movement-disabled nor of infinite mass: impulses may move it.
bool IsPushable(const DynamicObject& body);
// A pushable body is woken (SetToMoving(0): a full moving list leaves it resting) and given the impulse at the world
// point; any other is left alone.
void PushHitBody(DynamicObject& hit, const Vec3& impulse, const Vec3& point);
// The body's velocity at the world point, less that of the hit body when there is one in the world.
Vec3 GetVelocityRelativeToHit(const DynamicObject& body, const DynamicObject* pHit, const Vec3& point);
} // namespace KQ
