// CollisionFindingSupport.h
//
// What the collision-finding, intake and joint-row tests share: a log of every contact chain the host's pre-process
// callback is offered, the pairs and stored contacts of a world, a body that counts its Update calls, and a step of
// collision finding around which the bodies move as the world step moves them, without any solving.
#pragma once
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Physics.h"
#include "dynamics/TestWorld.h"
#include "maths/Construct.h"
#include <algorithm>
#include <functional>
#include <vector>

namespace KQTest
{
// Every offer of the pre-process callback while the log lives, each chain copied point by point (pNext then means
// nothing). The answer is the log's, true unless a test changes it.
class OfferLog
{
public:
    explicit OfferLog(KQ::Physics& physics) : m_physics(physics)
    {
        s_pCurrent = this;
        physics.m_pPreProcessCollisionCallBack = Offer;
    }
    ~OfferLog()
    {
        m_physics.m_pPreProcessCollisionCallBack = nullptr;
        s_pCurrent = nullptr;
    }
    OfferLog(const OfferLog&) = delete;
    OfferLog& operator=(const OfferLog&) = delete;

    static bool Offer(KQ::Collision& collision)
    {
        std::vector<KQ::Collision> chain;
        for (const KQ::Collision* pPoint = &collision; pPoint; pPoint = pPoint->pNext)
            chain.push_back(*pPoint);
        s_pCurrent->m_chains.push_back(chain);
        if (s_pCurrent->m_inspect)
            s_pCurrent->m_inspect(collision);
        return s_pCurrent->m_bAccept;
    }

    // The rows of every chain, in order of offer.
    std::vector<KQ::Collision> AllPoints() const
    {
        std::vector<KQ::Collision> points;
        for (const std::vector<KQ::Collision>& chain : m_chains)
            points.insert(points.end(), chain.begin(), chain.end());
        return points;
    }

    std::vector<std::vector<KQ::Collision>> m_chains;
    bool m_bAccept = true;
    std::function<void(KQ::Collision&)> m_inspect;     // run inside each offer, before the answer

private:
    KQ::Physics& m_physics;
    static inline OfferLog* s_pCurrent = nullptr;
};

// Every pair of the world, found through the bodies' pair lists (the world object's as well), each once.
inline std::vector<KQ::DynamicObjectPair*> WorldPairs(const KQ::Physics& physics)
{
    std::vector<KQ::DynamicObject*> bodies = WorldBodies(physics);
    bodies.push_back(physics.m_pWorldObject);
    std::vector<KQ::DynamicObjectPair*> pairs;
    for (const KQ::DynamicObject* pBody : bodies)
    {
        for (const KQ::DynamicObjectPairNode* pNode = pBody->m_pPairList; pNode; pNode = pNode->m_pNext)
        {
            if (std::find(pairs.begin(), pairs.end(), pNode->m_pPair) == pairs.end())
                pairs.push_back(pNode->m_pPair);
        }
    }
    return pairs;
}

// The stored contacts of the pair, newest first, each with its chain.
inline std::vector<const KQ::Collision*> StoredContacts(const KQ::DynamicObjectPair& pair)
{
    std::vector<const KQ::Collision*> contacts;
    for (const KQ::CollisionRecord* pRecord = pair.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
        contacts.push_back(&pRecord->m_data);
    return contacts;
}

// A body that counts the world's calls of its Update.
class ProbeBody : public KQ::DynamicObject
{
public:
    static ProbeBody* CreateNew() { return KQ::ConstructNew<ProbeBody>(); }
    void Update(float dt) override
    {
        ++m_nUpdates;
        DynamicObject::Update(dt);
    }
    int m_nUpdates = 0;
};

// What a world step does around its two collision passes, without solving anything: each moving body predicts its
// next frame, the group manager starts the step, both passes run, and the next frames become the frames.
inline void FindingStep(KQ::Physics& physics, float dt)
{
    ++physics.m_nFrameCounter;
    for (KQ::DynamicObject* pBody : MovingBodies(physics))
    {
        pBody->Update(dt);
        pBody->UpdatePreviousVelocities();
        pBody->ClearCollisions();
    }
    physics.m_pCollisionGroupMgr->Clear(true);
    physics.FindCollisions(dt, 0);
    physics.FindCollisions(dt, 1);
    for (KQ::DynamicObject* pBody : MovingBodies(physics))
        pBody->ApplyNextFrame();
}

// The type a contact was handed over with, before the groups were built.
inline unsigned int TypeOf(const KQ::Collision& collision)
{
    return collision.nFlags & KQ::k_nCollisionTypeMask;
}
} // namespace KQTest
