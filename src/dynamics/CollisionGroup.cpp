// CollisionGroup.cpp
//
// A group's answers to the step: which solver path it needs, and the order of its pairs and members for the solver.
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"
#include "kq/maths/RandFunc.h"
#include "dynamics/HeapSort.h"
#include "dynamics/PoolLinks.h"
#include "dynamics/SortGravity.h"

namespace KQ
{
namespace
{
// Minus the mean height of the pair's first points along the gravity: the lowest pairs get the smallest keys.
float PairKey(const DynamicObjectPair& pair, const Vec3& gravity)
{
    float sum = 0.0f;
    int count = 0;
    for (const CollisionRecord* pRecord = pair.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
    {
        sum += Dot(pRecord->m_data.v3Position, gravity);
        ++count;
    }
    return count > 0 ? -(sum / static_cast<float>(count)) : 0.0f;
}

bool HasJoints(const DynamicObject& body)
{
    return body.m_jointList.m_pHead || body.m_referencingJoints.m_pHead;
}

template <class Item>
int CountItems(const Item* pHead)
{
    int count = 0;
    for (; pHead; pHead = pHead->m_pNext)
        ++count;
    return count;
}
} // namespace

CollisionGroup::CollisionGroup()
    : m_pGlobals(nullptr), m_pPairList(nullptr), m_pObjectList(nullptr), m_nNumCollisions(0), m_nNumObjects(0),
      m_nSpare{ 0, 0 }, m_pCollisionGroupMgr(nullptr), m_bUseFastSolver(0), m_bFixedObjectMoving(0)
{
}

CollisionGroup::~CollisionGroup()
{
    Finalise();
}

void CollisionGroup::Initialise(Globals* pGlobals, CollisionGroupMgr* pCollisionGroupMgr)
{
    m_pGlobals = pGlobals;
    m_pCollisionGroupMgr = pCollisionGroupMgr;
    m_nNumCollisions = 0;
    m_nSpare[0] = 0;
    m_nSpare[1] = 0;
    m_bUseFastSolver = 0;
    m_bFixedObjectMoving = 0;
}

void CollisionGroup::Finalise()
{
    m_pGlobals = nullptr;
    m_nNumCollisions = 0;
    m_pObjectList = nullptr;
    m_nSpare[0] = 0;
    m_nSpare[1] = 0;
}

// A group without settings has no solver limits to exceed.
bool CollisionGroup::IsTooLargeForSlowSolver() const
{
    if (m_bUseFastSolver)
        return true;
    return m_pGlobals && (m_nNumCollisions > m_pGlobals->m_nSlowSolverMaxNumCollisions ||
                          m_nNumObjects > m_pGlobals->m_nSlowSolverMaxNumObjects);
}

// The three draws come first and on every call, so that the random sequence does not depend on which groups are
// sorted.
void CollisionGroup::SortForSolver(bool, int pass)
{
    const unsigned int u1 = RandFunc::KqRandInt();
    const unsigned int u2 = RandFunc::KqRandInt();
    const unsigned int u3 = RandFunc::KqRandInt();
    if (!m_pGlobals || !m_pGlobals->m_pPhysics || !m_pCollisionGroupMgr)
        return;
    const bool bTooLarge = IsTooLargeForSlowSolver();
    if (!bTooLarge)
        SortPairs(JitteredGravity(m_pGlobals->m_pPhysics->m_v3Gravity, u1, u2, u3));
    if (!bTooLarge || pass != 0)
        SortMembers(bTooLarge);
}

void CollisionGroup::SortPairs(const Vec3& jitteredGravity)
{
    CollisionGroupMgr::SortRecord* pRecords = m_pCollisionGroupMgr->m_pSortRecords;
    const int count = CountItems(m_pPairList);
    if (count > m_pCollisionGroupMgr->m_nNumSortRecords)
        return;             // no scratch (its block was refused): the pairs keep their order
    int n = 0;
    for (DynamicObjectPairRecord* pRecord = m_pPairList; pRecord; pRecord = pRecord->m_pNext)
        pRecords[n++] = { PairKey(pRecord->m_data, jitteredGravity), pRecord };
    HeapSort(pRecords, count);
    RelinkInOrder(m_pPairList, count,
                  [&](int i) { return static_cast<DynamicObjectPairRecord*>(pRecords[i].m_pItem); });
}

// Keyed by object number. With jointedOnly, the members with joints are sorted to the head and the others follow
// in their previous order.
void CollisionGroup::SortMembers(bool jointedOnly)
{
    CollisionGroupMgr::SortRecord* pRecords = m_pCollisionGroupMgr->m_pSortRecords;
    const int count = CountItems(m_pObjectList);
    if (count > m_pCollisionGroupMgr->m_nNumSortRecords)
        return;
    int sorted = 0;
    for (MemberNode* pNode = m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        if (!jointedOnly || HasJoints(*pNode->m_data))
            pRecords[sorted++] = { static_cast<float>(pNode->m_data->m_nObjectNumber), pNode };
    }
    int n = sorted;
    for (MemberNode* pNode = m_pObjectList; pNode && jointedOnly; pNode = pNode->m_pNext)
    {
        if (!HasJoints(*pNode->m_data))
            pRecords[n++] = { 0.0f, pNode };
    }
    HeapSort(pRecords, sorted);
    RelinkInOrder(m_pObjectList, count, [&](int i) { return static_cast<MemberNode*>(pRecords[i].m_pItem); });
}

bool CollisionGroup::ContainsPair(const DynamicObjectPair* pPair) const
{
    for (const DynamicObjectPairRecord* pRecord = m_pPairList; pRecord; pRecord = pRecord->m_pNext)
    {
        if (&pRecord->m_data == pPair)
            return true;
    }
    return false;
}

void CollisionGroup::NoOperation()
{
}
} // namespace KQ
