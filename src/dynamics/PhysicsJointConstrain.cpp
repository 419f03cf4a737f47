// PhysicsJointConstrain.cpp
//
// Two positional helpers of the joints. PostConstrainJoint, run by the step's final pass over a group's ordered
// joints, moves one body's frame to pull anchors that drifted apart back within a tolerance; velocities stay as the
// solver left them. ApplyImpulseToMoveObjectsIntoConfiguration gives two bodies, through one six-row constraint of
// the world's matrix solver, the velocities that carry the second towards a configuration relative to the first.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/PhysicsSolver.h"
#include "maths/SmallestAxis.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fAnchorTolerance = 0.15f;     // of the smaller radius: anchors this close are left alone
constexpr int k_nConfigurationRows = 6;

// A body the joint may move: moving, movable, and not a solid side of the joint.
bool MayBeMoved(const DynamicObject& body, const PhysicsJoint& joint, unsigned int solidFlag)
{
    const unsigned int fixed =
        DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED | DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
    return !(body.m_nFlags & fixed) && body.m_pMovingListNode && !(joint.m_nFlags & solidFlag);
}

void Shift(DynamicObject& body, const Vec3& by)
{
    body.m_frame.m_v3Translation += by;
    body.m_v3CenterOfMass = body.m_v3CenterOffset * body.m_frame;
}
} // namespace

// The slider and the rotation and vector constraints have no anchors to pull together (the last two keep both at
// zero, which would drag A's origin onto B's).
void Physics::PostConstrainJoint(PhysicsJoint& joint, bool forward, float t)
{
    if ((joint.m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN) || t == 0.0f || !joint.m_pObjectA)
        return;
    switch (joint.m_nType)
    {
    case PhysicsJoint::PHYSICS_JOINT_TYPE_SLIDER:
    case PhysicsJoint::PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT:
    case PhysicsJoint::PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT:
        return;
    default:
        break;
    }
    DynamicObject& a = *joint.m_pObjectA;
    DynamicObject* pB = joint.m_pObjectB;
    const Vec3 anchorA = joint.m_v3PosOnObjectA * a.m_frame;
    const Vec3 anchorB = pB ? joint.m_v3PosOnObjectB * pB->m_frame : joint.m_v3PosOnObjectB;
    const float radius = pB && pB->m_fRadius < a.m_fRadius ? pB->m_fRadius : a.m_fRadius;
    const float tolerance = k_fAnchorTolerance * radius;
    const Vec3 e = anchorA - anchorB;
    const float distanceSqrd = e.GetMagnitudeSqrd();
    if (!(distanceSqrd > tolerance * tolerance))
        return;
    const Vec3 c = e * (t * (1.0f - tolerance / sqrtf(distanceSqrd)));
    const bool anchoredAtA = (joint.m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_ANCHOR_A) != 0;
    if (forward != anchoredAtA)
    {
        if (MayBeMoved(a, joint, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID))
            Shift(a, -c);
    }
    else if (pB && MayBeMoved(*pB, joint, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID))
        Shift(*pB, c);
}

void Physics::ApplyImpulseToMoveObjectsIntoConfiguration(DynamicObject* pA, DynamicObject* pB, const MFrame& frameA,
                                                         const MFrame& frameB, float dt)
{
    if (!pA || !pB || !(dt > 0.0f) || !m_pSolver)
        return;
    DynamicObject& a = *pA;
    DynamicObject& b = *pB;
    const Vec3& ca = a.m_v3CenterOfMass;
    const Vec3& cb = b.m_v3CenterOfMass;
    const Vec3 between = cb - ca;
    const float distance = between.GetMagnitude();
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return;

    // b's target: frameB's place relative to frameA, carried by a's current frame.
    const MFrame target = (frameB / frameA) * a.m_frame;
    const Vec3 targetCentre = b.m_v3CenterOffset * target;
    Vec3 axis;
    float angle = 0.0f;
    (b.m_frame.m_m33Rotation.GetTranspose() * target.m_m33Rotation).GetRotationAxisAndMagnitude(axis, angle);
    const Vec3 spin = axis * (angle / dt);
    const Vec3 drift = (targetCentre - b.m_v3CenterOffset * b.m_frame) * (1.0f / dt);

    const Vec3 dcom = between * (1.0f / distance);
    const Vec3 u1 = GetNormalised(Cross(dcom, SmallestAxis(dcom)));
    const Vec3 u2 = Cross(dcom, u1);
    const Vec3 points[k_nConfigurationRows] = { cb, cb - u1, cb, cb, ca, ca };
    const Vec3 directions[k_nConfigurationRows] = { u1, u2, -u2, dcom, u1, u2 };

    PhysicsSolver& solver = *m_pSolver;
    solver.Clear();
    solver.AddObject(a.m_fInverseMass, a.m_m33InverseWorldInertia);
    solver.AddObject(b.m_fInverseMass, b.m_m33InverseWorldInertia);
    const int constraint = solver.AddConstraint(k_nConfigurationRows, 0, 1,
                                                PhysicsSolver::SOLVER_FLAG_BILATERAL |
                                                    PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE);
    // Both angular parts carry the opposite sign of the usual r × n, which leaves J M⁻¹ Jᵀ as it is.
    for (int i = 0; i < k_nConfigurationRows; ++i)
    {
        const Vec3& n = directions[i];
        solver.SetJacobianRow(constraint, i, n, Cross(n, points[i] - ca), -n, Cross(points[i] - cb, n));
    }
    solver.Build();
    for (int i = 0; i < k_nConfigurationRows; ++i)
    {
        const Vec3& p = points[i];
        const Vec3 desired = a.GetVelocityAtWorldPosition(p) + Cross(spin, p - cb) + drift;
        solver.SetVelocity(constraint, i, Dot(desired - b.GetVelocityAtWorldPosition(p), directions[i]));
    }
    if (!solver.Solve())
        return;
    for (int i = 0; i < k_nConfigurationRows; ++i)
    {
        const float j = solver.GetImpulse(constraint, i);
        a.ApplyImpulse(directions[i] * j, points[i]);
        b.ApplyImpulse(-directions[i] * j, points[i]);
    }
}
} // namespace KQ
