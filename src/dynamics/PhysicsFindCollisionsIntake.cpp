// PhysicsFindCollisionsIntake.cpp
//
// The world's side of every contact the narrow phase finds and of every joint row: the contact is completed (its
// bodies, immovable sides, friction and restitution, world space), offered to the host, and then a probe line's hit
// goes to the line-list body's records, a ghost's contact is stored to be reported only, and any other contact wakes
// the resting bodies it touches and is stored with its separating speed.
#include "kq/dynamics/Physics.h"
#include "dynamics/CollisionGroupParts.h"
#include "kq/collision/CollisionObject.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"
#include <utility>

namespace KQ
{
namespace
{
constexpr unsigned int k_nBothImmovable = COLLISION_FLAG_A_IMMOVABLE | COLLISION_FLAG_B_IMMOVABLE;
constexpr float k_fFrictionScale = 0.4f;
constexpr float k_fStableSpeedSqrd = 0.2f;      // every speed of both bodies below this, squared, for a stable contact

bool IsGhost(const DynamicObject& body)
{
    return (body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST) != 0;
}

bool Offer(const Physics& physics, Collision& collision)
{
    return !physics.m_pPreProcessCollisionCallBack || physics.m_pPreProcessCollisionCallBack(collision);
}

// ---- Probe lines ----------------------------------------------------------------------------------------------

// The hit seen from the line-list body's side: bodies, shapes, attributes and the A/B bits exchanged, the cached
// responses dropped. The normal is left for the caller.
void TurnRound(Collision& hit)
{
    std::swap(hit.pObjectA, hit.pObjectB);
    std::swap(hit.pCollisionObjectA, hit.pCollisionObjectB);
    std::swap(hit.nAttributeA, hit.nAttributeB);
    hit.nFlags = ExchangeBits(hit.nFlags, COLLISION_FLAG_A_IMMOVABLE, COLLISION_FLAG_B_IMMOVABLE);
    hit.nFlags = ExchangeBits(hit.nFlags, COLLISION_FLAG_A_FIXED_THIS_STEP, COLLISION_FLAG_B_FIXED_THIS_STEP);
    ClearResponses(hit);
}

// A line hit arrives in the second body's space with its normal from the first shape towards the second. It leaves
// with the line-list body as A, the position in A's space, and the normal in world space from the body hit towards
// A; the depth is the fraction of the line, the line's index A's attribute. Never solved.
bool TakeLineHit(const Physics& physics, Collision& hit)
{
    const MFrame& frameS = hit.pObjectB->m_frame;
    const CollisionObject* pShapeB = hit.pCollisionObjectB;
    if (pShapeB && pShapeB->nCollisionObjectType == COLLISION_OBJECT_TYPE_LINE_LIST)
    {
        TurnRound(hit);
        hit.v3Normal = hit.v3Normal * frameS.m_m33Rotation;
    }
    else
    {
        hit.v3Position = (hit.v3Position * frameS) / hit.pObjectA->m_frame;
        hit.v3Normal = -(hit.v3Normal * frameS.m_m33Rotation);
    }
    if (!Offer(physics, hit))
        return true;
    if (IsGhost(*hit.pObjectA) || IsGhost(*hit.pObjectB))
        return false;
    hit.pObjectA->AddLineCollision(static_cast<int>(hit.nAttributeA), hit.pObjectB, hit.pCollisionObjectB,
                                   hit.nAttributeB, hit.fIntersectingDepth, hit.v3Position, hit.v3Normal);
    return true;
}

// ---- Contacts and joint rows ------------------------------------------------------------------------------------

// A side on a polygon mesh bounces as its polygon's attribute says, any other as its body.
float SideRestitution(Physics& physics, const DynamicObject& body, unsigned int attribute)
{
    const CollisionObject* pShape = body.m_pCollisionObject;
    if (pShape && pShape->nCollisionObjectType == COLLISION_OBJECT_TYPE_AABB_MESH)
        return physics.GetSurfaceAttribute(static_cast<int>(attribute))->m_fRestitution;
    return body.m_fRestitution;
}

float SideFriction(Physics& physics, const DynamicObject& body, unsigned int attribute)
{
    return body.m_fFriction * physics.GetSurfaceAttribute(static_cast<int>(attribute))->m_fCollisionFriction;
}

bool IsSlow(const DynamicObject& body)
{
    return body.m_v3LinearVelocity.GetMagnitudeSqrd() < k_fStableSpeedSqrd &&
           body.m_v3AngularVelocity.GetMagnitudeSqrd() < k_fStableSpeedSqrd;
}

unsigned int StableFlag(const DynamicObject& a, const DynamicObject& b)
{
    const bool extra = ((a.m_nFlags | b.m_nFlags) & DynamicObject::DYNAMIC_OBJECT_FLAG_EXTRA_STABILITY) != 0;
    return extra && IsSlow(a) && IsSlow(b) ? COLLISION_FLAG_STABLE : 0u;
}

// The flags a joint row's type gives it; a rotation's equality rows (JOINT_ANGULAR) hold both ways like the position
// rows, its limit rows one way only. False for a shape contact.
bool JointRowFlags(unsigned int type, unsigned int& flags)
{
    switch (type)
    {
    case COLLISION_TYPE_JOINT:
        flags = COLLISION_FLAG_BILATERAL | COLLISION_FLAG_NO_FRICTION | COLLISION_FLAG_JOINT;
        return true;
    case COLLISION_TYPE_JOINT_LIMIT:
        flags = COLLISION_FLAG_NO_FRICTION | COLLISION_FLAG_JOINT_LIMIT;
        return true;
    case COLLISION_TYPE_JOINT_ANGULAR_LIMIT:
        flags = COLLISION_FLAG_ANGULAR_ONLY | COLLISION_FLAG_NO_FRICTION;
        return true;
    case COLLISION_TYPE_JOINT_ANGULAR:
        flags = COLLISION_FLAG_ANGULAR_ONLY | COLLISION_FLAG_NO_FRICTION | COLLISION_FLAG_BILATERAL;
        return true;
    default:
        return false;
    }
}

float ClampToUnit(float value)
{
    value = value > 0.0f ? value : 0.0f;        // a value that is not a number gives 0
    return value < 1.0f ? value : 1.0f;
}

// A body that is not moving, queued or already woken in this step goes on the wake list, to be admitted by the
// next round of the pass.
void QueueForWaking(Physics& physics, DynamicObject& body)
{
    const int frame = static_cast<int>(physics.m_nFrameCounter);
    if ((body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_QUEUED) || body.m_pMovingListNode ||
        body.m_nFrameStamp == frame)
        return;
    body.m_pNextInList = physics.m_pWakeList;
    physics.m_pWakeList = &body;
    body.m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_QUEUED;
    body.m_nFrameStamp = frame;
}

// Each movable side takes a share of the other's movement, and each side that rests is queued to wake.
void WakeOnImpact(Physics& physics, DynamicObject& a, DynamicObject& b)
{
    if (!IsMovementDisabledOrInfinite(a))
        b.PropagateMovementTo(a);
    QueueForWaking(physics, a);
    if (!IsMovementDisabledOrInfinite(b))
        a.PropagateMovementTo(b);
    QueueForWaking(physics, b);
}

// The head first, then each further point right after it, so that the stored chain holds them in reverse order. A
// full pool stores nothing more.
void Store(Physics& physics, DynamicObjectPair* pPair, const Collision& collision)
{
    CollisionGroupMgr* pMgr = physics.m_pCollisionGroupMgr;
    if (!pPair || !pMgr || !physics.m_pGlobals)
        return;
    Collision* pHead = pMgr->AddCollision(*pPair, collision);
    if (!pHead)
        return;
    const float dt = physics.m_pGlobals->m_fDt;
    physics.PreCalculateSeparatingSpeed(dt, *pHead);
    for (const Collision* pPoint = collision.pNext; pPoint; pPoint = pPoint->pNext)
    {
        const Collision* pBefore = pHead->pNext;
        pMgr->AddChainedCollision(*pHead, *pPoint);
        if (pHead->pNext == pBefore)
            return;
        physics.PreCalculateSeparatingSpeed(dt, *pHead->pNext);
    }
}

bool TakeContact(Physics& physics, DynamicObjectPair* pPair, Collision& collision)
{
    DynamicObject& a = *collision.pObjectA;
    DynamicObject& b = *collision.pObjectB;
    const unsigned int immovable = (IsMovementDisabledOrInfinite(a) ? COLLISION_FLAG_A_IMMOVABLE : 0u) |
                                   (IsMovementDisabledOrInfinite(b) ? COLLISION_FLAG_B_IMMOVABLE : 0u);
    if (immovable == k_nBothImmovable)
        return false;
    collision.nFlags |= immovable;
    unsigned int added = StableFlag(a, b);
    unsigned int rowFlags = 0;
    float restitutionSum = 0.0f;
    if (JointRowFlags(collision.nFlags & k_nCollisionTypeMask, rowFlags))
        added |= rowFlags;          // made in world space already
    else
    {
        restitutionSum = SideRestitution(physics, a, collision.nAttributeA) +
                         SideRestitution(physics, b, collision.nAttributeB);
        const MFrame& frameS = b.m_frame;
        collision.v3Position = collision.v3Position * frameS;
        collision.v3Normal = collision.v3Normal * frameS.m_m33Rotation;
        if (IsGhost(a) || IsGhost(b))
        {
            // Reported at the end of the step, never grouped or solved.
            if (Offer(physics, collision) && pPair && physics.m_pCollisionGroupMgr)
                physics.m_pCollisionGroupMgr->AddCollisionToPair(*pPair, collision);
            return true;
        }
    }
    const float frictionA = SideFriction(physics, a, collision.nAttributeA);
    const float frictionB = SideFriction(physics, b, collision.nAttributeB);
    const float friction = k_fFrictionScale * (frictionA < frictionB ? frictionA : frictionB);
    const float restitution = ClampToUnit(0.5f * restitutionSum);
    collision.fRestitution = restitution;
    collision.fFrictionCoefficient = friction;
    collision.nFlags |= added;
    for (Collision* pPoint = collision.pNext; pPoint; pPoint = pPoint->pNext)
    {
        pPoint->nFlags |= added;
        pPoint->fRestitution = restitution;
        pPoint->fFrictionCoefficient = friction;
    }
    if (!Offer(physics, collision) || (collision.nFlags & k_nBothImmovable) == k_nBothImmovable)
        return true;
    if (physics.m_nFlags & Physics::PHYSICS_FLAG_FINDING_COLLISIONS)
        WakeOnImpact(physics, a, b);
    Store(physics, pPair, collision);
    return true;
}
} // namespace

bool Physics::NewCollision(Collision& collision, void* pData)
{
    const CollisionCallBackData& data = *static_cast<const CollisionCallBackData*>(pData);
    for (Collision* pPoint = &collision; pPoint; pPoint = pPoint->pNext)
    {
        pPoint->pObjectA = data.m_pObjectA;
        pPoint->pObjectB = data.m_pObjectB;
    }
    if ((collision.nFlags & k_nCollisionTypeMask) == COLLISION_TYPE_LINE)
        return TakeLineHit(*data.m_pPhysics, collision);
    return TakeContact(*data.m_pPhysics, data.m_pPair, collision);
}
} // namespace KQ
