// PhysicsParts.h
//
// What the world's source files share: the one cast from an index entry to the body it is, the rest that every way
// out of the moving list gives a body, and the world's singly linked lists with head and tail.
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"

namespace KQ
{
// Only bodies are filed in the world's index, each through its SpaceDivisionObject base.
inline DynamicObject& BodyOf(SpaceDivisionObject& candidate)
{
    return static_cast<DynamicObject&>(candidate);
}

// Velocities zero, the next frame and its centre of mass those of the frame, out of the moving list by its flags
// (the caller deals with the node), rest requested and a rest candidate, the world box refreshed; the line records
// are left as they are.
void StopBody(DynamicObject& body);

// StopBody with the body's line records cleared first.
void PutBodyAtRest(DynamicObject& body);

// Some pair of the body holds a stored contact.
bool HasContacts(const DynamicObject& body);

// A body-list node for the body, in no list; null when the memory manager has no block.
Physics::DynamicObjectNode* NewDynamicObjectNode(DynamicObject* pBody);

template <class List, class Node>
void AppendNode(List& list, Node* pNode)
{
    pNode->m_pNext = nullptr;
    if (list.m_pTail)
        list.m_pTail->m_pNext = pNode;
    else
        list.m_pHead = pNode;
    list.m_pTail = pNode;
}

// The list must hold the node; the walk finds the node before it, which becomes the tail when the node was.
template <class List, class Node>
void UnlinkNode(List& list, Node* pNode)
{
    Node* pPrevious = nullptr;
    for (Node* pWalk = list.m_pHead; pWalk != pNode; pWalk = pWalk->m_pNext)
        pPrevious = pWalk;
    if (pPrevious)
        pPrevious->m_pNext = pNode->m_pNext;
    else
        list.m_pHead = pNode->m_pNext;
    if (list.m_pTail == pNode)
        list.m_pTail = pPrevious;
    pNode->m_pNext = nullptr;
}
} // namespace KQ
