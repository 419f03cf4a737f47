// PhysicsFindCollisions.cpp
//
// One collision pass, read as its phases: the moving bodies queued for their box queries (pass 0) or the grouped
// pairs tested again (pass 1); then, round after round while impacts wake resting bodies, the admission of the
// queued bodies, their queries, the tests of the pairs found and the rows of their joints; the rests requested
// meanwhile; the groups built and ordered. The test and wake lists run through the bodies' m_pNextInList, and a body
// on either carries DYNAMIC_OBJECT_FLAG_QUEUED.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "dynamics/PoolLinks.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/spatial/SpaceDivision.h"
#include "dynamics/StepTimers.h"

namespace KQ
{
namespace
{
constexpr unsigned int k_nQueued = DynamicObject::DYNAMIC_OBJECT_FLAG_QUEUED;
constexpr float k_fWakeTime = 0.75f;        // a woken body's stillness credit, less its excess movement per mass
constexpr float k_fWakeTimerShare = 0.6f;

void PushOnList(DynamicObject*& pHead, DynamicObject& body)
{
    body.m_pNextInList = pHead;
    pHead = &body;
    body.m_nFlags |= k_nQueued;
}

// The larger of two half extents of the body's world box: y and x for a grid using y, else z and x.
float SizeKey(const DynamicObject& body, bool gridY)
{
    const Vec3& half = body.m_worldAABB.m_v3HalfExtent;
    const float other = gridY ? half.y : half.z;
    return other > half.x ? other : half.x;
}
} // namespace

void Physics::FindCollisions(float dt, int pass)
{
    const StepPhaseTimer timer(STEP_PHASE_COLLISION_FINDING);
    if (!m_pGlobals || !m_pCollisionGroupMgr)
        return;
    EnterBusy();
    const int passBefore = m_pGlobals->m_nPass;
    const float dtBefore = m_pGlobals->m_fDt;
    m_pGlobals->m_nPass = pass;
    m_pGlobals->m_fDt = dt;

    DynamicObject* pTestList = pass == 0 ? QueueMovingBodies() : RetestGroupedPairs();
    m_nFlags |= PHYSICS_FLAG_FINDING_COLLISIONS;
    m_pWakeList = nullptr;
    // Admitted bodies stay out of the index until their own queries: a refile asked for meanwhile (a host callback
    // setting a frame) waits for the end of the rounds, as it would for the end of a walk.
    ++m_nIndexWalkDepth;
    while (pTestList)
    {
        DynamicObject* pAdmitted = AdmitBodies(pTestList, dt);
        QueryIndexForPairs(pAdmitted);
        TestPendingPairs();
        DoJointCollisionsOfAdmitted(pAdmitted);
        DropPendingPairs();
        pTestList = m_pWakeList;
        m_pWakeList = nullptr;
    }
    EndIndexWalk();
    DropPendingPairs();
    m_nFlags &= ~PHYSICS_FLAG_FINDING_COLLISIONS;
    RestRequestedBodies();
    m_pCollisionGroupMgr->BuildGroups();
    for (CollisionGroupRecord* pGroup = m_pCollisionGroupMgr->m_pActiveGroupList; pGroup; pGroup = pGroup->m_pNext)
        pGroup->m_data.SortForSolver(false, pass);

    m_pGlobals->m_nPass = passBefore;
    m_pGlobals->m_fDt = dtBefore;
    LeaveBusy();
}

// Every moving body is stamped with the frame, so that no impact wakes it again in this step; those that may collide
// and are not resting candidates go on the test list, which thus runs in reverse moving-list order.
DynamicObject* Physics::QueueMovingBodies()
{
    if (m_nFlags & (PHYSICS_FLAG_GRID_Y | PHYSICS_FLAG_GRID_Z))
        SortMovingListBySize();
    const unsigned int skipped =
        DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED | DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    const int frame = static_cast<int>(m_nFrameCounter);
    DynamicObject* pTestList = nullptr;
    for (MovingListNode* pNode = m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_data;
        body.m_nFrameStamp = frame;
        if (body.m_nFlags & skipped)
            continue;
        body.CalculateWorldAABB();
        PushOnList(pTestList, body);
    }
    return pTestList;
}

// Largest first, so that in a grid the large bodies query first. Each body in turn becomes first when its key is not
// smaller than the first one's, else goes before the first body whose key is not greater than its own.
void Physics::SortMovingListBySize()
{
    const bool gridY = (m_nFlags & PHYSICS_FLAG_GRID_Y) != 0;
    MovingListNode* pSorted = nullptr;
    MovingListNode* pNode = m_movingList.m_pHead;
    while (pNode)
    {
        MovingListNode* pNext = pNode->m_pNext;
        const float key = SizeKey(*pNode->m_data, gridY);
        MovingListNode** ppSlot = &pSorted;
        if (pSorted && key < SizeKey(*pSorted->m_data, gridY))
        {
            ppSlot = &pSorted->m_pNext;
            while (*ppSlot && SizeKey(*(*ppSlot)->m_data, gridY) > key)
                ppSlot = &(*ppSlot)->m_pNext;
        }
        pNode->m_pNext = *ppSlot;
        *ppSlot = pNode;
        pNode = pNext;
    }
    // The sorted chain replaces the list: every previous-slot link and the tail follow.
    m_movingList.m_pHead = pSorted;
    m_movingList.m_pTail = nullptr;
    MovingListNode** ppSlot = &m_movingList.m_pHead;
    for (MovingListNode* pItem = pSorted; pItem; pItem = pItem->m_pNext)
    {
        pItem->m_ppPrevious = ppSlot;
        ppSlot = &pItem->m_pNext;
        m_movingList.m_pTail = pItem;
    }
}

// Before the pass finds collisions, so that these tests wake no one; their contacts join those of pass 0.
DynamicObject* Physics::RetestGroupedPairs()
{
    for (CollisionGroupRecord* pGroup = m_pCollisionGroupMgr->m_pActiveGroupList; pGroup; pGroup = pGroup->m_pNext)
    {
        ForEachItem(pGroup->m_data.m_pPairList,
                    [&](DynamicObjectPairRecord* pPair) { OnPairObjectObjectCollision(pPair->m_data); });
    }
    return m_pWakeList;
}

// The admitted bodies, in reverse order of the test list, each taken out of the index until its query.
DynamicObject* Physics::AdmitBodies(DynamicObject* pTestList, float dt)
{
    DynamicObject* pAdmitted = nullptr;
    DynamicObject* pBody = pTestList;
    while (pBody)
    {
        DynamicObject* pNext = pBody->m_pNextInList;
        if (pBody->m_pMovingListNode || AdmitWokenBody(*pBody, dt))
        {
            PushOnList(pAdmitted, *pBody);
            if (m_pSpaceDivision)
                m_pSpaceDivision->Remove(*pBody);
        }
        else
        {
            pBody->m_nFlags &= ~k_nQueued;
            pBody->m_pNextInList = nullptr;
        }
        pBody = pNext;
    }
    return pAdmitted;
}

// With movement propagation, a body hit hard enough (movement above its mass) wakes only while less than half of the
// contact pool is in use, and is given a rest timer the nearer to rest the weaker the hit; one left resting forgets
// its movement.
bool Physics::AdmitWokenBody(DynamicObject& body, float dt)
{
    if (!(m_nFlags & PHYSICS_FLAG_MOVEMENT_PROPAGATION))
    {
        AddDynamicObjectToMovingList(&body, 0);
        return body.m_pMovingListNode != nullptr;
    }
    const long long used = m_pCollisionGroupMgr->m_nNumCollisionsInUse;
    const long long limit = m_pGlobals->m_nMaxNumCollisions;
    if (body.m_fMovement > body.m_fMass && 200 * used < 100 * limit)
    {
        AddDynamicObjectToMovingList(&body, 0);
        if (body.m_pMovingListNode)
        {
            const float t = k_fWakeTime - (body.m_fMovement - body.m_fMass) * body.m_fInverseMass;
            if (t > 0.0f)
                body.m_fRestTimer = k_fWakeTimerShare * t;
            if (!(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED))
                body.Update(dt);
            return body.m_pMovingListNode != nullptr;
        }
    }
    body.m_fMovement = 0.0f;
    return false;
}

void Physics::TestPendingPairs()
{
    while (DynamicObjectPair* pPair = m_pCollisionGroupMgr->PopPendingPair())
        OnPairObjectObjectCollision(*pPair);
}

// The pairs the joint rows made wait no longer: they join the processed list untested.
void Physics::DropPendingPairs()
{
    while (m_pCollisionGroupMgr->PopPendingPair())
    {
    }
}

void Physics::DoJointCollisionsOfAdmitted(DynamicObject* pAdmitted)
{
    while (pAdmitted)
    {
        DynamicObject* pNext = pAdmitted->m_pNextInList;
        DoJointCollisions(*pAdmitted);
        pAdmitted->m_nFlags &= ~k_nQueued;
        pAdmitted = pNext;
    }
}

// The resting callback may change the moving list: when the node taken as the next one no longer holds the body it
// held, the walk starts again from the head, where the bodies already put at rest are gone.
void Physics::RestRequestedBodies()
{
    MovingListNode* pNode = m_movingList.m_pHead;
    while (pNode)
    {
        MovingListNode* pNext = pNode->m_pNext;
        DynamicObject* pNextBody = pNext ? pNext->m_data : nullptr;
        DynamicObject& body = *pNode->m_data;
        if (!(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED))
        {
            pNode = pNext;
            continue;
        }
        PutAtRestInStep(body);
        const bool nextHeld = pNext && pNext->m_data == pNextBody && pNextBody->m_pMovingListNode == pNext;
        pNode = nextHeld ? pNext : (pNext ? m_movingList.m_pHead : nullptr);
    }
}

void Physics::PutAtRestInStep(DynamicObject& body)
{
    StopBody(body);
    ReturnMovingListNode(body);
    body.m_fMovement = 0.0f;
    CallRestingCallback(body);
}
} // namespace KQ
