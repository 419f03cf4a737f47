// DynamicObjectPair.h
//
// Two bodies that may touch, with the contacts stored for them. The collision group manager owns every pair in a
// fixed pool and threads it, through its pool item's links, into exactly one of its lists: the pool's free list,
// the pending queue, the processed list or a group's pair list. Each of the two bodies lists the pair through a
// node of its own (m_nodeA in body A's list, m_nodeB in body B's), so a pair leaves everything in constant time.
#pragma once
#include "kq/maths/Pool.h"
#include "kq/collision/Collision.h"
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
class CollisionGroup;

// A stored contact: the contact record with the two pool links that thread it into its pair's contact list.
// Further points of the same contact hang on its pNext and are in no list.
typedef Pool<Collision, false>::Item CollisionRecord;

// The list heads of the manager and of groups are typed as pool items, not bare records, so that an item's
// previous-slot link can point at a head as at any other item's next link.
struct DynamicObjectPair
{
    // Bits of m_nFlags.
    enum Flag : unsigned int
    {
        DYNAMIC_OBJECT_PAIR_FLAG_PENDING = 0x1,         // waits in the pending queue for its pair test
        DYNAMIC_OBJECT_PAIR_FLAG_INVALIDATED = 0x2      // its stored contacts may not be kept into the next step
    };

    DynamicObject* m_pObjectA;          // the body whose CreatePair made the pair
    DynamicObject* m_pObjectB;
    CollisionGroup* m_pCollisionGroup;  // the group holding the pair in this step; null otherwise
    CollisionRecord* m_pCollisionList;  // stored contacts, newest first
    DynamicObjectPairNode m_nodeA;      // the pair's entry in body A's pair list
    DynamicObjectPairNode m_nodeB;      // the pair's entry in body B's pair list
    unsigned int m_nFlags;
};

typedef Pool<DynamicObjectPair, false>::Item DynamicObjectPairRecord;

static_assert(sizeof(DynamicObjectPair) == (sizeof(void*) == 8 ? 88 : 44), "DynamicObjectPair layout");
static_assert(sizeof(DynamicObjectPairRecord) == (sizeof(void*) == 8 ? 104 : 52), "DynamicObjectPair record");
} // namespace KQ
