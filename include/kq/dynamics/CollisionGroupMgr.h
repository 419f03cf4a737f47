// CollisionGroupMgr.h
//
// Owns every stored contact, body pair and collision group of the world, each in a pool fixed at Initialise. During a
// step it queues pairs for their tests, keeps the tested ones, builds groups of touching free bodies from the pairs
// that hold contacts, and at the next step's start dissolves the groups, giving the pairs back or keeping the
// contacts of still ones. A free body holds a moving-list node and is neither movement-disabled nor of infinite
// mass; only free bodies become members, and a member holds one extra reference while its m_pCollisionGroup is set.
#pragma once
#include "kq/maths/Pool.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/DynamicObjectPair.h"

namespace KQ
{
struct Globals;

// Inserts the second contact right after the first in its chain of points.
KQ_API void CollisionGroupMgr_Collision_SetNext(Collision* pAfter, Collision* pInserted);

// Feeds one unit contact normal to the test of whether the normals so far surround the origin, that is, block
// movement in every direction. state: 0 none yet, 1 one, 2 two, 3 three with the plane through their tips, 4
// enclosed (final). normals and plane are the test's memory, given back on each call.
KQ_API void UpdateContactNormalEnclosure(Vec3 normals[3], int& state, Vec3& plane, const Vec3& normal);

class KQ_API CollisionGroupMgr
{
public:
    struct PairQueue
    {
        DynamicObjectPairRecord* m_pHead;
        DynamicObjectPairRecord* m_pTail;
    };

    // One entry of the ordering scratch: a sort key and the pair or member node it stands for.
    struct SortRecord
    {
        float m_fKey;
        void* m_pItem;
    };

    CollisionGroupMgr();
    ~CollisionGroupMgr();               // Finalise, then the pools

    // Finalises first when already set up. The contact, member-node and group pools hold the globals' contact
    // limit each, the pair pool its pair limit; maxCollisions is the merge limit. A refused block leaves that pool
    // empty. Null globals leave every pool empty.
    void Initialise(Globals* pGlobals, int maxCollisions);
    // Clear(false), then the contact, member-node and group pools and the scratch are given back.
    void Finalise();
    // The start of a step: dissolves every group (its pairs queued again); then, without keep, gives every pair
    // back; with keep, keeps the contacts of pairs whose bodies are still and regroups them.
    void Clear(bool keep);

    // ---- Contacts -------------------------------------------------------------------------------------------

    // A copy of the contact at the head of the pair's list, its chain cut; null when the contact pool is empty.
    Collision* AddCollision(DynamicObjectPair& pair, const Collision& collision);
    Collision* AddCollisionToPair(DynamicObjectPair& pair, Collision& collision);   // the same, for ghost contacts
    // A copy of the contact inserted right after `after` in its chain; nothing when the contact pool is empty.
    void AddChainedCollision(Collision& after, const Collision& collision);
    // The contact and every point chained after it go back to the pool; the contact must be in no pair's list.
    void FreeCollisionChain(Collision* pCollision);
    void FreePairCollisions(DynamicObjectPair& pair);

    // ---- Pairs ----------------------------------------------------------------------------------------------

    DynamicObjectPair* AllocPair();     // cleared, in no list; null when the pair pool is empty
    // Pending: at the head of the queue when body A's shape is a polygon mesh, else at its tail.
    void QueuePair(DynamicObjectPair* pPair);
    void RequeuePair(DynamicObjectPair& pair);      // out of whatever list holds it, out of its group, queued
    DynamicObjectPair* PopPendingPair();            // the first pending pair, moved to the processed list
    DynamicObjectPair* GetFirstPendingPair();
    void AddToProcessedList(DynamicObjectPair* pPair);
    // Contacts freed, out of its list, both bodies told and unlinked, back to the pool.
    void ReleasePair(DynamicObjectPair& pair);
    // Puts a kept pending pair back in a group with its contacts reset for the new step.
    void RegroupPair(DynamicObjectPair& pair);

    // ---- Groups ---------------------------------------------------------------------------------------------

    // A new group at the head of the active list with a member for a, then for b, each when given; null, with
    // nothing changed, when the group pool or the member-node pool cannot supply all of it.
    CollisionGroup* NewGroup(DynamicObject* pA, DynamicObject* pB);
    // Moves from's members and pairs into into and gives from back; null, with nothing changed, when the two
    // contact counts sum to the merge limit or more.
    CollisionGroup* MergeGroups(CollisionGroup* pInto, CollisionGroup* pFrom);
    void ReleaseGroupPairs(CollisionGroup& group);
    // The body leaves its group as it would when the group is dissolved: its member node back to the pool, its group
    // pointer cleared and its extra reference given back. For a body leaving the world, whose group lives on until
    // the next step's clear. A body in no group changes nothing.
    void RemoveMember(DynamicObject& body);
    // The end of collision finding: groups the processed pairs that hold contacts, then counts and classifies each
    // group's contacts.
    void BuildGroups();

    // ---- Fields ---------------------------------------------------------------------------------------------

    Globals* m_pGlobals;
    Pool<Collision, false> m_collisionPool;
    Pool<DynamicObject*, false> m_objectNodePool;   // member nodes
    Pool<CollisionGroup, false> m_groupPool;
    CollisionGroupRecord* m_pActiveGroupList;       // groups in use, newest first
    Pool<DynamicObjectPair, false> m_pairPool;
    PairQueue m_processedPairList;      // taken from the pending queue and not (yet) in a group
    PairQueue m_pendingPairQueue;       // waiting for their pair tests
    unsigned long long m_nSpare;        // cleared, never read
    int m_nMaxNumCollisions;            // the merge limit
    int m_nNumCollisionsInUse;          // contact records taken from the pool

    // The groups' ordering scratch, made at Initialise with room for every pair of the pair pool and every node of
    // the member-node pool, so that no group can outgrow it whatever limits the world is given later. Null, room 0,
    // when its block was refused: groups are then left in their order.
    SortRecord* m_pSortRecords;
    int m_nNumSortRecords;

private:
    CollisionRecord* TakeCollision(const Collision& collision);
    void UnlinkPair(DynamicObjectPairRecord* pRecord);
    void PushPairToGroup(DynamicObjectPairRecord* pRecord, CollisionGroup& group);
    bool AddMember(CollisionGroup& group, DynamicObject* pBody);
    CollisionGroup* ChooseGroup(DynamicObjectPair& pair);
    void DissolveMembers(CollisionGroup& group);
    void ReturnGroup(CollisionGroupRecord* pRecord);
    void ExchangeProcessedAndPending();
    void DissolveGroupForNewStep(CollisionGroupRecord* pRecord);
    void KeepOrReleasePending();
    void GroupProcessedPairs();
    void CountGroup(CollisionGroupRecord* pRecord);
    void MovePairToProcessedList(DynamicObjectPairRecord* pRecord);
};
} // namespace KQ
