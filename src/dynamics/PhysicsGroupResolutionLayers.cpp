// PhysicsGroupResolutionLayers.cpp
//
// The layer passes. The bodies of a group are placed in layers outward from whatever holds them (fixed, resting or
// immovable bodies): the first layer touches such a body, each next one touches the layer before. Impulses swept
// layer by layer, with every finished layer frozen, carry the support outward without later layers pushing the
// earlier ones back.
#include "kq/dynamics/Physics.h"
#include "dynamics/GroupResolutionParts.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include <initializer_list>

namespace KQ
{
namespace
{
constexpr unsigned int k_nLayerFlags = DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN |
                                       DynamicObject::DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER |
                                       DynamicObject::DYNAMIC_OBJECT_FLAG_LAYERED;
constexpr unsigned int k_nPlaced =
    DynamicObject::DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER | DynamicObject::DYNAMIC_OBJECT_FLAG_LAYERED;
constexpr int k_nJointRowTreatments = 4;    // a joint row is treated four times in a row, a contact once

bool InGroup(const DynamicObject* pBody, const CollisionGroup& group)
{
    return pBody && pBody->m_pCollisionGroup == &group;
}

// Still to be placed in a layer: moving, movable and not yet layered.
bool IsOpen(const DynamicObject* pBody)
{
    const unsigned int mask = DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                              DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED |
                              DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS | DynamicObject::DYNAMIC_OBJECT_FLAG_LAYERED;
    return pBody && (pBody->m_nFlags & mask) == DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
}

bool IsFrozen(const DynamicObject* pBody)
{
    return pBody && (pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
}

// A list that drops what finds no room.
template <class T>
struct BoundedList
{
    T* pItems;
    int nCount;
    int nRoom;

    void Append(T item)
    {
        if (nCount < nRoom)
            pItems[nCount++] = item;        // full: the item is lost, the layers go on
    }
};

// Every stored contact of the pair onto the contact list.
void AppendContacts(const DynamicObjectPair& pair, BoundedList<Collision*>& contacts)
{
    for (CollisionRecord* pRecord = pair.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
        contacts.Append(&pRecord->m_data);
}

// The contact list in pieces: visit(contact) for each contact up to a null, then atNull() for that null.
template <class Visit, class AtNull>
void WalkLayers(Collision** contacts, int contactCount, Visit visit, AtNull atNull)
{
    for (int i = 0; i < contactCount; ++i)
    {
        if (contacts[i])
            visit(*contacts[i]);
        else
            atNull();
    }
}

// Freezes the next layer of the body list, from the cursor to its null, and moves the cursor past it.
void FreezeNextLayer(DynamicObject** bodies, int bodyCount, int& cursor)
{
    for (; cursor < bodyCount && bodies[cursor]; ++cursor)
        bodies[cursor]->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN;
    if (cursor < bodyCount)
        ++cursor;
}
} // namespace

// The pairs are worked from a copy, from which every pair that has been placed is taken; the rooms are never
// reached by a group of the group manager's pools, but writes stop at them.
void Physics::CreatePropagationLists(CollisionGroup& group, DynamicObject** bodies, int& bodyCount, int bodyRoom,
                                     Collision** contacts, int& contactCount, int contactRoom)
{
    BoundedList<DynamicObject*> bodyList = { bodies, 0, bodyRoom };
    BoundedList<Collision*> contactList = { contacts, 0, contactRoom };
    int pairCount = 0;
    for (DynamicObjectPairRecord* pRecord = group.m_pPairList; pRecord; pRecord = pRecord->m_pNext)
    {
        DynamicObjectPair& pair = pRecord->m_data;
        for (DynamicObject* pBody : { pair.m_pObjectA, pair.m_pObjectB })
        {
            if (InGroup(pBody, group))
                pBody->m_nFlags &= ~k_nLayerFlags;
        }
        if (pairCount < m_nLayerPairRoom)
            m_ppLayerPairs[pairCount++] = &pair;        // full: the pair is left out of the layers
    }
    bool placedContacts = true;
    while (placedContacts)
    {
        placedContacts = false;
        const int layerStart = bodyList.nCount;
        int kept = 0;
        for (int i = 0; i < pairCount; ++i)
        {
            DynamicObjectPair& pair = *m_ppLayerPairs[i];
            if (IsOpen(pair.m_pObjectA) == IsOpen(pair.m_pObjectB))
            {
                m_ppLayerPairs[kept++] = &pair;
                continue;
            }
            if (!pair.m_pCollisionList)
                continue;
            placedContacts = true;
            for (DynamicObject* pBody : { pair.m_pObjectA, pair.m_pObjectB })
            {
                if (InGroup(pBody, group) && !(pBody->m_nFlags & k_nPlaced))
                {
                    bodyList.Append(pBody);
                    pBody->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER;
                }
            }
            AppendContacts(pair, contactList);
        }
        pairCount = kept;
        // Contacts between two bodies of this layer, or with a body outside the group, reach the layer too.
        for (int i = 0; i < pairCount; ++i)
        {
            const DynamicObjectPair& pair = *m_ppLayerPairs[i];
            bool inLayer = pair.m_pCollisionList != nullptr;
            for (const DynamicObject* pBody : { pair.m_pObjectA, pair.m_pObjectB })
            {
                inLayer = inLayer && (!InGroup(pBody, group) ||
                                      (pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER));
            }
            if (inLayer)
                AppendContacts(pair, contactList);
        }
        for (int i = layerStart; i < bodyList.nCount; ++i)
        {
            bodyList.pItems[i]->m_nFlags = (bodyList.pItems[i]->m_nFlags &
                                            ~DynamicObject::DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER) |
                                           DynamicObject::DYNAMIC_OBJECT_FLAG_LAYERED;
        }
        bodyList.Append(nullptr);
        contactList.Append(nullptr);
    }
    bodyCount = bodyList.nCount;
    contactCount = contactList.nCount;
}

// Backward, backward, forward, forward, with the plain kernels.
void Physics::PropagateCollisionsUsingPropagationList(DynamicObject**, int, Collision** contacts, int contactCount)
{
    g_fAngularImpulseScale = 1.0f;
    const float dt = m_pGlobals->m_fDt;
    auto treat = [&](Collision& contact) {
        const int treatments = (contact.nFlags & COLLISION_FLAG_JOINT) ? k_nJointRowTreatments : 1;
        for (int i = 0; i < treatments; ++i)
        {
            for (Collision* pPoint = &contact; pPoint; pPoint = pPoint->pNext)
                m_pfnDoCollision(m_pfnGetTargetSeparatingSpeed(dt, *pPoint), *pPoint);
        }
    };
    for (int sweep = 0; sweep < 2; ++sweep)
    {
        for (int i = contactCount - 1; i >= 0; --i)
        {
            if (contacts[i])
                treat(*contacts[i]);
        }
    }
    for (int sweep = 0; sweep < 2; ++sweep)
        WalkLayers(contacts, contactCount, treat, [] {});
}

// One forward sweep of the propagated kernel; at the end of each layer of contacts the next layer of bodies is
// frozen, so that contacts further out move only the bodies beyond it.
void Physics::PropagateLayeredImpulses(CollisionGroup&, DynamicObject** bodies, int bodyCount, Collision** contacts,
                                       int contactCount)
{
    const float dt = m_pGlobals->m_fDt;
    int cursor = 0;
    WalkLayers(
        contacts, contactCount,
        [&](Collision& contact) {
            if (IsFrozen(contact.pObjectA) && IsFrozen(contact.pObjectB))
                return;
            const int treatments = (contact.nFlags & COLLISION_FLAG_JOINT) ? k_nJointRowTreatments : 1;
            for (int i = 0; i < treatments; ++i)
            {
                for (Collision* pPoint = &contact; pPoint; pPoint = pPoint->pNext)
                    m_pfnDoCollisionPropagated(m_pfnGetTargetSeparatingSpeed(dt, *pPoint), 0.4f, 1.0f, *pPoint);
            }
        },
        [&] { FreezeNextLayer(bodies, bodyCount, cursor); });
}

// After the second pass's solve only the joint rows and the rigid-friction contacts are worked again, each layer of
// contacts twice, to pull drifted joints and sticking contacts back without undoing the solution elsewhere.
void Physics::PropagateLayeredImpulsesAfterSolve(CollisionGroup&, DynamicObject** bodies, int bodyCount,
                                                 Collision** contacts, int contactCount)
{
    const float dt = m_pGlobals->m_fDt;
    auto treat = [&](Collision& c) {
        if (c.nFlags & COLLISION_FLAG_JOINT)
        {
            // The angular share falls 0.665, 0.5, 0.335, 0.17 over the four repetitions.
            for (int q = 0; q < k_nJointRowTreatments; ++q)
            {
                g_fAngularImpulseScale = 0.5f * (1.33f - 0.33f * static_cast<float>(q));
                for (Collision* pPoint = &c; pPoint; pPoint = pPoint->pNext)
                    m_pfnDoCollisionPropagated(m_pfnGetTargetSeparatingSpeed(dt, *pPoint), 1.0f, 0.0f, *pPoint);
            }
            g_fAngularImpulseScale = 1.0f;
        }
        else if (c.nFlags & COLLISION_FLAG_JOINT_LIMIT)
        {
            m_pfnDoCollisionPropagated(m_pfnGetTargetSeparatingSpeed(dt, c), 0.5f, 0.0f, c);
        }
        else if (c.nFlags & COLLISION_FLAG_RIGID_FRICTION)
        {
            m_pfnDoFrictionPropagated(m_pfnGetTargetSeparatingSpeed(dt, c), 0.5f, c);
        }
    };
    int cursor = 0;
    int segmentStart = 0;
    for (int i = 0; i <= contactCount; ++i)
    {
        if (i < contactCount && contacts[i])
            continue;
        // [segmentStart, i) is one layer's contacts; a list cut short by its room ends without its null.
        for (int sweep = 0; sweep < 2; ++sweep)
        {
            for (int k = segmentStart; k < i; ++k)
                treat(*contacts[k]);
        }
        if (i < contactCount)
            FreezeNextLayer(bodies, bodyCount, cursor);
        segmentStart = i + 1;
    }
}
} // namespace KQ
