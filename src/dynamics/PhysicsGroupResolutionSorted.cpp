// PhysicsGroupResolutionSorted.cpp
//
// The second pass's iterative path: the group's contact points sorted by height along a jittered gravity, lowest
// first, then swept back and forth with the plain kernels and with the propagated ones, each contact holding fixed
// the side that lies below along gravity so that the support reaches the stack from the ground up.
#include "kq/dynamics/Physics.h"
#include "dynamics/GroupResolutionParts.h"
#include "dynamics/SortGravity.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/maths/RandFunc.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr unsigned int k_nFrozen = DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN;
constexpr float k_fLevelShare = 0.2f;       // of |g|: a normal closer to level than this holds neither side

void Freeze(DynamicObject* pBody)
{
    if (pBody)
        pBody->m_nFlags |= k_nFrozen;
}

void Release(DynamicObject* pBody)
{
    if (pBody)
        pBody->m_nFlags &= ~k_nFrozen;
}

bool CountsBInSweep(const Collision& c)
{
    return c.pObjectB && !(c.nFlags & COLLISION_FLAG_B_FIXED_THIS_STEP);
}

float SmallerRadius(const Collision& c)
{
    const float radiusA = c.pObjectA->m_fRadius;
    return c.pObjectB && c.pObjectB->m_fRadius < radiusA ? c.pObjectB->m_fRadius : radiusA;
}

// The iteration's angular share a and impulse factor F, and the correction weight it sweeps forward with.
struct IterationScales
{
    float fAngular;
    float fFactor;
    float fCorrection;
};

IterationScales ScalesOf(int iteration, int iterations)
{
    if (iteration == 0)
        return { 1.05f, 0.25f, 3.5f };
    if (iteration == iterations - 1)
        return { 0.05f, 0.65f, 0.05f };
    return { 0.65f, 0.25f, 3.5f };
}
} // namespace

void Physics::InitialiseSortedList(CollisionGroup& group, HeapSortItem* items, int n)
{
    const unsigned int u1 = RandFunc::KqRandInt();
    const unsigned int u2 = RandFunc::KqRandInt();
    const unsigned int u3 = RandFunc::KqRandInt();
    const Vec3 gravity = JitteredGravity(m_v3Gravity, u1, u2, u3);
    int count = 0;
    ForEachStoredContact(group, [&](DynamicObjectPair&, Collision& contact) {
        for (Collision* pPoint = &contact; pPoint && count < n; pPoint = pPoint->pNext)
            items[count++] = { -Dot(pPoint->v3Position, gravity), pPoint };
    });
    for (; count < n; ++count)
        items[count] = { 0.0f, nullptr };
}

// The gravity is not used.
void Physics::ApplySortedCollisionImpulses(HeapSortItem* items, int n, int iterations, const Vec3&)
{
    g_fAngularImpulseScale = 1.0f;
    const float dt = m_pGlobals->m_fDt;
    auto treat = [&](Collision* pPoint) {
        if (pPoint)
            m_pfnDoCollision(m_pfnGetTargetSeparatingSpeed(dt, *pPoint), *pPoint);
    };
    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        for (int i = n - 1; i >= 0; --i)
            treat(items[i].m_pCollision);
        for (int i = 0; i < n; ++i)
            treat(items[i].m_pCollision);
    }
    g_fAngularImpulseScale = 1.0f;
}

// A side is frozen only around one kernel call. Earlier passes of the step leave frozen members behind, which are
// released first.
void Physics::ApplySortedPropagatedImpulses(HeapSortItem* items, int n, int iterations, const Vec3& gravity)
{
    const float level = k_fLevelShare * gravity.GetMagnitude();
    const float dt = m_pGlobals->m_fDt;
    for (int i = 0; i < n; ++i)
    {
        if (Collision* pPoint = items[i].m_pCollision)
        {
            Release(pPoint->pObjectA);
            Release(pPoint->pObjectB);
        }
    }
    // One application with the side frozen, which is released again at once.
    auto applyHolding = [&](DynamicObject* pHeld, float s, float normalScale, float frictionScale, Collision& c) {
        Freeze(pHeld);
        m_pfnDoCollisionPropagated(s, normalScale, frictionScale, c);
        Release(pHeld);
    };
    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        const IterationScales scales = ScalesOf(iteration, iterations);
        const bool last = iteration == iterations - 1;
        g_fTargetSpeedCorrectionScale = scales.fCorrection;
        for (int i = 0; i < n; ++i)
        {
            Collision* pContact = items[i].m_pCollision;
            if (!pContact)
                continue;
            Collision& c = *pContact;
            const bool countsB = CountsBInSweep(c);
            bool holdB = false;
            bool holdA = false;
            float factor = scales.fFactor;
            if (!(c.nFlags & COLLISION_FLAG_BILATERAL))
            {
                const float d = Dot(gravity, c.v3Normal);
                holdB = d < -level;
                holdA = !holdB && countsB && d > level;
            }
            else
            {
                // A joint row holds the side whose origin lies above the joint's point along gravity.
                holdB = Dot(gravity, c.pObjectA->m_frame.m_v3Translation - c.v3Position) < 0.0f;
                holdA = countsB && Dot(gravity, c.pObjectB->m_frame.m_v3Translation - c.v3Position) < 0.0f;
                factor *= 0.5f;
            }
            g_fAngularImpulseScale = scales.fAngular;
            if (!holdA && !holdB)
            {
                Release(c.pObjectA);
                Release(c.pObjectB);
                continue;
            }
            // Fast approaches are taken more gently: the scale falls from 1 towards 0.1 with the approach speed in
            // bounding radii per second.
            const float s = m_pfnGetTargetSeparatingSpeed(dt, c);
            const float x = fabsf(s / SmallerRadius(c)) - 0.5f;
            const float k = x < 0.0f ? 1.0f : 9.0f / (x * x * x * x + 10.0f) + 0.1f;
            const float normalScale = k * factor;
            if (holdB)
                applyHolding(c.pObjectB, s, normalScale, 0.4f * normalScale, c);
            if (holdA)
                applyHolding(c.pObjectA, s, normalScale, 0.4f * normalScale, c);
        }
        if (last)
            continue;
        g_fTargetSpeedCorrectionScale = 0.05f;
        for (int i = n - 1; i >= 0; --i)
        {
            Collision* pContact = items[i].m_pCollision;
            if (!pContact)
                continue;
            Collision& c = *pContact;
            const bool countsB = CountsBInSweep(c);
            g_fAngularImpulseScale = scales.fAngular;
            if (!(c.nFlags & COLLISION_FLAG_BILATERAL))
            {
                const float d = Dot(gravity, c.v3Normal);
                if (d > level)
                {
                    applyHolding(c.pObjectA, m_pfnGetTargetSeparatingSpeed(dt, c), 0.3f, 0.0f, c);
                }
                else if (countsB)
                {
                    Release(c.pObjectB);
                    if (d < -level)
                        applyHolding(c.pObjectB, m_pfnGetTargetSeparatingSpeed(dt, c), 0.3f, 0.0f, c);
                }
                continue;
            }
            if (Dot(gravity, c.pObjectA->m_frame.m_v3Translation - c.v3Position) > 0.0f)
                applyHolding(c.pObjectA, m_pfnGetTargetSeparatingSpeed(dt, c), 0.15f, 0.0f, c);
            if (countsB && Dot(gravity, c.pObjectB->m_frame.m_v3Translation - c.v3Position) > 0.0f)
                applyHolding(c.pObjectB, m_pfnGetTargetSeparatingSpeed(dt, c), 0.15f, 0.0f, c);
        }
    }
    g_fAngularImpulseScale = 1.0f;
    g_fTargetSpeedCorrectionScale = 1.0f;
}

void Physics::ApplySortedListPlaceholder(HeapSortItem*, int, int, const Vec3&)
{
}

// The pool has a free node while the moving list holds fewer nodes than its block.
bool Physics::CanAddToMovingList(DynamicObject* pBody)
{
    if (!pBody || (pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED))
        return false;
    int moving = 0;
    for (const MovingListNode* pNode = m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
        ++moving;
    return moving < m_movingListPool.GetBlockSize();
}
} // namespace KQ
