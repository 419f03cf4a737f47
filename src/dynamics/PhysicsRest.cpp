// PhysicsRest.cpp
//
// The rest test of a collision group at the end of a step. Supports are counted from sticky contacts, each member
// passes a still test (thresholds scaled by gravity squared, the step, its size and rest multiplier) or has its
// timer reset; a member still for long enough becomes a rest candidate, and a group whose members all pass and
// whose contacts all join candidates is asked to rest as a whole, by the next step's pre-update.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/DynamicObject.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fSupportShare = 0.8f;         // of |g|: how far a normal may lean from gravity and still support
constexpr float k_fSpeedScale = 0.010391111f;   // with 60 steps a second, scales the thresholds with |g|²
constexpr float k_fStepsPerSecond = 60.0f;
constexpr float k_fDecayRate = 3.0f;            // per second, of the movement filter and of the damping
constexpr float k_fRestTime = 0.6f;             // seconds, times the rest multiplier
constexpr int k_nSupportsForSteadiness = 2;     // more than this: thresholds ×3, the timer ×5
constexpr float k_fSteadyThresholdScale = 3.0f;
constexpr float k_fSteadyTimerScale = 5.0f;

constexpr unsigned int k_nCandidate = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
constexpr unsigned int k_nSticky = COLLISION_FLAG_STICKING | COLLISION_FLAG_RIGID_FRICTION;

// A contact's side that is missing (a joint row to the world) is as still as the world.
bool IsCandidate(const DynamicObject* pBody)
{
    return !pBody || (pBody->m_nFlags & k_nCandidate);
}

// Support counts from the first point of every stored contact (chained points are not visited); false when some
// contact has a side that is not a rest candidate, as the flags stand on entry.
bool CountSupports(CollisionGroup& group, const Vec3& gravity, float gravityMagnitude)
{
    bool allCandidates = true;
    const float share = k_fSupportShare * gravityMagnitude;
    for (DynamicObjectPairRecord* pPair = group.m_pPairList; pPair; pPair = pPair->m_pNext)
    {
        for (CollisionRecord* pRecord = pPair->m_data.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
        {
            const Collision& contact = pRecord->m_data;
            DynamicObject* pA = contact.pObjectA;
            DynamicObject* pB = contact.pObjectB;
            const bool candidateA = IsCandidate(pA);
            const bool candidateB = IsCandidate(pB);
            if (!candidateA || !candidateB)
                allCandidates = false;
            if (!(contact.nFlags & k_nSticky) || !((pA && candidateA) || (pB && candidateB)))
                continue;
            // The normal points from B to A: A lying on B is counted, B beneath it is not.
            const float d = Dot(gravity, contact.v3Normal);
            if (pA && d < share)
                ++pA->m_nSupportCount;
            if (pB && d > -share)
                ++pB->m_nSupportCount;
        }
    }
    return allCandidates;
}

// T scales the linear thresholds, M the angular ones; v, w the velocities, a, b the accumulated movement and
// rotation. All comparisons strict.
bool IsStill(const Vec3& v, const Vec3& w, const Vec3& a, const Vec3& b, float T, float M)
{
    return (0.005f * T > v.GetMagnitudeSqrd() && 0.002f * M > w.GetMagnitudeSqrd()) ||
           (5.0e-6f * T > a.GetMagnitudeSqrd() && 2.0e-6f * M > b.GetMagnitudeSqrd());
}

// A fifth of the speed thresholds, a quarter of the movement ones.
bool IsDeepStill(const Vec3& v, const Vec3& w, const Vec3& a, const Vec3& b, float T, float M)
{
    return (0.2f * (0.005f * T) > v.GetMagnitudeSqrd() && 0.2f * (0.002f * M) > w.GetMagnitudeSqrd()) ||
           (1.25e-6f * T > a.GetMagnitudeSqrd() && 5.0e-7f * M > b.GetMagnitudeSqrd());
}
} // namespace

void Physics::CheckRestConditions(float dt, CollisionGroup& group)
{
    EnterBusy();
    for (CollisionGroup::MemberNode* pMember = group.m_pObjectList; pMember; pMember = pMember->m_pNext)
        pMember->m_data->m_nSupportCount = 0;
    const bool allCandidates = CountSupports(group, m_v3Gravity, m_fGravityMagnitude);

    const float K = m_fGravityMagnitude * m_fGravityMagnitude * k_fSpeedScale * dt * k_fStepsPerSecond;
    const float e = expf(-k_fDecayRate * dt);
    const float k = 1.0f - e;
    bool allStill = true;
    for (CollisionGroup::MemberNode* pMember = group.m_pObjectList; pMember; pMember = pMember->m_pNext)
    {
        DynamicObject& body = *pMember->m_data;
        body.UpdateAccumulatedMovement(dt, k);
        const float m = body.m_fRestTimeMultiplier;
        const float r = body.m_fRadius;
        const bool steady = body.m_nSupportCount > k_nSupportsForSteadiness;
        float M = m * m;
        if (steady)
            M *= k_fSteadyThresholdScale;
        const float T = K * (r * r) * M;
        const Vec3& a = body.m_v3AccumulatedMovement;
        const Vec3& b = body.m_v3AccumulatedRotation;
        body.m_nFlags &= ~k_nCandidate;
        const Vec3& v = body.m_v3LinearVelocity;
        const Vec3& w = body.m_v3AngularVelocity;
        if (!IsStill(v, w, a, b, T, M))
        {
            body.m_fRestTimer = 0.0f;
            allStill = false;
            continue;
        }
        body.m_fRestTimer += steady ? m * (k_fSteadyTimerScale * dt) : m * dt;
        if (!(body.m_fRestTimer > k_fRestTime))
        {
            allStill = false;
            continue;
        }
        if (IsDeepStill(v, w, a, b, T, M))
        {
            body.m_nFlags |= k_nCandidate;
            body.m_v3LinearVelocity = Vec3();
            body.m_v3AngularVelocity = Vec3();
            if ((m_nFlags & PHYSICS_FLAG_MOVEMENT_PROPAGATION) && body.m_fMovement < 0.5f * body.m_fMass)
                body.SetToResting();
        }
        else if (!(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED))
        {
            body.m_v3LinearVelocity = v * e;
            body.m_v3AngularVelocity = w * e;
        }
    }
    if (allCandidates && allStill)
    {
        for (CollisionGroup::MemberNode* pMember = group.m_pObjectList; pMember; pMember = pMember->m_pNext)
            pMember->m_data->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
    }
    LeaveBusy();
}
} // namespace KQ
