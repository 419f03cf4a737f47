// PairWorld.h
//
// The world stand-in with a collision group manager in it, for the tests of pairs, contacts and groups: bodies made
// here reach the manager through their globals, as bodies in a world do, while staying outside any world. The
// manager is finalised before the bodies are let go, so that every pair is given back to living bodies.
//
// CheckManager walks everything the manager and the bodies hold and reports the first broken rule: every pool's
// items in use plus free make its capacity, the contact count is exact, each pair sits in exactly one list whose
// links and tail are right and in both of its bodies' lists, and each body in a group holds one extra reference.
#pragma once
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/WorldStandIn.h"
#include <gtest/gtest.h>
#include <vector>

namespace KQTest
{
struct PairLimits
{
    int nMaxNumCollisions = 64;
    int nMaxNumObjectPairs = 64;
    int nSlowSolverMaxNumCollisions = 128;
    int nSlowSolverMaxNumObjects = 129;
};

class PairWorld
{
public:
    explicit PairWorld(const PairLimits& limits = PairLimits());
    ~PairWorld();                       // Finalise, then the bodies
    PairWorld(const PairWorld&) = delete;
    PairWorld& operator=(const PairWorld&) = delete;

    // The manager given back and set up again with the current limits of the globals.
    void Rebuild();
    // Gives back every pair and contact; the bodies stay.
    void Finalise() { m_mgr.Finalise(); }

    // A unit sphere body at the position, reaching the manager; moving (a moving-list node, IN_MOVING_LIST) when
    // asked. Rest candidate, as every fresh body is.
    KQ::DynamicObject* AddBody(bool moving = true, const KQ::Vec3& position = KQ::Vec3());
    // A moving ghost: its contacts are reported, never grouped or solved.
    KQ::DynamicObject* AddGhost()
    {
        KQ::DynamicObject* pGhost = AddBody();
        pGhost->m_nFlags |= KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;
        return pGhost;
    }
    // A body on an empty polygon mesh: movement-disabled, of infinite mass, never moving.
    KQ::DynamicObject* AddMeshBody();
    void SetMoving(KQ::DynamicObject& body, bool moving);

    // A shape contact from b towards a at the point, with `chained` further points stored behind it.
    KQ::Collision* AddContact(KQ::DynamicObjectPair& pair, const KQ::Vec3& position = KQ::Vec3(),
                              const KQ::Vec3& normal = KQ::Vec3(0, 1, 0), int chained = 0, unsigned int flags = 0);

    // The pair of the two bodies, made when missing.
    KQ::DynamicObjectPair* Pair(KQ::DynamicObject& a, KQ::DynamicObject& b) { return a.GetPair(b, true); }

    ::testing::AssertionResult CheckManager();

    // Items of each pool on its free list, counted by taking them all and giving them back in reverse order, which
    // leaves the free list exactly as it was.
    int FreeCollisions() { return CountFree(m_mgr.m_collisionPool); }
    int FreePairs() { return CountFree(m_mgr.m_pairPool); }
    int FreeGroups() { return CountFree(m_mgr.m_groupPool); }
    int FreeMemberNodes() { return CountFree(m_mgr.m_objectNodePool); }

    // The pairs of each list, in order.
    static std::vector<KQ::DynamicObjectPair*> Pairs(KQ::DynamicObjectPairRecord* pHead);
    std::vector<KQ::DynamicObjectPair*> Pending() { return Pairs(m_mgr.m_pendingPairQueue.m_pHead); }
    std::vector<KQ::DynamicObjectPair*> Processed() { return Pairs(m_mgr.m_processedPairList.m_pHead); }
    std::vector<KQ::CollisionGroup*> Groups();
    static std::vector<KQ::DynamicObject*> Members(const KQ::CollisionGroup& group);
    // The stored contacts of the pair, newest first (first points only).
    static std::vector<KQ::Collision*> Contacts(const KQ::DynamicObjectPair& pair);

    // Pending pairs popped into the processed list, as collision finding leaves them.
    void PopAll()
    {
        while (m_mgr.PopPendingPair())
            ;
    }
    // The end of collision finding: every pending pair popped, then the groups built.
    void EndFinding()
    {
        PopAll();
        m_mgr.BuildGroups();
    }

    WorldStandIn m_world;
    KQ::CollisionGroupMgr m_mgr;
    std::vector<KQ::DynamicObject*> m_bodies;

private:
    template <class PoolType>
    static int CountFree(PoolType& pool)
    {
        std::vector<typename PoolType::Item*> taken;
        while (typename PoolType::Item* pItem = pool.Alloc())
            taken.push_back(pItem);
        for (size_t i = taken.size(); i > 0; --i)
            pool.Free(taken[i - 1]);
        return static_cast<int>(taken.size());
    }
};
} // namespace KQTest
