// PhysicsMovingList.cpp
//
// Entry into and exit from the moving list, the victims that make room in a full pool, and the wake-up of every
// resting body in a box. A body holds a node of the pool exactly while it has DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "dynamics/PoolLinks.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"

namespace KQ
{
namespace
{
constexpr unsigned int k_nRestFlags =
    DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;

float SpeedMeasure(const DynamicObject& body)
{
    return body.m_v3AngularVelocity.GetMagnitudeSqrd() + body.m_v3LinearVelocity.GetMagnitudeSqrd();
}
} // namespace

bool HasContacts(const DynamicObject& body)
{
    for (const DynamicObjectPairNode* pNode = body.m_pPairList; pNode; pNode = pNode->m_pNext)
    {
        if (pNode->m_pPair->m_pCollisionList)
            return true;
    }
    return false;
}

void PutBodyAtRest(DynamicObject& body)
{
    body.ClearCollisions();
    StopBody(body);
}

void StopBody(DynamicObject& body)
{
    body.m_v3LinearVelocity = Vec3();
    body.m_v3AngularVelocity = Vec3();
    body.m_nextFrame = body.m_frame;
    body.m_v3NextCenterOfMass = body.m_v3CenterOffset * body.m_frame;
    body.m_nFlags = (body.m_nFlags & ~DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST) | k_nRestFlags;
    body.CalculateWorldAABB();
}

// The world object holds the world's globals too, but is no body of the lists or the index.
bool Physics::IsInThisWorld(const DynamicObject& body) const
{
    return body.m_bInWorld && m_pGlobals && body.m_pGlobals == m_pGlobals &&
           !(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_WORLD_OBJECT);
}

// The body is checked again after the victim's resting callback, which may have taken it out of the world, given
// it a node or disabled its movement; the moving callback comes after everything else.
void Physics::AddDynamicObjectToMovingList(DynamicObject* pBody, int force)
{
    const unsigned int refused = DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    if (!pBody || !IsInThisWorld(*pBody) || pBody->m_pMovingListNode || (pBody->m_nFlags & refused))
        return;
    EnterBusy();
    MovingListNode* pNode = m_movingListPool.Alloc();
    if (!pNode && force != 0)
    {
        if (DynamicObject* pVictim = ChooseVictim())
        {
            pVictim->SetToResting();
            if (IsInThisWorld(*pBody) && !pBody->m_pMovingListNode && !(pBody->m_nFlags & refused))
                pNode = m_movingListPool.Alloc();
        }
    }
    if (pNode)
    {
        pNode->m_data = pBody;
        QueuePushBack(m_movingList, pNode);
        pBody->m_pMovingListNode = pNode;
        pBody->m_nFlags = (pBody->m_nFlags & ~k_nRestFlags) | DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
        // During a collision pass the body's grouped pairs are tested again, now that it moves.
        if (m_pGlobals->m_nPass >= 0 && m_pCollisionGroupMgr)
        {
            for (DynamicObjectPairNode* pPairNode = pBody->m_pPairList; pPairNode; pPairNode = pPairNode->m_pNext)
            {
                if (pPairNode->m_pPair->m_pCollisionGroup)
                    m_pCollisionGroupMgr->RequeuePair(*pPairNode->m_pPair);
            }
        }
        pBody->m_fRestTimer = 0.0f;
        pBody->m_nFlags &= ~(k_nRestFlags | DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
        if (m_pOnMovingCallBack)
            m_pOnMovingCallBack(pBody, m_pOnMovingUserData);
    }
    LeaveBusy();
}

// The moving list in order: the rest candidate with the largest impulse sum, else the body holding contacts that
// moves least; strict comparisons, so the first of equals wins. Null when there is neither.
DynamicObject* Physics::ChooseVictim() const
{
    DynamicObject* pVictim = nullptr;
    for (const MovingListNode* pNode = m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject* pBody = pNode->m_data;
        if ((pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE) &&
            (!pVictim || pBody->m_fImpulseSum > pVictim->m_fImpulseSum))
            pVictim = pBody;
    }
    if (pVictim)
        return pVictim;
    float least = 0.0f;
    for (const MovingListNode* pNode = m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject* pBody = pNode->m_data;
        if (!HasContacts(*pBody))
            continue;
        const float speed = SpeedMeasure(*pBody);
        if (!pVictim || speed < least)
        {
            pVictim = pBody;
            least = speed;
        }
    }
    return pVictim;
}

void Physics::SetDynamicObjectAtRest(DynamicObject* pBody)
{
    if (!pBody || !IsInThisWorld(*pBody) || !pBody->m_pMovingListNode)
        return;
    PutBodyAtRest(*pBody);
    ReturnMovingListNode(*pBody);
    CallRestingCallback(*pBody);
}

void Physics::SetDynamicObjectIsMoving(DynamicObject* pBody, int force)
{
    if (pBody)
        pBody->SetToMoving(force);
}

// The node goes back to the head of the pool's free list, and is the next one handed out.
void Physics::ReturnMovingListNode(DynamicObject& body)
{
    MovingListNode* pNode = body.m_pMovingListNode;
    QueueUnlink(m_movingList, pNode);
    pNode->m_data = nullptr;
    m_movingListPool.Free(pNode);
    body.m_pMovingListNode = nullptr;
    body.m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
}

void Physics::CallRestingCallback(DynamicObject& body)
{
    if (m_pOnRestingCallBack)
        m_pOnRestingCallBack(&body, m_pOnRestingUserData);
}

// Each entry may call the host back; the box query holds every body until it has been visited.
void Physics::WakeUpAllIntersectingObjects(const AABB& box)
{
    VisitBodiesInBox(box,
                     [](Physics& world, DynamicObject& body, void*) {
                         if (!body.m_pMovingListNode)
                             world.AddDynamicObjectToMovingList(&body, 1);
                     },
                     nullptr);
}
} // namespace KQ
