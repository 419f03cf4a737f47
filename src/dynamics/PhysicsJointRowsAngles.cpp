// PhysicsJointRowsAngles.cpp
//
// The angle rows of the joints that carry a frame on each body: the limited and square sockets, whose swing of B's
// joint y axis away from A's is bounded by a cone or a four-sided pyramid and whose twist about it by two angles,
// and the rotation and Euler constraints, which bound the three Euler angles of B's joint frame seen in A's. Every
// row stands at lever L from an anchor, and a limit row's normal points so that an impulse along it (A pushed along
// the normal, B against it) turns the joint back towards the bound it guards.
#include "dynamics/JointRows.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fStraightSwing = 0.001f;      // a limited socket's swing sine below which its direction is lost
constexpr float k_fSquareStraightSwing = 0.01f;
constexpr float k_fParallelSqrd = 1.0e-7f;      // an x-angle row's direction shorter than this is lost

// B's joint frame seen in A's: its rows are B's joint axes in A's joint coordinates.
Mat33 RelativeOrientation(const JointRowSet& rows)
{
    return rows.m_m33RB / rows.m_m33RA;
}

// The relative orientation with its swing taken out: the turn about the unit axis across y and r (B's y axis in
// A's frame, at sine h of the swing from y) by minus the swing, which leaves a pure twist about y. Unchanged when
// the swing is too small to have an axis.
Mat33 WithoutSwing(const Mat33& relative, float h, float threshold, float& swing)
{
    const Vec3& r = relative[1];
    swing = atan2f(h, r.y);
    if (!(h > threshold))
        return relative;
    Mat33 unswing;
    unswing.Initialise(GetNormalised(Cross(k_v3UnitY, r)), -swing);
    return relative * unswing;
}
} // namespace

// The swing is bounded by the cone of half angle max x about A's y axis; the twist w, whose measure reads π/2 for a
// joint not twisted at all, by m_maxAngles.y below and m_minAngles.y above.
void HandOverLimitedSocketRows(JointRowSet& rows)
{
    const PhysicsJoint& joint = rows.m_joint;
    const Mat33 relative = RelativeOrientation(rows);
    const Vec3& r = relative[1];
    const float h = sqrtf(r.x * r.x + r.z * r.z);
    const float maxSwing = joint.m_maxAngles.x;
    const float angular = rows.m_fLever * k_f2PI;
    const Vec3 swingPoint = rows.m_v3PA + rows.m_m33RB[1] * rows.m_fLever;
    float swing = 0.0f;
    const Mat33 twisted = WithoutSwing(relative, h, k_fStraightSwing, swing);
    float twist;
    if (h > k_fStraightSwing)
    {
        // q points, in A's joint frame, the way the swing grows.
        if (maxSwing != k_fNoJointLimit)
        {
            const Vec3 q = Cross(r, Cross(r, k_v3UnitY));
            rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, swingPoint, GetNormalised(q * rows.m_m33RA),
                               (swing - maxSwing) * angular);
        }
        twist = atan2f(twisted[2].z, twisted[2].x);
    }
    else
    {
        // Too straight for a direction: a row each way along B's x and z axes. The row along +axis guards a swing
        // towards +axis against the upper bound (depth -max at no swing); the one along -axis carries the other
        // depth the rows are given, +max.
        if (maxSwing != k_fNoJointLimit)
        {
            for (int axis = 0; axis <= 2; axis += 2)
            {
                const Vec3& direction = rows.m_m33RB[axis];
                rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, swingPoint, direction, -maxSwing * angular);
                rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, swingPoint, -direction, maxSwing * angular);
            }
        }
        twist = atan2f(relative[2].z, relative[2].x);
    }
    const Vec3 twistPoint = rows.m_v3PA + rows.m_m33RB[2] * rows.m_fLever;
    if (joint.m_maxAngles.y != k_fNoJointLimit)
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, twistPoint, rows.m_m33RB[0],
                           (joint.m_maxAngles.y - twist) * rows.m_fLever);
    if (joint.m_minAngles.y != k_fNoJointLimit)
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, twistPoint, -rows.m_m33RB[0],
                           (twist - joint.m_minAngles.y) * rows.m_fLever);
}

// Four planes through A's joint origin bound B's y axis to a pyramid about A's (one plane per corner of the x and z
// bounds, each normal q pointing into the pyramid), and a twist row guards whichever y bound is passed. The twist
// is the angle by which A's frame turns about y from B's once the swing is out (0 for a joint not twisted), so that
// the normals the rows are given turn it back.
void HandOverSquareSocketRows(JointRowSet& rows)
{
    const PhysicsJoint& joint = rows.m_joint;
    const Mat33 relative = RelativeOrientation(rows);
    const Vec3& r = relative[1];
    struct Corner
    {
        float fX;
        float fZ;
        float fSign;        // which way round the plane's normal points into the pyramid
    };
    const Corner corners[4] = {
        { joint.m_maxAngles.x, joint.m_maxAngles.z, 1.0f },
        { joint.m_minAngles.x, joint.m_maxAngles.z, -1.0f },
        { joint.m_maxAngles.x, joint.m_minAngles.z, -1.0f },
        { joint.m_minAngles.x, joint.m_minAngles.z, 1.0f },
    };
    const Vec3 planePoint = rows.m_v3PA + rows.m_m33RB[1] * rows.m_fLever;
    for (const Corner& corner : corners)
    {
        const Vec3 edgeZ(sinf(corner.fZ), cosf(corner.fZ), 0.0f);
        const Vec3 edgeX(0.0f, -cosf(corner.fX), -sinf(corner.fX));
        const Vec3 q = Cross(edgeZ, edgeX) * corner.fSign;
        const float inside = Dot(q, r);
        const Vec3 across = q - r * inside;
        const float length = across.GetMagnitude();
        if (!(length > 0.0f))
            continue;           // r along the plane's normal: no direction to push it along the plane
        const Vec3 w = across * (1.0f / length);
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, planePoint, -(w * rows.m_m33RA), -inside * rows.m_fLever);
    }
    const float h = sqrtf(r.x * r.x + r.z * r.z);
    float swing = 0.0f;
    const Mat33 twisted = WithoutSwing(relative, h, k_fSquareStraightSwing, swing);
    const float twist = atan2f(-twisted[2].x, twisted[2].z);
    const Vec3 twistPoint = rows.m_v3PA + rows.m_m33RB[2] * rows.m_fLever;
    if (twist > joint.m_maxAngles.y)
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, twistPoint, -rows.m_m33RB[0],
                           (twist - joint.m_maxAngles.y) * rows.m_fLever);
    else if (twist < joint.m_minAngles.y)
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, twistPoint, rows.m_m33RB[0],
                           (joint.m_minAngles.y - twist) * rows.m_fLever);
}

namespace
{
// One Euler angle's rows at the point: with distinct bounds a limit row along minNormal against the lower bound and
// one the other way against the upper, handed over one by one; with equal bounds an equality row along
// equalityNormal, appended for the caller.
void HandOverBoundRows(JointRowSet& rows, unsigned int limitType, JointRowChain& equalities, const Vec3& point,
                       const Vec3& minNormal, const Vec3& equalityNormal, float angle, float low, float high)
{
    const float angular = rows.m_fLever * k_f2PI;
    if (low < high)
    {
        rows.HandOverAlone(limitType, point, minNormal, (low - angle) * angular);
        rows.HandOverAlone(limitType, point, -minNormal, (angle - high) * angular);
    }
    else
        equalities.Append(rows.Row(COLLISION_TYPE_JOINT, point, equalityNormal, (low - angle) * angular));
}
} // namespace

// Each Euler angle with a bound, z, then x, then y. The angles are carried from step to step in m_currentAngles, so
// that a bound near ±π does not jump.
void HandOverAngleRows(JointRowSet& rows, unsigned int limitType, JointRowChain& equalities)
{
    PhysicsJoint& joint = rows.m_joint;
    const Mat33& ra = rows.m_m33RA;
    const Mat33& rb = rows.m_m33RB;
    EulerAngles measured;
    measured.Initialise(RelativeOrientation(rows));
    joint.m_currentAngles.UpdateTo(measured);
    const EulerAngles& angles = joint.m_currentAngles;
    const EulerAngles& low = joint.m_minAngles;
    const EulerAngles& high = joint.m_maxAngles;
    const Vec3& pB = rows.m_v3PB;
    const float lever = rows.m_fLever;

    if (high.z != k_fNoJointLimit)
        HandOverBoundRows(rows, limitType, equalities, pB + rb[0] * lever, -rb[1], -rb[1], angles.z, low.z, high.z);
    const Vec3 v = Cross(Cross(ra[1], rb[2]), rb[2]);
    if (high.x != k_fNoJointLimit && v.GetMagnitudeSqrd() > k_fParallelSqrd)
    {
        const Vec3 unit = GetNormalised(v);
        HandOverBoundRows(rows, limitType, equalities, pB + rb[2] * lever, unit, unit, angles.x, low.x, high.x);
    }
    // A fixed y angle's equality row follows B's z axis when the z angle is fixed too.
    if (high.y != k_fNoJointLimit)
        HandOverBoundRows(rows, limitType, equalities, pB + ra[0] * lever, -ra[2], high.z <= low.z ? -rb[2] : -ra[2],
                          angles.y, low.y, high.y);
}
} // namespace KQ
