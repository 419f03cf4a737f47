// PairWorld.cpp
#include "dynamics/PairWorld.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include <algorithm>
#include <set>
#include <sstream>

namespace KQTest
{
namespace
{
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;

// Longer than any list a test makes: a list that runs on past it has a cycle.
constexpr size_t k_nLongestList = 100000;

// Every item's previous-slot link names the slot that points at it; with a tail, the tail is the last item.
template <class Item>
bool LinksHold(Item* const& head, const Item* const* pTail, int& count)
{
    // The count restarts here, so callers can reuse one variable across walks. After a false
    // return it holds only the items reached so far.
    count = 0;
    // The head is taken by reference because its address is compared: the first item must point
    // back at the caller's own head slot, and a copy would have another address. For a list a, b,
    // a's link must be the address of the head and b's the address of a.m_pNext.
    Item* const* ppSlot = &head;
    const Item* pLast = nullptr;
    for (Item* pItem = head; pItem; pItem = pItem->m_pNext)
    {
        if (pItem->m_ppPrevious != ppSlot || ++count > static_cast<int>(k_nLongestList))
            return false;
        ppSlot = &pItem->m_pNext;
        pLast = pItem;
    }
    // With an empty list pLast is still null, so a tail left pointing at a removed item fails too.
    return !pTail || *pTail == pLast;
}

// The same walk as LinksHold for the pair nodes of a body, which keep no tail. The caller compares
// the count with the body's own m_nNumPairs.
bool NodeLinksHold(const DynamicObject& body, int& count)
{
    count = 0;
    KQ::DynamicObjectPairNode* const* ppSlot = &body.m_pPairList;
    for (KQ::DynamicObjectPairNode* pNode = body.m_pPairList; pNode; pNode = pNode->m_pNext)
    {
        if (pNode->m_ppPrevious != ppSlot || ++count > static_cast<int>(k_nLongestList))
            return false;
        ppSlot = &pNode->m_pNext;
    }
    return true;
}

// Compares node addresses, not pairs, so a pair's node A found in the list of B's body does not
// pass for node B.
bool ListsNode(const DynamicObject& body, const KQ::DynamicObjectPairNode* pWanted)
{
    for (const KQ::DynamicObjectPairNode* pNode = body.m_pPairList; pNode; pNode = pNode->m_pNext)
    {
        if (pNode == pWanted)
            return true;
    }
    return false;
}
} // namespace

PairWorld::PairWorld(const PairLimits& limits)
{
    // The limits go into the globals before Rebuild, which passes those globals to the manager to
    // size itself by.
    m_world.m_globals.m_nMaxNumCollisions = limits.nMaxNumCollisions;
    m_world.m_globals.m_nMaxNumObjectPairs = limits.nMaxNumObjectPairs;
    m_world.m_globals.m_nSlowSolverMaxNumCollisions = limits.nSlowSolverMaxNumCollisions;
    m_world.m_globals.m_nSlowSolverMaxNumObjects = limits.nSlowSolverMaxNumObjects;
    m_world.m_physics.m_pCollisionGroupMgr = &m_mgr;
    Rebuild();
}

PairWorld::~PairWorld()
{
    m_mgr.Finalise();
    for (DynamicObject* pBody : m_bodies)
    {
        // Detach comes first because Release gives up the reference held since CreateNew, after
        // which the body may be gone.
        WorldStandIn::Detach(*pBody);
        pBody->Release();
    }
}

void PairWorld::Rebuild()
{
    m_mgr.Initialise(&m_world.m_globals, m_world.m_globals.m_nMaxNumCollisions);
}

DynamicObject* PairWorld::AddBody(bool moving, const KQ::Vec3& position)
{
    DynamicObject* pBody = DynamicObject::CreateNew();
    pBody->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    pBody->SetPosition(position);
    m_world.Attach(*pBody);
    SetMoving(*pBody, moving);
    // The list takes over the reference from CreateNew and the destructor releases it once, so a
    // test must not release the returned body itself.
    m_bodies.push_back(pBody);
    return pBody;
}

DynamicObject* PairWorld::AddMeshBody()
{
    DynamicObject* pBody = DynamicObject::CreateNew();
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    pBody->Initialise(pMesh);
    // Gives up this function's own reference, leaving the mesh to the body that was initialised
    // with it.
    pMesh->Release();
    m_world.Attach(*pBody);
    m_bodies.push_back(pBody);
    return pBody;
}

void PairWorld::SetMoving(DynamicObject& body, bool moving)
{
    if (moving)
    {
        m_world.MarkMoving(body);
        return;
    }
    // The node pointer and the flag are cleared together so that they agree. Nothing is unlinked
    // or freed here.
    body.m_pMovingListNode = nullptr;
    body.m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
}

KQ::Collision* PairWorld::AddContact(DynamicObjectPair& pair, const KQ::Vec3& position, const KQ::Vec3& normal,
                                     int chained, unsigned int flags)
{
    // One local contact is the pattern for the first point and the chained ones; only its position
    // changes between calls.
    KQ::Collision contact;
    contact.pObjectA = pair.m_pObjectA;
    contact.pObjectB = pair.m_pObjectB;
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.nFlags = KQ::COLLISION_TYPE_SHAPE | flags;
    KQ::Collision* pStored = m_mgr.AddCollision(pair, contact);
    // When the manager stores nothing, pStored is null: the loop is skipped and the caller gets
    // null.
    for (int i = 0; pStored && i < chained; ++i)
    {
        // Steps along x from the first point: with chained 2 and a position at the origin, the
        // further points lie at x = 0.1 and 0.2.
        contact.v3Position = position + KQ::Vec3(0.1f * static_cast<float>(i + 1), 0.0f, 0.0f);
        m_mgr.AddChainedCollision(*pStored, contact);
    }
    return pStored;
}

std::vector<DynamicObjectPair*> PairWorld::Pairs(KQ::DynamicObjectPairRecord* pHead)
{
    std::vector<DynamicObjectPair*> pairs;
    // The length bound ends the walk even on a cyclic list, so the broken links can be reported
    // instead of hanging the test.
    for (; pHead && pairs.size() < k_nLongestList; pHead = pHead->m_pNext)
        pairs.push_back(&pHead->m_data);
    return pairs;
}

std::vector<CollisionGroup*> PairWorld::Groups()
{
    std::vector<CollisionGroup*> groups;
    for (KQ::CollisionGroupRecord* pRecord = m_mgr.m_pActiveGroupList; pRecord && groups.size() < k_nLongestList;
         pRecord = pRecord->m_pNext)
        groups.push_back(&pRecord->m_data);
    return groups;
}

std::vector<DynamicObject*> PairWorld::Members(const CollisionGroup& group)
{
    std::vector<DynamicObject*> members;
    for (const CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode && members.size() < k_nLongestList;
         pNode = pNode->m_pNext)
        members.push_back(pNode->m_data);
    return members;
}

std::vector<KQ::Collision*> PairWorld::Contacts(const DynamicObjectPair& pair)
{
    std::vector<KQ::Collision*> contacts;
    for (KQ::CollisionRecord* pRecord = pair.m_pCollisionList; pRecord && contacts.size() < k_nLongestList;
         pRecord = pRecord->m_pNext)
        contacts.push_back(&pRecord->m_data);
    return contacts;
}

::testing::AssertionResult PairWorld::CheckManager()
{
    KQ::CollisionGroupMgr& mgr = m_mgr;
    // Each broken rule adds its phrase and the checks go on, so one failure can name several
    // faults.
    std::ostringstream fault;
    // Fills up as the pending, processed and group lists are walked. The later checks of the
    // bodies and of the pair pool need it complete.
    std::set<const DynamicObjectPair*> pairs;
    std::set<const DynamicObject*> members;
    int points = 0;

    // A pair's own record: found once, its contacts' links right, listed by both bodies.
    auto checkPair = [&](const DynamicObjectPair& pair, const CollisionGroup* pGroup, bool bPending) {
        if (!pairs.insert(&pair).second)
            fault << "a pair is in two lists; ";
        if (pair.m_pCollisionGroup != pGroup)
            fault << "a pair names the wrong group; ";
        if (((pair.m_nFlags & DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING) != 0) != bPending)
            fault << "a pair's pending flag disagrees with its list; ";
        int contacts = 0;
        if (!LinksHold(pair.m_pCollisionList, static_cast<const KQ::CollisionRecord* const*>(nullptr), contacts))
            fault << "a contact list's links are broken; ";
        // Chained points count as well: a contact with two points behind it adds 3.
        for (const KQ::CollisionRecord* pRecord = pair.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
        {
            for (const KQ::Collision* pPoint = &pRecord->m_data; pPoint; pPoint = pPoint->pNext)
                ++points;
        }
        // The null tests stand first because ListsNode dereferences both bodies.
        if (!pair.m_pObjectA || !pair.m_pObjectB || pair.m_nodeA.m_pPair != &pair || pair.m_nodeB.m_pPair != &pair ||
            !ListsNode(*pair.m_pObjectA, &pair.m_nodeA) || !ListsNode(*pair.m_pObjectB, &pair.m_nodeB))
            fault << "a pair is missing from a body's list; ";
    };

    int count = 0;
    if (!LinksHold(mgr.m_pendingPairQueue.m_pHead, &mgr.m_pendingPairQueue.m_pTail, count))
        fault << "the pending queue's links or tail are broken; ";
    for (DynamicObjectPair* pPair : Pending())
        checkPair(*pPair, nullptr, true);
    if (!LinksHold(mgr.m_processedPairList.m_pHead, &mgr.m_processedPairList.m_pTail, count))
        fault << "the processed list's links or tail are broken; ";
    for (DynamicObjectPair* pPair : Processed())
        checkPair(*pPair, nullptr, false);

    int groups = 0;
    if (!LinksHold(mgr.m_pActiveGroupList, static_cast<const KQ::CollisionGroupRecord* const*>(nullptr), groups))
        fault << "the active list's links are broken; ";
    int memberNodes = 0;
    for (CollisionGroup* pGroup : Groups())
    {
        if (pGroup->m_pCollisionGroupMgr != &mgr || pGroup->m_pGlobals != &m_world.m_globals)
            fault << "a group is not bound to the manager; ";
        if (!LinksHold(pGroup->m_pPairList, static_cast<const KQ::DynamicObjectPairRecord* const*>(nullptr), count))
            fault << "a group's pair links are broken; ";
        for (DynamicObjectPair* pPair : Pairs(pGroup->m_pPairList))
            checkPair(*pPair, pGroup, false);
        if (!LinksHold(pGroup->m_pObjectList, static_cast<const CollisionGroup::MemberNode* const*>(nullptr), count))
            fault << "a group's member links are broken; ";
        // Must follow the member walk directly, since count is overwritten by the next list
        // checked.
        memberNodes += count;
        for (DynamicObject* pBody : Members(*pGroup))
        {
            // A body that names another group is not inserted, so the body check further down can
            // report it as well.
            if (pBody->m_pCollisionGroup != pGroup || !members.insert(pBody).second)
                fault << "a member names another group or is in two; ";
        }
    }

    for (const DynamicObject* pBody : m_bodies)
    {
        // NodeLinksHold runs first because it sets the count that the second test reads.
        if (!NodeLinksHold(*pBody, count) || count != pBody->m_nNumPairs)
            fault << "a body's pair list or count is broken; ";
        for (const KQ::DynamicObjectPairNode* pNode = pBody->m_pPairList; pNode; pNode = pNode->m_pNext)
        {
            if (!pairs.count(pNode->m_pPair))
                fault << "a body lists a pair the manager does not hold; ";
        }
        const bool bGrouped = pBody->m_pCollisionGroup != nullptr;
        // Works both ways: a body naming a group must be among the members found, and a body
        // without one must not be.
        if (bGrouped != (members.count(pBody) != 0))
            fault << "a body's group is not the one holding it; ";
        // One reference belongs to m_bodies and one more to a group, so 1 is right for a loose
        // body and 2 for a grouped one. A test holding its own reference would fail here.
        if (pBody->m_nRefCount != 1 + (bGrouped ? 1 : 0))
            fault << "a body holds " << pBody->m_nRefCount << " references; ";
    }

    if (points != mgr.m_nNumCollisionsInUse)
        fault << points << " points stored but " << mgr.m_nNumCollisionsInUse << " counted in use; ";
    // A sum below the capacity means an item was lost, above it that one was counted twice. In a
    // pool of 64 with 3 points in use, 61 must be free.
    if (FreeCollisions() + mgr.m_nNumCollisionsInUse != mgr.m_collisionPool.GetBlockSize())
        fault << "contacts in use and free do not make the pool; ";
    if (FreePairs() + static_cast<int>(pairs.size()) != mgr.m_pairPool.GetBlockSize())
        fault << "pairs in lists and free do not make the pool; ";
    if (FreeGroups() + groups != mgr.m_groupPool.GetBlockSize())
        fault << "groups in use and free do not make the pool; ";
    if (FreeMemberNodes() + memberNodes != mgr.m_objectNodePool.GetBlockSize())
        fault << "member nodes in use and free do not make the pool; ";

    const std::string text = fault.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text;
}
} // namespace KQTest
