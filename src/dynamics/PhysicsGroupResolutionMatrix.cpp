// PhysicsGroupResolutionMatrix.cpp
//
// The matrix path of group resolution: the group loaded into the world's solver with its masses rescaled around √2,
// the target speed of every row, the solve, and the application of the solved impulses, which is refused when it
// more than doubles the group's kinetic energy.
#include "kq/dynamics/Physics.h"
#include "dynamics/GroupResolutionParts.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/dynamics/PhysicsSolver.h"
#include "dynamics/VelocityChange.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fSqrt2 = 1.4142135f;
constexpr float k_fLargestFloat = 3.4028235e38f;
constexpr float k_fRadiusEnergyShare = 1.1999999f;      // the float just below 1.2
constexpr float k_fJointCorrectionShare = 0.1f;
constexpr float k_fHalf = 0.5f;

bool IsMember(const DynamicObject& body, const CollisionGroup& group)
{
    return body.m_pCollisionGroup == &group;
}

Mat33 Scaled(const Mat33& m, float scale)
{
    Mat33 scaled = m;
    for (int i = 0; i < 3; ++i)
        scaled[i] *= scale;
    return scaled;
}

// The group's mass scale f and spread h from its lightest and heaviest members; a group without members, which no
// constraint can name, keeps the scale 1.
void ChooseMassScale(const CollisionGroup& group, float& massScale, float& spread)
{
    massScale = 1.0f;
    spread = 0.0f;
    if (!group.m_pObjectList)
        return;
    float heaviest = 0.0f;
    float lightest = k_fLargestFloat;
    for (const CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        const float mass = pNode->m_data->m_fMass;
        heaviest = mass > heaviest ? mass : heaviest;
        lightest = mass < lightest ? mass : lightest;
    }
    const float lnHeaviest = logf(heaviest);
    const float lnLightest = logf(lightest);
    spread = (lnHeaviest - lnLightest) * k_fHalf;
    massScale = k_fSqrt2 / expf((lnHeaviest + lnLightest) * k_fHalf);
}

// The row of one point. Both angular parts are n × r, the opposite of the usual r × n; J M⁻¹ Jᵀ is the same either
// way, the solver never forms J·v (the targets are measured directly), and the impulses are applied as r × J.
void SetRow(PhysicsSolver& solver, int constraint, int row, const Collision& point, bool countsB)
{
    const Vec3& n = point.v3Normal;
    const bool angularOnly = (point.nFlags & COLLISION_FLAG_ANGULAR_ONLY) != 0;
    const Vec3 linear = angularOnly ? Vec3() : n;
    const Vec3 angularA = Cross(n, point.v3Position - point.pObjectA->m_v3CenterOfMass);
    if (!countsB)
    {
        solver.SetJacobianRow(constraint, row, linear, angularA);
        return;
    }
    const Vec3 angularB = Cross(n, point.v3Position - point.pObjectB->m_v3CenterOfMass);
    solver.SetJacobianRow(constraint, row, linear, angularA, -linear, -angularB);
}

// The members' multipliers g, from the scale and spread of the group last loaded.
struct MassScale
{
    float fScale;
    float fSpread;

    float Of(const DynamicObject& body) const { return SolverMultiplier(body.m_fMass, fScale, fSpread); }
};

// visit(point, constraint, row, countsB) for every row, in the numbering of BuildMatrix.
template <class Visit>
void ForEachRow(CollisionGroup& group, Visit visit)
{
    int constraint = 0;
    ForEachStoredContact(group, [&](DynamicObjectPair&, Collision& contact) {
        const bool countsB = CountsB(contact, group);
        int row = 0;
        for (Collision* pPoint = &contact; pPoint; pPoint = pPoint->pNext)
            visit(*pPoint, constraint, row++, countsB);
        ++constraint;
    });
}

// Σ (0.5/g)·(wᵀ·I·w + m·|v|²) over the members, in the solver's scaled masses; withMargin adds (1.2·r)² per unit
// mass to each body's |v|², a margin that lets a slow group gain a little.
float GroupEnergy(const CollisionGroup& group, const MassScale& scale, bool withMargin)
{
    float energy = 0.0f;
    for (const CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        const DynamicObject& body = *pNode->m_data;
        const Vec3& w = body.m_v3AngularVelocity;
        const float margin = withMargin ? k_fRadiusEnergyShare * body.m_fRadius : 0.0f;
        const float linear = body.m_v3LinearVelocity.GetMagnitudeSqrd() + margin * margin;
        energy += (k_fHalf / scale.Of(body)) * (Dot(w, w * body.m_m33WorldInertia) + body.m_fMass * linear);
    }
    return energy;
}

// The solved impulse f along the row pushes the side by sign·f·n at the point, in the solver's scaled masses; a push
// that is not finite is not made (VelocityChange.h).
void PushSide(DynamicObject& body, float sign, const Collision& point, float f, float multiplier)
{
    const Vec3 impulse = point.v3Normal * (sign * f);
    const bool angularOnly = (point.nFlags & COLLISION_FLAG_ANGULAR_ONLY) != 0;
    const Vec3 linearChange = impulse * (multiplier * body.m_fInverseMass);
    const Vec3 lever = point.v3Position - body.m_v3CenterOfMass;
    const Vec3 angularChange = (Cross(lever, impulse) * body.m_m33InverseWorldInertia) * multiplier;
    AddFinitePush(body, angularOnly ? nullptr : &linearChange, &angularChange);
}
} // namespace

// Members are numbered in list order. A contact whose body A is no member gets index -1, which the solver refuses,
// so that the group takes the iterative path.
void Physics::BuildMatrix(CollisionGroup& group)
{
    if (!m_pSolver)
        return;
    PhysicsSolver& solver = *m_pSolver;
    solver.Clear();
    ChooseMassScale(group, m_fGroupMassScale, m_fGroupMassSpread);
    int index = 0;
    for (CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_data;
        const float g = SolverMultiplier(body.m_fMass, m_fGroupMassScale, m_fGroupMassSpread);
        body.m_nSolverIndex = index++;
        solver.AddObject(g * body.m_fInverseMass, Scaled(body.m_m33InverseWorldInertia, g));
    }
    int constraint = 0;
    ForEachStoredContact(group, [&](DynamicObjectPair&, Collision& contact) {
        const bool countsB = CountsB(contact, group);
        unsigned int flags = (contact.nFlags & COLLISION_FLAG_BILATERAL) ? PhysicsSolver::SOLVER_FLAG_BILATERAL : 0u;
        if ((contact.nFlags & COLLISION_FLAG_JOINT) && countsB)
            flags |= PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE;
        const int indexA = IsMember(*contact.pObjectA, group) ? contact.pObjectA->m_nSolverIndex : -1;
        solver.AddConstraint(CountChainedPoints(contact) + 1, indexA, countsB ? contact.pObjectB->m_nSolverIndex : -1,
                             flags);
        int row = 0;
        for (const Collision* pPoint = &contact; pPoint; pPoint = pPoint->pNext)
            SetRow(solver, constraint, row++, *pPoint, countsB);
        ++constraint;
    });
    solver.Build();
}

void Physics::CalculateSeparatingSpeeds(float dt, CollisionGroup& group, int)
{
    if (!m_pSolver)
        return;
    ForEachRow(group, [&](Collision& point, int constraint, int row, bool) {
        m_pSolver->SetVelocity(constraint, row, GetTargetSeparatingSpeed(dt, point));
    });
}

bool Physics::SolveMatrix()
{
    return m_pSolver && m_pSolver->Solve();
}

void Physics::ReuseMatrix()
{
    if (m_pSolver)
        m_pSolver->ReuseSolution();
}

// A group with a moving immovable body is not checked, since that body feeds it energy.
bool Physics::ApplySeparatingImpulses(CollisionGroup& group)
{
    g_fAngularImpulseScale = 1.0f;
    if (!m_pSolver)
        return false;
    const PhysicsSolver& solver = *m_pSolver;
    const MassScale scale = { m_fGroupMassScale, m_fGroupMassSpread };
    const bool checkEnergy = !group.m_bFixedObjectMoving;
    float before = 0.0f;
    if (checkEnergy)
    {
        for (CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
            pNode->m_data->UpdatePreviousVelocities();
        before = GroupEnergy(group, scale, true);
    }
    ForEachRow(group, [&](Collision& point, int constraint, int row, bool countsB) {
        const float f = solver.GetImpulse(constraint, row);
        if (f == 0.0f)
            return;
        PushSide(*point.pObjectA, 1.0f, point, f, scale.Of(*point.pObjectA));
        if (countsB)
            PushSide(*point.pObjectB, -1.0f, point, f, scale.Of(*point.pObjectB));
    });
    if (checkEnergy && before < k_fHalf * GroupEnergy(group, scale, false))
    {
        for (CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
            pNode->m_data->ResetToPreviousVelocities();
        return false;
    }
    ForEachRow(group, [&](Collision& point, int constraint, int row, bool countsB) {
        const float f = solver.GetImpulse(constraint, row);
        if (f == 0.0f)
            return;
        point.fImpulse += f / m_fGroupMassScale;
        if (point.nFlags & COLLISION_FLAG_ANGULAR_ONLY)
            return;
        point.pObjectA->m_fImpulseSum += fabsf(scale.Of(*point.pObjectA) * f);
        if (countsB)
            point.pObjectB->m_fImpulseSum += fabsf(scale.Of(*point.pObjectB) * f);
    });
    return true;
}

// The scaled correction: in full between two moving bodies or against a movement-disabled one; a tenth on a joint
// row; otherwise only when the moving body lies above the resting one along +y.
float GetTargetSeparatingSpeed(float, Collision& c)
{
    const DynamicObject* pA = c.pObjectA;
    const DynamicObject* pB = c.pObjectB;
    const Vec3 relative = pA->GetVelocityAtWorldPosition(c.v3Position) -
                          (pB ? pB->GetVelocityAtWorldPosition(c.v3Position) : Vec3());
    const float s = Dot(c.v3Normal, relative);
    if (!(c.nFlags & COLLISION_FLAG_SCALED_CORRECTION))
        return s - c.fCorrectionSpeed + c.fRestitution;
    const float scaled = s - c.fCorrectionSpeed * g_fTargetSpeedCorrectionScale + c.fRestitution;
    const bool movingA = HoldsMovingListNode(*pA);
    const bool movingB = pB && HoldsMovingListNode(*pB);
    const unsigned int disabled = DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    if ((movingA && movingB) || (pA->m_nFlags & disabled) || (pB && (pB->m_nFlags & disabled)))
        return scaled;
    if (c.nFlags & COLLISION_FLAG_JOINT)
        return s - k_fJointCorrectionShare * c.fCorrectionSpeed + c.fRestitution;
    const bool movingAbove = movingA ? c.v3Normal.y > 0.0f : (movingB && c.v3Normal.y < 0.0f);
    return movingAbove ? scaled : s + c.fRestitution;
}
} // namespace KQ
