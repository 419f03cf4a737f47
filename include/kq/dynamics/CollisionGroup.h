// CollisionGroup.h
//
// An island of touching movable bodies that the step solves together: the pairs holding its contacts and a member
// node for each free body in it. Groups live in the collision group manager's pool, which builds, merges and
// dissolves them; the group itself answers which solver path it needs and orders its pairs and members for it.
#pragma once
#include "kq/maths/Pool.h"
#include "kq/dynamics/DynamicObjectPair.h"

namespace KQ
{
class CollisionGroupMgr;
struct Globals;

class KQ_API CollisionGroup
{
public:
    // A member: the body, with the pool links that thread it into the group's member list.
    typedef Pool<DynamicObject*, false>::Item MemberNode;

    CollisionGroup();                   // every field zero or null
    ~CollisionGroup();                  // Finalise

    // Binds the group to the world's settings and its manager; the contact count, the two spare words and both
    // flags are cleared.
    void Initialise(Globals* pGlobals, CollisionGroupMgr* pCollisionGroupMgr);
    // Globals null, contact count 0, member list null, the spare words cleared.
    void Finalise();

    // The iterative path is needed: the fast flag is set, or the group has more contacts or more members than the
    // matrix solver was built for.
    bool IsTooLargeForSlowSolver() const;
    // Orders the pairs by height along a jittered gravity, lowest first, and the members by object number (only the
    // jointed ones, placed first, when the group is too large and pass is not 0). Draws three random numbers on
    // every call. The flag is not used.
    void SortForSolver(bool flag, int pass);
    bool ContainsPair(const DynamicObjectPair* pPair) const;
    void NoOperation();

    Globals* m_pGlobals;
    DynamicObjectPairRecord* m_pPairList;   // the group's pairs
    MemberNode* m_pObjectList;          // the group's members
    int m_nNumCollisions;               // contact points, first and chained, counted by BuildGroups
    int m_nNumObjects;                  // members, counted by BuildGroups
    unsigned long long m_nSpare[2];     // cleared, never read
    CollisionGroupMgr* m_pCollisionGroupMgr;    // owner
    unsigned char m_bUseFastSolver;     // solved by the iterative path
    unsigned char m_bFixedObjectMoving; // an immovable body of the group is moving

private:
    void SortPairs(const Vec3& jitteredGravity);
    void SortMembers(bool jointedOnly);
};

typedef Pool<CollisionGroup, false>::Item CollisionGroupRecord;

static_assert(sizeof(CollisionGroup) == (sizeof(void*) == 8 ? 64 : 44), "CollisionGroup layout");
} // namespace KQ
