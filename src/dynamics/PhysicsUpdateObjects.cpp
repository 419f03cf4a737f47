// PhysicsUpdateObjects.cpp
//
// The step's work on the moving list as a whole: at its start every moving body is put at rest or advanced (its
// Update predicts the next frame), and after each collision pass the bodies in no group carry their velocities
// into their next frames; after the second pass those frames become current and the bodies take the rest test of
// bodies that nothing touches.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/DynamicObject.h"
#include <math.h>
#include "dynamics/StepTimers.h"

namespace KQ
{
namespace
{
constexpr float k_fMovementFallRate = 40.0f;        // per second: the movement measure's fall in the pre-update
constexpr float k_fAccumulationRate = 3.0f;         // per second: the accumulated movement's approach
constexpr float k_fRestThresholdPerGravity = 0.010391111f;
constexpr float k_fRestTime = 0.6f;                 // seconds of stillness, times the rest multiplier

bool IsOutsideWorldBox(const DynamicObject& body, const AABB& world)
{
    const Vec3& centre = body.m_worldAABB.m_v3Centre;
    for (int i = 0; i < 3; ++i)
    {
        if (fabsf(world.m_v3Centre[i] - centre[i]) - world.m_v3HalfExtent[i] > 0.0f)
            return true;
    }
    return false;
}
} // namespace

// The next node is taken before the body is handled, since a body put at rest gives its node back. A node that
// the host's callbacks gave back meanwhile holds no body, and the walk ends there.
void Physics::PreUpdateObjects(float dt)
{
    const StepPhaseTimer timer(STEP_PHASE_INTEGRATION);
    const float fall = 1.0f - expf(-k_fMovementFallRate * dt);
    MovingListNode* pNode = m_movingList.m_pHead;
    while (pNode && pNode->m_data)
    {
        MovingListNode* pNext = pNode->m_pNext;
        DynamicObject& body = *pNode->m_data;
        if ((body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED) ||
            IsOutsideWorldBox(body, m_worldDimensions))
        {
            PutAtRestInStep(body);
            body.UpdatePreviousVelocities();
            body.ClearCollisions();
        }
        else
        {
            AdvanceMovingBody(body, dt, fall);
        }
        pNode = pNext;
    }
}

// The body's Update adds gravity and predicts the next frame; a vehicle runs its own sub-steps there.
void Physics::AdvanceMovingBody(DynamicObject& body, float dt, float movementFall)
{
    body.UpdatePropagateMovement(1.0f, movementFall);
    if (!(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED))
        body.Update(dt);
    body.m_fImpulseSum = 0.0f;
    body.UpdatePreviousVelocities();
    body.ClearCollisions();
}

void Physics::PostUpdateUnGroupedObjects(float dt, bool final)
{
    const StepPhaseTimer timer(STEP_PHASE_INTEGRATION);
    const float approach = 1.0f - expf(-k_fAccumulationRate * dt);
    for (MovingListNode* pNode = m_movingList.m_pHead; pNode && pNode->m_data; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_data;
        if (body.m_pCollisionGroup)
            continue;
        body.ApplyVelocityToNextFrame(dt);
        if (!final)
            continue;
        body.ApplyNextFrame();
        body.UpdateAccumulatedMovement(dt, approach);
        TestUnGroupedRest(body, dt);
    }
}

// A body that nothing touches is still when it moves slowly now, or has moved little on average; the thresholds
// scale with gravity and with the square of the rest multiplier m, and m·dt of stillness accrues per step. All
// comparisons are strict.
void Physics::TestUnGroupedRest(DynamicObject& body, float dt)
{
    const float m = body.m_fRestTimeMultiplier;
    const float mSq = m * m;
    const float threshold = k_fRestThresholdPerGravity * m_fGravityMagnitude * mSq;
    const float dtSq = dt * dt;
    const bool slow = 0.005f * threshold > body.m_v3LinearVelocity.GetMagnitudeSqrd() &&
                      0.002f * mSq > body.m_v3AngularVelocity.GetMagnitudeSqrd();
    const bool settled = 0.001f * dtSq * threshold > body.m_v3AccumulatedMovement.GetMagnitudeSqrd() &&
                         0.0004f * dtSq * mSq > body.m_v3AccumulatedRotation.GetMagnitudeSqrd();
    body.m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    if (!slow && !settled)
    {
        body.m_fRestTimer = 0.0f;
        return;
    }
    body.m_fRestTimer += m * dt;
    if (body.m_fRestTimer > k_fRestTime)
        body.m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
}
} // namespace KQ
