// CollisionGroupMgrBuild.cpp
//
// The end of collision finding: the processed pairs that hold contacts are gathered into groups, then every group's
// contacts are classified: each side marked fixed for this step or not, contacts between two fixed sides freed,
// contacts with only side A fixed turned round so that A is always the free side, and the contacts against resting
// bodies counted to decide whether the group goes to the iterative path.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/CollisionGroupParts.h"
#include <utility>
#include "dynamics/StepTimers.h"

namespace KQ
{
namespace
{
constexpr unsigned int k_nFixedFlags = COLLISION_FLAG_A_FIXED_THIS_STEP | COLLISION_FLAG_B_FIXED_THIS_STEP;

// One point seen from the other side: bodies, shapes (not a joint row's joint), attributes, normal and the A/B bits
// exchanged, the cached responses dropped. A turned-round joint row keeps its joint in pCollisionObjectA, or a
// breakable joint whose owner rests would never break.
void Reverse(Collision& point)
{
    std::swap(point.pObjectA, point.pObjectB);
    if (!(point.nFlags & k_nJointRowFlags))
        std::swap(point.pCollisionObjectA, point.pCollisionObjectB);
    std::swap(point.nAttributeA, point.nAttributeB);
    point.v3Normal = -point.v3Normal;
    ClearResponses(point);
    point.nFlags = ExchangeBits(point.nFlags, COLLISION_FLAG_A_IMMOVABLE, COLLISION_FLAG_B_IMMOVABLE);
    point.nFlags = ExchangeBits(point.nFlags, COLLISION_FLAG_A_FIXED_THIS_STEP, COLLISION_FLAG_B_FIXED_THIS_STEP);
}

// A resting body that a touch may wake: no moving-list node, and not movement-disabled.
bool IsWakeable(const DynamicObject& body)
{
    return !HoldsMovingListNode(body) && !(body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED);
}

bool IsMovingImmovable(const DynamicObject& body, bool immovableContact)
{
    const bool immovable = immovableContact || (body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS);
    return immovable && HoldsMovingListNode(body) &&
           (body.m_v3LinearVelocity.GetMagnitude() > 0.0f || body.m_v3AngularVelocity.GetMagnitude() > 0.0f);
}

// What counting a group gathers over its contacts.
struct Tally
{
    int nPoints;
    int nBlocked;           // points against wakeable resting bodies, joint rows five times
    int nEnclosureState;
    Vec3 v3Normals[3];
    Vec3 v3Plane;
};

// Classifies one stored contact with its chain; false when both sides are fixed and the contact is to be freed.
bool Classify(CollisionGroup& group, Collision& collision, Tally& tally)
{
    const int points = CountChainedPoints(collision) + 1;
    const bool bFixedA = !HoldsMovingListNode(*collision.pObjectA) || (collision.nFlags & COLLISION_FLAG_A_IMMOVABLE);
    const bool bFixedB = !HoldsMovingListNode(*collision.pObjectB) || (collision.nFlags & COLLISION_FLAG_B_IMMOVABLE);
    // The fixed bits overwrite bit 20, which held the contact type until now.
    const unsigned int fixed = (bFixedA ? COLLISION_FLAG_A_FIXED_THIS_STEP : 0u) |
                               (bFixedB ? COLLISION_FLAG_B_FIXED_THIS_STEP : 0u);
    for (Collision* pPoint = &collision; pPoint; pPoint = pPoint->pNext)
        pPoint->nFlags = (pPoint->nFlags & ~k_nFixedFlags) | fixed;
    if (bFixedA && bFixedB)
        return false;
    if (bFixedA)
    {
        for (Collision* pPoint = &collision; pPoint; pPoint = pPoint->pNext)
            Reverse(*pPoint);
    }
    const DynamicObject& a = *collision.pObjectA;
    const DynamicObject& b = *collision.pObjectB;
    const bool bRestingA = IsWakeable(a);
    if (bRestingA || IsWakeable(b))
    {
        tally.nBlocked += points;
        if (collision.nFlags & COLLISION_FLAG_JOINT)
        {
            tally.nBlocked += 4 * points;
            tally.nEnclosureState = 4;
        }
        else if (!(collision.nFlags & COLLISION_FLAG_DISCARD))
        {
            // The normal runs from B towards A; the test wants it from the resting side to the other.
            const Vec3 normal = bRestingA ? -collision.v3Normal : collision.v3Normal;
            UpdateContactNormalEnclosure(tally.v3Normals, tally.nEnclosureState, tally.v3Plane, normal);
        }
    }
    if (!group.m_bUseFastSolver && !group.m_bFixedObjectMoving &&
        (IsMovingImmovable(a, (collision.nFlags & COLLISION_FLAG_A_IMMOVABLE) != 0) ||
         IsMovingImmovable(b, (collision.nFlags & COLLISION_FLAG_B_IMMOVABLE) != 0)))
        group.m_bFixedObjectMoving = 1;
    tally.nPoints += points;
    return true;
}

int CountMembers(const CollisionGroup& group)
{
    int count = 0;
    for (const CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
        ++count;
    return count;
}
} // namespace

// Out of its group, into the processed list without one.
void CollisionGroupMgr::MovePairToProcessedList(DynamicObjectPairRecord* pRecord)
{
    Unlink(pRecord);
    pRecord->m_data.m_pCollisionGroup = nullptr;
    QueuePushFront(m_processedPairList, pRecord);
}

void CollisionGroupMgr::BuildGroups()
{
    const StepPhaseTimer timer(STEP_PHASE_GROUP_BUILD);
    GroupProcessedPairs();
    ForEachItem(m_pActiveGroupList, [&](CollisionGroupRecord* pRecord) { CountGroup(pRecord); });
}

// Ghost pairs, pairs without contacts and pairs that no group can take stay in the processed list.
void CollisionGroupMgr::GroupProcessedPairs()
{
    ForEachItem(m_processedPairList.m_pHead, [&](DynamicObjectPairRecord* pRecord) {
        DynamicObjectPair& pair = pRecord->m_data;
        if (!pair.m_pCollisionList || IsGhostPair(pair))
            return;
        CollisionGroup* pGroup = ChooseGroup(pair);
        if (!pGroup)
            return;
        QueueUnlink(m_processedPairList, pRecord);
        PushPairToGroup(pRecord, *pGroup);
    });
}

// The group goes to the iterative path when the contacts against resting bodies enclose it and make at least a
// third of its points. A group left without points is dissolved.
void CollisionGroupMgr::CountGroup(CollisionGroupRecord* pRecord)
{
    CollisionGroup& group = pRecord->m_data;
    Tally tally = {};
    ForEachItem(group.m_pPairList, [&](DynamicObjectPairRecord* pPairRecord) {
        DynamicObjectPair& pair = pPairRecord->m_data;
        if (!pair.m_pCollisionList)
        {
            MovePairToProcessedList(pPairRecord);
            return;
        }
        ForEachItem(pair.m_pCollisionList, [&](CollisionRecord* pCollisionRecord) {
            if (Classify(group, pCollisionRecord->m_data, tally))
                return;
            Unlink(pCollisionRecord);
            FreeCollisionChain(&pCollisionRecord->m_data);
        });
        if ((pair.m_pObjectA->m_nFlags | pair.m_pObjectB->m_nFlags) &
            DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER)
            group.m_bUseFastSolver = 1;
    });
    group.m_nNumCollisions = tally.nPoints;
    if (tally.nEnclosureState == 4 && tally.nPoints < 3 * tally.nBlocked)
        group.m_bUseFastSolver = 1;
    group.m_nNumObjects = CountMembers(group);
    if (tally.nPoints != 0)
        return;
    DissolveMembers(group);
    ForEachItem(group.m_pPairList, [&](DynamicObjectPairRecord* pPairRecord) { MovePairToProcessedList(pPairRecord); });
    ReturnGroup(pRecord);
}
} // namespace KQ
