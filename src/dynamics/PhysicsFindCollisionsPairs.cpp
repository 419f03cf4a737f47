// PhysicsFindCollisionsPairs.cpp
//
// Pairs for collision finding: the box query of each admitted body, which makes a pair with every new partner whose
// box overlaps (the partners it already has, itself and the partners its joints keep apart carry its stamp and are
// passed over), and the test of one pair through the narrow phase over the step's movement.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "dynamics/CollisionGroupParts.h"
#include "kq/collision/CollisionObject.h"
#include "kq/collision/NarrowPhase.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/spatial/SpaceDivision.h"
#include <math.h>
#include "dynamics/StepTimers.h"

namespace KQ
{
unsigned int Physics::s_nCollisionTestStamp = 0;

namespace
{
constexpr unsigned int k_nRestFlags =
    DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;

// Thresholds of the second pass's skip rule, per length scale squared and per 1/dt².
constexpr float k_fLinearChangeShare = 0.01f;
constexpr float k_fLinearSpeedShare = 0.0004f;
constexpr float k_fAngularShare = 0.01f;

// The stamp wraps past 0, the value of every body that has never queried. Bodies hold it as an int: only equality
// of stamps is ever asked.
int NextCollisionTestStamp()
{
    if (++Physics::s_nCollisionTestStamp == 0)
        ++Physics::s_nCollisionTestStamp;
    return static_cast<int>(Physics::s_nCollisionTestStamp);
}

// |centre difference| less the two half extents is at most 0 on every axis.
bool BoxesOverlap(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(fabsf(a.m_v3Centre[i] - b.m_v3Centre[i]) - (a.m_v3HalfExtent[i] + b.m_v3HalfExtent[i]) <= 0.0f))
            return false;
    }
    return true;
}

// The body under test may collide with the candidate: the filter is asked of the body under test only.
bool MayCollide(const DynamicObject& tested, const DynamicObject& candidate)
{
    return tested.IsAllowedToCollideWith(candidate) &&
           !(candidate.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED);
}

// A joint of the two bodies with PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS, broken or not: the partners
// that a's StampJointedObjects gives its stamp. Asked without stamping, since a pair may be tested in the middle of
// another body's query, whose stamps must stand.
bool AreKeptApartByAJoint(const DynamicObject& a, const DynamicObject& b)
{
    const unsigned int apart = PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS;
    for (const PhysicsJoint* pJoint = a.m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
    {
        if ((pJoint->m_nFlags & apart) && pJoint->m_pObjectB == &b)
            return true;
    }
    for (const DynamicObject::JointReference* pNode = a.m_referencingJoints.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        if ((pNode->m_pJoint->m_nFlags & apart) && pNode->m_pJoint->m_pObjectA == &b)
            return true;
    }
    return false;
}

// The second pass tests a pair again only when the relative motion changed enough since the start of the step. P
// and Q are the sums of the two bodies' velocities at the start of the step, as the rule has always been written.
bool MotionBarelyChanged(const DynamicObject& a, const DynamicObject& b, float scale, float dt)
{
    const float h = 1.0f / (dt * dt);
    const float linear = scale * scale * h;
    const Vec3 dv = a.m_v3LinearVelocity - b.m_v3LinearVelocity;
    const Vec3 dw = a.m_v3AngularVelocity - b.m_v3AngularVelocity;
    const Vec3 p = a.m_v3PreviousLinearVelocity + b.m_v3PreviousLinearVelocity;
    const Vec3 q = a.m_v3PreviousAngularVelocity + b.m_v3PreviousAngularVelocity;
    const bool linearSame = (dv - p).GetMagnitudeSqrd() < k_fLinearChangeShare * linear ||
                            dv.GetMagnitudeSqrd() < k_fLinearSpeedShare * linear;
    const bool angularSame = (dw - q).GetMagnitudeSqrd() < k_fAngularShare * h ||
                             dw.GetMagnitudeSqrd() < k_fAngularShare * h;
    return linearSame && angularSame;
}

// A body left out of the moving list does not fall over the step; the other body's space sees it fall (or the
// other rise) by g·dt, so that a resting body on a falling one is found touching.
bool FallsUnseen(const DynamicObject& body)
{
    return !body.m_pMovingListNode && !(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED);
}
} // namespace

// Every admitted body is out of the index when the queries begin, and each goes back after its own query: a pair of
// two admitted bodies is found by the second of them only.
void Physics::QueryIndexForPairs(DynamicObject* pAdmitted)
{
    for (DynamicObject* pBody = pAdmitted; pBody; pBody = pBody->m_pNextInList)
    {
        const int stamp = NextCollisionTestStamp();
        pBody->m_nQueryStamp = stamp;
        pBody->StampPairedObjects(stamp);
        pBody->StampJointedObjects(stamp);
        CollisionCallBackData data = { this, nullptr, pBody, nullptr };
        WalkIndex(pBody->m_worldAABB, OnPotentialObjectObjectCollision, &data);
        if (m_pSpaceDivision)
            m_pSpaceDivision->Add(*pBody);
    }
}

// With the pair pool empty, pending pairs are tested early and those that found nothing given back, until a pair
// can be made or none is pending (the candidate then goes without a pair in this pass).
void Physics::OnPotentialObjectObjectCollision(SpaceDivisionObject& candidate, void* pData)
{
    const CollisionCallBackData& data = *static_cast<const CollisionCallBackData*>(pData);
    Physics& physics = *data.m_pPhysics;
    DynamicObject& tested = *data.m_pObjectA;
    DynamicObject& other = BodyOf(candidate);
    if (!BoxesOverlap(tested.m_worldAABB, other.m_worldAABB) || other.m_nQueryStamp == tested.m_nQueryStamp ||
        !MayCollide(tested, other))
        return;
    CollisionGroupMgr& mgr = *physics.m_pCollisionGroupMgr;
    while (!tested.CreatePair(other))
    {
        DynamicObjectPair* pPending = mgr.PopPendingPair();
        if (!pPending)
            return;
        physics.OnPairObjectObjectCollision(*pPending);
        if (!pPending->m_pCollisionList)
            mgr.ReleasePair(*pPending);
    }
}

void Physics::OnPairObjectObjectCollision(DynamicObjectPair& pair)
{
    const StepPhaseTimer timer(STEP_PHASE_NARROW_PHASE);
    DynamicObject& a = *pair.m_pObjectA;
    DynamicObject& b = *pair.m_pObjectB;
    if ((a.m_nFlags & k_nRestFlags) && (b.m_nFlags & k_nRestFlags))
        return;
    const int pass = m_pGlobals->m_nPass;
    if (pass != 0 && (!BoxesOverlap(a.m_worldAABB, b.m_worldAABB) || !MayCollide(a, b)))
        return;
    // A joint that keeps the bodies apart hides them from each other's queries; a pair they have anyway, made by
    // the joint's rows or found before the joint, is not tested either.
    if (AreKeptApartByAJoint(a, b))
        return;
    const float scale = a.m_fRadius < b.m_fRadius ? a.m_fRadius : b.m_fRadius;
    g_fSolverScale = scale;
    const float dt = m_pGlobals->m_fDt;
    if (pass > 0 && MotionBarelyChanged(a, b, scale, dt))
        return;
    DynamicObject& first = a.m_nObjectNumber > b.m_nObjectNumber ? a : b;
    DynamicObject& second = &first == &a ? b : a;
    if (m_pDynamicVsDynamicCollisionTestCallBack && !m_pDynamicVsDynamicCollisionTestCallBack(first, second))
        return;
    if (!first.m_pCollisionObject || !second.m_pCollisionObject)
        return;

    // The first body in the second's space, at the start of the step and as predicted for its end.
    const MFrame start = first.m_frame / second.m_frame;
    MFrame end = first.m_nextFrame / second.m_nextFrame;
    const Vec3 fall = (m_v3Gravity * dt) / second.m_nextFrame.m_m33Rotation;
    if (FallsUnseen(first))
        end.m_v3Translation += fall;
    if (FallsUnseen(second))
        end.m_v3Translation -= fall;
    CollisionCallBackData data = { this, &pair, &first, &second };
    TestMovementForCollision(*m_pGlobals, *first.m_pCollisionObject, start, end, *second.m_pCollisionObject, nullptr,
                             NewCollision, &data);
    RelieveCollisionPoolPressure();
}

// The victim: among the moving bodies with contacts not yet asked to rest, the rest candidate with the largest impulse
// sum, else the body whose smoothed movement and rotation are least; the first of equals.
void Physics::RelieveCollisionPoolPressure()
{
    if (!(m_nFlags & PHYSICS_FLAG_MOVEMENT_PROPAGATION) || !m_pGlobals || m_pGlobals->m_nMaxNumMovingObjects <= 0 ||
        !m_pCollisionGroupMgr)
        return;
    const int limit = m_pGlobals->m_nMaxNumCollisions;
    for (int treated = 0; treated < m_pGlobals->m_nMaxNumMovingObjects; ++treated)
    {
        if (m_pCollisionGroupMgr->m_nNumCollisionsInUse + 63 < limit)
            return;
        DynamicObject* pCandidate = nullptr;
        DynamicObject* pStillest = nullptr;
        float least = 0.0f;
        for (const MovingListNode* pNode = m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
        {
            DynamicObject* pBody = pNode->m_data;
            if ((pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED) || !HasContacts(*pBody))
                continue;
            if ((pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE) &&
                (!pCandidate || pBody->m_fImpulseSum > pCandidate->m_fImpulseSum))
                pCandidate = pBody;
            const float movement =
                pBody->m_v3AccumulatedMovement.GetMagnitudeSqrd() + pBody->m_v3AccumulatedRotation.GetMagnitudeSqrd();
            if (!pStillest || movement < least)
            {
                pStillest = pBody;
                least = movement;
            }
        }
        DynamicObject* pVictim = pCandidate ? pCandidate : pStillest;
        if (!pVictim)
            return;
        pVictim->m_nFlags |= k_nRestFlags;
        pVictim->FreeRestingPairCollisions();
    }
}
} // namespace KQ
