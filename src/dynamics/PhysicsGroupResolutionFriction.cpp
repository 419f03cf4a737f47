// PhysicsGroupResolutionFriction.cpp
//
// Friction after the first pass's matrix solution. Each contact's solved normal impulse drives one friction
// impulse; where static friction held, the contact is marked rigid and up to three sticking contacts per pair get
// bilateral rows along their tangents, which hold them in the second pass's matrix and which the sequential
// kernels pass over.
#include "kq/dynamics/Physics.h"
#include "dynamics/GroupResolutionParts.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/PhysicsSolver.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fShortestTangent = 1.0e-6f;      // shorter, the second contact lies on the first's normal line
constexpr unsigned int k_nFixedFlags = COLLISION_FLAG_A_FIXED_THIS_STEP | COLLISION_FLAG_B_FIXED_THIS_STEP;

// The unit axis along the normal's smallest component: x unless |n_y| is smaller, z when |n_z| is below both.
Vec3 LeastAlignedAxis(const Vec3& n)
{
    const float x = fabsf(n.x);
    const float y = fabsf(n.y);
    const float z = fabsf(n.z);
    if (z < x && z < y)
        return k_v3UnitZ;
    return x <= y ? k_v3UnitX : k_v3UnitY;
}

bool RigidFrictionDisabled(const DynamicObject& body)
{
    return (body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_RIGID_FRICTION_DISABLED) != 0;
}

// A rigid-friction row for the contact along the unit tangent: the contact's place, bodies, shapes, attributes,
// impulse and friction, bilateral and discarded. Its restitution is 0: the contact's own term is by now its bounce
// speed, which would drive the bodies sideways along the tangent.
Collision RigidFrictionRow(const Collision& c, const Vec3& tangent)
{
    Collision row;
    row.v3Position = c.v3Position;
    row.v3Normal = tangent;
    row.nFlags = (c.nFlags & k_nFixedFlags) | COLLISION_FLAG_BILATERAL | COLLISION_FLAG_DISCARD;
    row.pObjectA = c.pObjectA;
    row.pObjectB = c.pObjectB;
    row.fRestitution = 0.0f;
    row.fImpulse = c.fImpulse;
    row.fFrictionCoefficient = c.fFrictionCoefficient;
    row.nPolygonIndex = c.nPolygonIndex;
    row.pCollisionObjectA = c.pCollisionObjectA;
    row.pCollisionObjectB = c.pCollisionObjectB;
    row.nAttributeA = c.nAttributeA;
    row.nAttributeB = c.nAttributeB;
    return row;
}
} // namespace

// The constraint numbering is BuildMatrix's, which a discarded contact would upset; there is none in the first
// pass, since the rows made here are the only discarded contacts and a new step frees them.
void Physics::FudgeFriction(CollisionGroup& group)
{
    if (!m_pSolver || !m_pCollisionGroupMgr)
        return;
    const float dt = m_pGlobals->m_fDt;
    int constraint = 0;
    for (DynamicObjectPairRecord* pPairRecord = group.m_pPairList; pPairRecord; pPairRecord = pPairRecord->m_pNext)
    {
        DynamicObjectPair& pair = pPairRecord->m_data;
        int sticking = 0;
        Vec3 previous;
        // The rows go to the head of the pair's list: the walk, already past it, does not meet them.
        auto addRow = [&](const Collision& c, const Vec3& tangent) {
            if (Collision* pRow = m_pCollisionGroupMgr->AddCollision(pair, RigidFrictionRow(c, tangent)))
                PreCalculateSeparatingSpeed(dt, *pRow);     // a full pool makes no row
        };
        for (CollisionRecord* pRecord = pair.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
        {
            Collision& c = pRecord->m_data;
            if (c.nFlags & COLLISION_FLAG_DISCARD)
                continue;
            const int index = constraint++;
            if (c.nFlags & COLLISION_FLAG_NO_FRICTION)
                continue;
            DynamicObject& a = *c.pObjectA;
            const bool countsB = CountsB(c, group);
            const DynamicObject& heavier = countsB && c.pObjectB->m_fMass > a.m_fMass ? *c.pObjectB : a;
            const float normalImpulse = m_pSolver->GetImpulse(index, 0) *
                                        SolverMultiplier(heavier.m_fMass, m_fGroupMassScale, m_fGroupMassSpread);
            if (!m_pfnDoFriction(normalImpulse, c) || RigidFrictionDisabled(a) ||
                (countsB && RigidFrictionDisabled(*c.pObjectB)))
                continue;
            const Vec3& n = c.v3Normal;
            if (sticking == 0)
            {
                c.nFlags |= COLLISION_FLAG_RIGID_FRICTION;
                const Vec3 t1 = GetNormalised(Cross(n, LeastAlignedAxis(n)));
                addRow(c, t1);
                addRow(c, Cross(n, t1));
            }
            else if (sticking == 1)
            {
                const Vec3 t = Cross(n, c.v3Position - previous);
                if (t.GetMagnitude() > k_fShortestTangent)
                {
                    c.nFlags |= COLLISION_FLAG_RIGID_FRICTION;
                    addRow(c, GetNormalised(t));
                }
            }
            else if (sticking == 2)
            {
                c.nFlags |= COLLISION_FLAG_RIGID_FRICTION;
            }
            ++sticking;
            previous = c.v3Position;
        }
    }
}
} // namespace KQ
