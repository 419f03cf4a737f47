// PhysicsUpdateGrouped.cpp
//
// The end of a group's handling in each pass: its members' velocities carried into their next frames, and after
// the second pass those frames made current, the excess impulse of the iterative path damped, and the group's
// joints pulled back together where their anchors drifted apart.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/DynamicObject.h"
#include <math.h>
#include "dynamics/StepTimers.h"

namespace KQ
{
namespace
{
constexpr float k_fMaxExcess = 10.0f;
constexpr int k_nPostConstraintIterations = 5;
constexpr float k_fPostConstraintStep = 0.25f;      // the share of the error each iteration takes: 0, 0.25 .. 1
} // namespace

void Physics::PostUpdateGroupedObjects(float dt, bool final, CollisionGroup& group)
{
    const StepPhaseTimer timer(STEP_PHASE_INTEGRATION);
    for (CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_data;
        body.ApplyVelocityToNextFrame(dt);
        if (!final)
            continue;
        if (!(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE))
            body.ApplyNextFrame();
        if (!(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED) && group.m_bUseFastSolver)
            DampExcessImpulse(body, dt);
    }
    if (final)
        PostConstrainGroupJoints(OrderGroupJoints(group));
}

// The iterative path can pump energy into a group: a body whose impulses this step exceed what holding it against
// gravity takes, measured against its speed in radii per second, is slowed, the more the greater the excess.
void Physics::DampExcessImpulse(DynamicObject& body, float dt)
{
    const float r = body.m_fRadius;
    const float m = body.m_fMass;
    const float speed = body.m_v3LinearVelocity.GetMagnitude() / r + 0.5f * body.m_v3AngularVelocity.GetMagnitude() +
                        0.02f * r;
    const float excess = (body.m_fImpulseSum - dt * m_fGravityMagnitude * m) / (speed * m) - 0.5f;
    if (!(excess > 0.0f))
        return;
    const float x = -(excess < k_fMaxExcess ? excess : k_fMaxExcess) * dt;
    body.m_v3LinearVelocity = body.m_v3LinearVelocity * expf(1.5f * x);
    body.m_v3AngularVelocity = body.m_v3AngularVelocity * expf(1.75f * x);
}

// Iteration i takes the share 0.25·i; after the first, a backward sweep precedes each forward one.
void Physics::PostConstrainGroupJoints(int count)
{
    for (int i = 0; i < k_nPostConstraintIterations; ++i)
    {
        const float t = k_fPostConstraintStep * static_cast<float>(i);
        if (i > 0)
        {
            for (int k = count - 1; k >= 0; --k)
                PostConstrainJoint(*m_ppJointOrder[k], false, t);
        }
        for (int k = 0; k < count; ++k)
            PostConstrainJoint(*m_ppJointOrder[k], true, t);
    }
}
} // namespace KQ
