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
// so that a refused block leaves the world as it was. The set-up may run the host's resting callbacks, which may give
// back the host's last reference on the object, give it a new proxy (it is not in the world yet) or add it
// themselves: the call holds the object until it ends, and reads its proxy and its in-world flag after the set-up.
void Physics::AddStaticObject(StaticObject* pObject)
{
    if (!pObject || !CanTake(pObject->m_pDynamicObject) || pObject->m_bInWorld ||
        !(m_nFlags & PHYSICS_FLAG_INITIALISED))
        return;
    ++pObject->m_nRefCount;
    const bool busy = IsBusy();
    if (!busy)
    {
        EnterBusy();
        RunSetupSimulation();
    }
    DynamicObject* pProxy = pObject->m_pDynamicObject;
    StaticObjectNode* pStaticNode =
        CanTake(pProxy) && !pObject->m_bInWorld ? ConstructNew<StaticObjectNode>() : nullptr;
    if (pStaticNode)
    {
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
    }
    if (!busy)
        LeaveBusy();
    pObject->Release();
}

void Physics::RemoveStaticObject(StaticObject* pObject)
{
    if (!pObject || !CanTake(pObject->m_pDynamicObject))
        return;
    ++pObject->m_nRefCount;             // held across the set-up's callbacks, as for an add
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
    pObject->Release();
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
