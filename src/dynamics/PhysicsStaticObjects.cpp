// PhysicsStaticObjects.cpp
//
// Static objects joining and leaving the world. The static object itself joins or leaves at once, even while the
// world is busy (nothing of a step walks the static list); its proxy body follows the rules of any body.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "kq/dynamics/StaticObject.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
Physics::StaticObjectNode* FindStaticNode(const Physics::StaticObjectList& list, const StaticObject* pObject)
{
    Physics::StaticObjectNode* pNode = list.m_pHead;
    while (pNode && pNode->m_pObject != pObject)
        pNode = pNode->m_pNext;
    return pNode;
}
} // namespace

// The static object joins at once; its proxy follows the rules of any body. The proxy's node is secured first,
// so that a refused block leaves the world as it was.
void Physics::AddStaticObject(StaticObject* pObject)
{
    if (!pObject || !CanTake(pObject->m_pDynamicObject) || pObject->m_bInWorld ||
        !(m_nFlags & PHYSICS_FLAG_INITIALISED))
        return;
    DynamicObject* pProxy = pObject->m_pDynamicObject;
    StaticObjectNode* pStaticNode = ConstructNew<StaticObjectNode>();
    if (!pStaticNode)
        return;
    const bool busy = IsBusy();
    if (!busy)
    {
        EnterBusy();
        RunSetupSimulation();
    }
    DynamicObjectNode* pProxyNode = nullptr;
    bool proxyTaken = true;
    if (busy)
        proxyTaken = AddOrDefer(pProxy, false);
    else if (!pProxy->m_bInWorld)
        proxyTaken = (pProxyNode = NewDynamicObjectNode(pProxy)) != nullptr;
    if (!proxyTaken)
    {
        DestroyAndFree(pStaticNode);
    }
    else
    {
        ++pObject->m_nRefCount;
        pStaticNode->m_pObject = pObject;
        AppendNode(m_staticObjectList, pStaticNode);
        pObject->m_bInWorld = 1;
        if (pProxyNode)
            AddNow(pProxy, false, pProxyNode);
    }
    if (!busy)
        LeaveBusy();
}

void Physics::RemoveStaticObject(StaticObject* pObject)
{
    if (!pObject || !CanTake(pObject->m_pDynamicObject))
        return;
    const bool busy = IsBusy();
    if (busy)
    {
        RemoveOrDefer(pObject->m_pDynamicObject);
    }
    else
    {
        EnterBusy();
        RunSetupSimulation();
        DynamicObjectNode* pNode = FindNode(pObject->m_pDynamicObject);
        if (pNode && !pNode->m_bRemoving)
            RemoveNow(pNode);
    }
    StaticObjectNode* pStaticNode = pObject->m_bInWorld ? FindStaticNode(m_staticObjectList, pObject) : nullptr;
    if (pStaticNode)
    {
        UnlinkNode(m_staticObjectList, pStaticNode);
        DestroyAndFree(pStaticNode);
        pObject->m_bInWorld = 0;
        pObject->Release();
    }
    if (!busy)
        LeaveBusy();
}

// Each static object leaves with its in-world flag cleared, so that it can join a later world.
void Physics::ReleaseStaticObjects()
{
    while (StaticObjectNode* pNode = m_staticObjectList.m_pHead)
    {
        m_staticObjectList.m_pHead = pNode->m_pNext;
        StaticObject* pObject = pNode->m_pObject;
        DestroyAndFree(pNode);
        pObject->m_bInWorld = 0;
        pObject->Release();
    }
    m_staticObjectList.m_pTail = nullptr;
}
} // namespace KQ
