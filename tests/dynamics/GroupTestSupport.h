// GroupTestSupport.h
//
// Hand-built collision groups on a real world, for the tests of group resolution: contacts stored at chosen points
// for pairs made here, the end of collision finding (pending pairs popped, groups built), and a solver that lets a
// test read the masses the matrix path gave it.
#pragma once
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsSolver.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include <vector>

namespace KQTest
{
// A contact of the pair's bodies at the point, the normal from B towards A; null when the contact pool is empty.
// Further points, when given, are chained behind it.
inline KQ::Collision* StoreContact(KQ::Physics& physics, KQ::DynamicObjectPair& pair, const KQ::Vec3& position,
                                   const KQ::Vec3& normal, unsigned int flags = 0,
                                   const std::vector<KQ::Vec3>& chained = {})
{
    KQ::Collision contact;
    contact.pObjectA = pair.m_pObjectA;
    contact.pObjectB = pair.m_pObjectB;
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.nFlags = flags;
    KQ::Collision* pStored = physics.m_pCollisionGroupMgr->AddCollision(pair, contact);
    for (const KQ::Vec3& point : chained)
    {
        if (!pStored)
            break;
        contact.v3Position = point;
        physics.m_pCollisionGroupMgr->AddChainedCollision(*pStored, contact);
    }
    return pStored;
}

// The pair of a and b, made when missing, with one contact at the point.
inline KQ::Collision* Touch(KQ::Physics& physics, KQ::DynamicObject& a, KQ::DynamicObject& b,
                            const KQ::Vec3& position, const KQ::Vec3& normal, unsigned int flags = 0)
{
    KQ::DynamicObjectPair* pPair = a.GetPair(b, true);
    return pPair ? StoreContact(physics, *pPair, position, normal, flags) : nullptr;
}

// The end of collision finding: every pending pair popped into the processed list, then the groups built. The step
// time is set for the kernels that read it.
inline void EndFinding(KQ::Physics& physics, float dt = 1.0f / 60.0f)
{
    KQ::CollisionGroupMgr& mgr = *physics.m_pCollisionGroupMgr;
    while (mgr.PopPendingPair())
        ;
    mgr.BuildGroups();
    physics.m_pGlobals->m_fDt = dt;
}

inline std::vector<KQ::CollisionGroup*> ActiveGroups(const KQ::Physics& physics)
{
    std::vector<KQ::CollisionGroup*> groups;
    for (KQ::CollisionGroupRecord* pRecord = physics.m_pCollisionGroupMgr->m_pActiveGroupList; pRecord;
         pRecord = pRecord->m_pNext)
        groups.push_back(&pRecord->m_data);
    return groups;
}

// The kernel calls of the group passes, recorded through the world's pointers instead of applied: kernel, contact
// point, the scales passed, the world-wide scales and which side was frozen at the call.
struct KernelCall
{
    char cKernel;           // 'c' plain, 'p' propagated, 'f' rigid friction
    KQ::Collision* pPoint;
    float fNormalScale;
    float fFrictionScale;
    float fAngularScale;
    float fCorrectionScale;
    bool bFrozenA;
    bool bFrozenB;
};

struct KernelRecorder
{
    static inline std::vector<KernelCall> s_calls;

    // Every target speed reads -1 and every kernel only records; the calls so far are forgotten.
    static void Install(KQ::Physics& physics)
    {
        physics.m_pfnGetTargetSeparatingSpeed = NoTarget;
        physics.m_pfnDoCollision = Plain;
        physics.m_pfnDoCollisionPropagated = Propagated;
        physics.m_pfnDoFrictionPropagated = Friction;
        s_calls.clear();
    }
    static float NoTarget(float, KQ::Collision&) { return -1.0f; }
    static void Plain(float, KQ::Collision& c) { Record('c', c, 1.0f, 1.0f); }
    static void Propagated(float, float normalScale, float frictionScale, KQ::Collision& c)
    {
        Record('p', c, normalScale, frictionScale);
    }
    static void Friction(float, float scale, KQ::Collision& c) { Record('f', c, scale, 0.0f); }
    static bool Frozen(const KQ::DynamicObject* pBody)
    {
        return pBody && (pBody->m_nFlags & KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
    }
    static void Record(char kernel, KQ::Collision& c, float normalScale, float frictionScale)
    {
        s_calls.push_back({ kernel, &c, normalScale, frictionScale, KQ::g_fAngularImpulseScale,
                            KQ::g_fTargetSpeedCorrectionScale, Frozen(c.pObjectA), Frozen(c.pObjectB) });
    }
};

// A solver whose per-body records a test may read. Installed in place of the world's own for the scope.
class SolverProbe : public KQ::PhysicsSolver
{
public:
    SolverProbe(KQ::Physics& physics, int maxRows = 64, int maxObjects = 16) : m_physics(physics)
    {
        Initialise(maxRows, maxObjects);
        m_pSaved = physics.m_pSolver;
        physics.m_pSolver = this;
    }
    ~SolverProbe() { m_physics.m_pSolver = m_pSaved; }
    SolverProbe(const SolverProbe&) = delete;
    SolverProbe& operator=(const SolverProbe&) = delete;

    int GetNumObjects() const { return m_nObjects; }
    // The mass the solver sees for body i: one over its inverse mass, kept as a square root.
    float GetMass(int i) const { return 1.0f / (m_invMass[i].m_fSqrtInvMass * m_invMass[i].m_fSqrtInvMass); }

private:
    KQ::Physics& m_physics;
    KQ::PhysicsSolver* m_pSaved = nullptr;
};
} // namespace KQTest
