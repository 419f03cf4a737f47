// PhysicsObjects.cpp
//
// Bodies joining and leaving the world, and the work a busy world holds back for the end of
// its outermost busy call. A body in the world holds a node of the body list; a request held back is threaded
// through its node's own link, the node allocated by the request for an add, so that nothing of it needs memory
// when it is carried out.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/spatial/SpaceDivision.h"
#include "maths/Construct.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/CollisionGroupMgr.h"

namespace KQ
{
Physics::DynamicObjectNode* NewDynamicObjectNode(DynamicObject* pBody)
{
    Physics::DynamicObjectNode* pNode = ConstructNew<Physics::DynamicObjectNode>();
    if (pNode)
        pNode->m_pObject = pBody;
    return pNode;
}

// ---- Public requests ----------------------------------------------------------------------------------------------

void Physics::AddDynamicObject(DynamicObject* pBody, bool moving)
{
    if (!CanTake(pBody))
        return;
    if (IsBusy())
    {
        AddOrDefer(pBody, moving);
        return;
    }
    // The set-up may run the host's resting callbacks, which may give back the host's last reference on the body:
    // the call holds its own until it ends.
    ++pBody->m_nRefCount;
    EnterBusy();
    RunSetupSimulation();
    AddNow(pBody, moving, nullptr);
    LeaveBusy();
    pBody->Release();
}

void Physics::RemoveDynamicObject(DynamicObject* pBody)
{
    if (!CanTake(pBody))
        return;
    if (IsBusy())                       // the step's end processing among others
    {
        RemoveOrDefer(pBody);
        return;
    }
    ++pBody->m_nRefCount;               // held across the set-up's callbacks, as for an add
    EnterBusy();
    RunSetupSimulation();
    DynamicObjectNode* pNode = FindNode(pBody);
    if (pNode && !pNode->m_bRemoving)
        RemoveNow(pNode);
    LeaveBusy();
    pBody->Release();
}

// ---- The work itself -------------------------------------------------------------------------------------------

bool Physics::CanTake(const DynamicObject* pBody) const
{
    return pBody && pBody->m_pCollisionObject && !(pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_WORLD_OBJECT);
}

// Marked and filed before it enters the moving list, whose callbacks then meet a body wholly in the world. A given
// node becomes the body's list node, or is given back when the add is refused.
bool Physics::AddNow(DynamicObject* pBody, bool moving, DynamicObjectNode* pNode)
{
    if (!CanTake(pBody) || pBody->m_bInWorld || !(m_nFlags & PHYSICS_FLAG_INITIALISED) || !m_pGlobals)
    {
        DestroyAndFree(pNode);
        return false;
    }
    if (!pNode && !(pNode = NewDynamicObjectNode(pBody)))
        return false;               // refused: the add changes nothing
    *pNode = DynamicObjectNode();
    pNode->m_pObject = pBody;
    ++pBody->m_nRefCount;
    pBody->m_pGlobals = m_pGlobals;
    AppendNode(m_dynamicObjectList, pNode);
    pBody->m_bInWorld = 1;
    pBody->CalculateWorldAABB();
    FileBody(*pBody);
    if (moving)
        AddDynamicObjectToMovingList(pBody, 1);
    return true;
}

// The resting callback comes first, while the body is still wholly in the world; the node is marked so that
// nothing the host asks meanwhile removes it a second time, and whatever moving node the host gave it meanwhile
// is taken back without a callback.
void Physics::RemoveNow(DynamicObjectNode* pNode)
{
    DynamicObject* pBody = pNode->m_pObject;
    pNode->m_bRemoving = 1;
    bool queued = false;
    if (pNode->m_nDeferred != DEFERRED_NONE)
    {
        DynamicObjectNode** ppLink = &m_pDeferredRemovalList;
        while (*ppLink != pNode)
            ppLink = &(*ppLink)->m_pNextDeferred;
        *ppLink = pNode->m_pNextDeferred;
        pNode->m_pNextDeferred = nullptr;
        pNode->m_nDeferred = DEFERRED_NONE;
        queued = true;              // its reference is given back last
    }
    SetDynamicObjectAtRest(pBody);
    if (pBody->m_pMovingListNode)
        ReturnMovingListNode(*pBody);
    UnfileBody(*pBody);
    UnlinkNode(m_dynamicObjectList, pNode);
    DestroyAndFree(pNode);
    pBody->m_bInWorld = 0;
    pBody->ClearCollisions();
    pBody->ReleaseAllPairs();       // through the world's group manager, reached by the globals
    // A body removed after its step's groups were built (from a post-process callback, say) is still a member of
    // one, which holds a reference: a body finalised outside the world forgets its group, and the reference would
    // never come back.
    if (m_pCollisionGroupMgr)
        m_pCollisionGroupMgr->RemoveMember(*pBody);
    pBody->m_pGlobals = nullptr;
    pBody->Release();
    if (queued)
        pBody->Release();
}

// A request repeated, or one that meets its opposite, changes the waiting request instead of queueing a second.
bool Physics::AddOrDefer(DynamicObject* pBody, bool moving)
{
    const Deferred add = moving ? DEFERRED_ADD_MOVING : DEFERRED_ADD;
    if (DynamicObjectNode* pWaiting = FindDeferred(pBody))
    {
        if (pWaiting->m_nDeferred == DEFERRED_REMOVAL)
            pWaiting->m_nDeferred = DEFERRED_CANCELLED;    // it stays in the world
        else if (pWaiting->m_nDeferred == DEFERRED_CANCELLED && FindNode(pBody) != pWaiting)
            pWaiting->m_nDeferred = add;                    // a cancelled add, asked for again
        return true;
    }
    // A body whose removal is under way is added again once it is out.
    if (pBody->m_bInWorld)
    {
        const DynamicObjectNode* pListed = FindNode(pBody);
        if (!pListed || !pListed->m_bRemoving)
            return true;
    }
    DynamicObjectNode* pNode = NewDynamicObjectNode(pBody);
    if (!pNode)
        return false;
    pNode->m_nDeferred = add;
    pNode->m_pNextDeferred = m_pDeferredRemovalList;
    m_pDeferredRemovalList = pNode;
    ++pBody->m_nRefCount;
    return true;
}

void Physics::RemoveOrDefer(DynamicObject* pBody)
{
    if (DynamicObjectNode* pWaiting = FindDeferred(pBody))
    {
        if (pWaiting->m_nDeferred == DEFERRED_ADD || pWaiting->m_nDeferred == DEFERRED_ADD_MOVING)
            pWaiting->m_nDeferred = DEFERRED_CANCELLED;    // the add is cancelled
        else if (pWaiting->m_nDeferred == DEFERRED_CANCELLED && FindNode(pBody) == pWaiting)
            pWaiting->m_nDeferred = DEFERRED_REMOVAL;      // a withdrawn removal, asked for again
        return;                     // a second removal is ignored
    }
    DynamicObjectNode* pNode = FindNode(pBody);
    if (!pNode || pNode->m_bRemoving)
        return;
    pNode->m_nDeferred = DEFERRED_REMOVAL;
    pNode->m_pNextDeferred = m_pDeferredRemovalList;
    m_pDeferredRemovalList = pNode;
    ++pBody->m_nRefCount;
}

// Each request leaves the list before it is carried out; requests that its callbacks make join the list and are
// carried out in turn. A waiting request holds its body until it is done. Joints removed meanwhile go first, while
// their bodies are still in the world.
void Physics::CarryOutDeferredWork()
{
    RemoveDueJoints();
    while (DynamicObjectNode* pNode = m_pDeferredRemovalList)
    {
        m_pDeferredRemovalList = pNode->m_pNextDeferred;
        pNode->m_pNextDeferred = nullptr;
        const unsigned char what = pNode->m_nDeferred;
        pNode->m_nDeferred = DEFERRED_NONE;
        DynamicObject* pBody = pNode->m_pObject;
        if (what == DEFERRED_ADD || what == DEFERRED_ADD_MOVING)
            AddNow(pBody, what == DEFERRED_ADD_MOVING, pNode);
        else if (FindNode(pBody) != pNode)
            DestroyAndFree(pNode);      // a cancelled add: the node never joined the body list
        else if (what == DEFERRED_REMOVAL)
            RemoveNow(pNode);
        pBody->Release();
    }
}

void Physics::RemoveJointWhenIdle(PhysicsJoint& joint)
{
    joint.m_nFlags |= PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN | PhysicsJoint::PHYSICS_JOINT_FLAG_REMOVAL_DUE;
    ++m_nJointRemovalsDue;
}

// A due joint is found on its owner when that is in the world, else on its body B's references, one of the two
// having been in the world when it was marked. One that neither still reaches (both left the world meanwhile, in the
// world's own finalising) stays broken and goes with its owner.
void Physics::RemoveDueJoints()
{
    if (m_nJointRemovalsDue == 0)
        return;
    m_nJointRemovalsDue = 0;
    const unsigned int due = PhysicsJoint::PHYSICS_JOINT_FLAG_REMOVAL_DUE;
    for (DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_pObject;
        for (PhysicsJoint* pJoint = body.m_jointList.m_pHead; pJoint;)
        {
            PhysicsJoint* pNext = pJoint->m_pNext;
            if (pJoint->m_nFlags & due)
                body.RemoveJointNow(pJoint);
            pJoint = pNext;
        }
        for (DynamicObject::JointReference* pReference = body.m_referencingJoints.m_pHead; pReference;)
        {
            DynamicObject::JointReference* pNext = pReference->m_pNext;
            PhysicsJoint* pJoint = pReference->m_pJoint;
            if ((pJoint->m_nFlags & due) && pJoint->m_pObjectA)
                pJoint->m_pObjectA->RemoveJointNow(pJoint);
            pReference = pNext;
        }
    }
}

void Physics::LeaveBusy()
{
    if (m_nBusyDepth == 1)
        CarryOutDeferredWork();
    --m_nBusyDepth;
}

Physics::DynamicObjectNode* Physics::FindNode(const DynamicObject* pBody) const
{
    DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead;
    while (pNode && pNode->m_pObject != pBody)
        pNode = pNode->m_pNext;
    return pNode;
}

Physics::DynamicObjectNode* Physics::FindDeferred(const DynamicObject* pBody) const
{
    DynamicObjectNode* pNode = m_pDeferredRemovalList;
    while (pNode && pNode->m_pObject != pBody)
        pNode = pNode->m_pNextDeferred;
    return pNode;
}

// The compressed octree files a body by the node block the body lends it; every other index needs none. A refused
// block leaves the body unfiled in that index, which then never reports it.
void Physics::FileBody(DynamicObject& body)
{
    if (!m_pSpaceDivision)
        return;
    if (m_nSpaceDivisionTypeBuilt == SPACIAL_DIVISION_TYPE_COCTREE)
        body.AllocCTreeData();
    m_pSpaceDivision->InitialiseSpaceDivisionObject(body);
    m_pSpaceDivision->Add(body);
}

void Physics::UnfileBody(DynamicObject& body)
{
    if (!m_pSpaceDivision)
        return;
    m_pSpaceDivision->Remove(body);
    m_pSpaceDivision->FinaliseSpaceDivisionObject(body);
    if (m_nSpaceDivisionTypeBuilt == SPACIAL_DIVISION_TYPE_COCTREE)
        body.FreeCTreeData();
}

} // namespace KQ
