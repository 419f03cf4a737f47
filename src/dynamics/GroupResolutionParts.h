// GroupResolutionParts.h
//
// What the group resolution and the step share: the matrix path's mass multiplier, the walk over a group's stored
// contacts in the order the matrix path numbers them, and the test of whether a contact's body B moves with the
// group.
#pragma once
#include "kq/collision/Collision.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "dynamics/CollisionGroupParts.h"
#include <math.h>

namespace KQ
{
// The factor by which the matrix path multiplies a member's inverse mass and inertia, from the group's mass scale
// f (√2 over the geometric mean of its extreme masses) and spread h (half the log of their ratio). A group within
// a ratio of 50 is only scaled by 1/f; a wider one is compressed to span exactly 50, the solver seeing the masses
// √2·(m/mean)^(h50/h) with h50 half of ln 50.
constexpr float k_fHalfLnMassRatio = 1.9560115f;
constexpr float k_fLnSqrt2 = 0.3465736f;

inline float SolverMultiplier(float mass, float massScale, float spread)
{
    if (spread < k_fHalfLnMassRatio)
        return 1.0f / massScale;
    return mass / expf((logf(massScale * mass) - k_fLnSqrt2) * (k_fHalfLnMassRatio / spread) + k_fLnSqrt2);
}

// B takes part in the group's solution: present, not held fixed this step, and a member of the group. Building the
// groups puts every free body of a contact in the contact's group, so membership only fails for a body that is
// not free (one of infinite mass that holds a moving-list node, say) yet was not marked fixed: such a B is left out
// as a fixed side, since it has no place in the solver.
inline bool CountsB(const Collision& contact, const CollisionGroup& group)
{
    return contact.pObjectB && !(contact.nFlags & COLLISION_FLAG_B_FIXED_THIS_STEP) &&
           contact.pObjectB->m_pCollisionGroup == &group;
}

// visit(pair, contact) for every stored contact (first points) of every pair of the group, in list order: the
// order in which BuildMatrix numbers the constraints. The next record is taken first, so that a visitor may store a
// new contact, which goes to the head of the pair's list and is not met.
template <class Visit>
void ForEachStoredContact(CollisionGroup& group, Visit visit)
{
    for (DynamicObjectPairRecord* pPair = group.m_pPairList; pPair; pPair = pPair->m_pNext)
    {
        CollisionRecord* pRecord = pPair->m_data.m_pCollisionList;
        while (pRecord)
        {
            CollisionRecord* pNext = pRecord->m_pNext;
            visit(pPair->m_data, pRecord->m_data);
            pRecord = pNext;
        }
    }
}
} // namespace KQ
