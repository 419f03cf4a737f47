// PhysicsJointRows.cpp
//
// Joints turned into constraint rows, once per step when collision finding first reaches one of their bodies: the
// rows of each type (angle limits one by one, then the chain that holds the anchors together) go to the world's
// intake as the narrow phase's contacts do, and are stored, grouped and solved with them. This file holds the
// driver, the rows every joint shares, the ball-and-socket and vector cones and the slider; the angle rows of the
// framed joints are in PhysicsJointRowsAngles.cpp.
#include "dynamics/JointRows.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "maths/SmallestAxis.h"
#include "collision/ShapeMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fLeverRadii = 20.0f;      // the lever of every angular row, in the smaller body radius
constexpr float k_fStraightCone = 0.99f;    // |cos| beyond which the two cone directions are taken as parallel
constexpr float k_fConeOffset = 2.0f;       // world units from the cone's middle to where its rows stand
constexpr float k_fSliderAcrossSqrd = 0.0001f;  // an error across the segment shorter than this has no direction
constexpr float k_fShortestSqrd = 1.0e-12f; // a segment, or a cone difference, shorter than this has no direction

// The vector scaled to unit length; false, with nothing written, for one too short or not finite to have a
// direction.
bool UnitOf(const Vec3& v, Vec3& unit)
{
    const float length = v.GetMagnitude();
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    unit = v * (1.0f / length);
    return true;
}

// The fraction of the segment s0-s1 (direction d) at p's projection: 0 at s0, 1 at s1.
float SegmentFraction(const Vec3& p, const Vec3& s0, const Vec3& s1, const Vec3& d)
{
    const float fromStart = Dot(p - s0, d);
    return fromStart / (fromStart - Dot(p - s1, d));
}
} // namespace

// ---- The joint's geometry and the hand-over ---------------------------------------------------------------------

JointRowSet::JointRowSet(Physics& physics, PhysicsJoint& joint, DynamicObject& b, DynamicObjectPair& pair)
    : m_physics(physics), m_joint(joint), m_a(*joint.m_pObjectA), m_b(b), m_pair(pair)
{
    m_m33RA = joint.m_m33JointOrientationA * m_a.m_frame.m_m33Rotation;
    m_m33RB = joint.m_m33JointOrientationB * m_b.m_frame.m_m33Rotation;
    m_v3PA = joint.m_v3PosOnObjectA * m_a.m_frame;
    m_v3PB = joint.m_v3PosOnObjectB * m_b.m_frame;
    const float radius = m_a.m_fRadius < m_b.m_fRadius ? m_a.m_fRadius : m_b.m_fRadius;
    m_fLever = k_fLeverRadii * radius;
    if (joint.m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID)
        m_nSideFlag = COLLISION_FLAG_A_IMMOVABLE;
    else if (joint.m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID)
        m_nSideFlag = COLLISION_FLAG_B_IMMOVABLE;
    else
        m_nSideFlag = 0;
    m_data = Physics::CollisionCallBackData{ &physics, &pair, &m_a, &m_b };
}

Collision JointRowSet::Row(unsigned int type, const Vec3& position, const Vec3& normal, float depth) const
{
    Collision row;
    row.v3Position = position;
    row.v3Normal = normal;
    row.fIntersectingDepth = depth;
    row.nFlags = type | m_nSideFlag;
    row.pCollisionObjectA = JointAsShapeField(m_joint);
    return row;
}

void JointRowSet::HandOver(Collision& first)
{
    Physics::NewCollision(first, &m_data);
}

void JointRowSet::HandOverAlone(unsigned int type, const Vec3& position, const Vec3& normal, float depth)
{
    Collision row = Row(type, position, normal, depth);
    HandOver(row);
}

void JointRowSet::AppendPositionRows(JointRowChain& chain, const Vec3& target) const
{
    const Vec3 error = target - m_v3PA;
    chain.Append(Row(COLLISION_TYPE_JOINT, m_v3PA, k_v3UnitX, error.x));
    chain.Append(Row(COLLISION_TYPE_JOINT, m_v3PA, k_v3UnitY, error.y));
    chain.Append(Row(COLLISION_TYPE_JOINT, m_v3PA, k_v3UnitZ, error.z));
}

// ---- The world's side ---------------------------------------------------------------------------------------------

// A joint's hand-over runs the host's pre-process callback, which may finalise a body outside the world and with
// it every joint it shares with this one, the next in either list among them. So after each joint both lists are
// read again from the head, past the joints already stamped this frame, rather than through a next pointer read
// before the callback; with the lists unchanged that is the same order.
void Physics::DoJointCollisions(DynamicObject& body)
{
    const int frame = static_cast<int>(m_nFrameCounter);
    for (;;)
    {
        PhysicsJoint* pJoint = body.m_jointList.m_pHead;
        while (pJoint && pJoint->m_nFrameStamp == frame)
            pJoint = pJoint->m_pNext;
        if (!pJoint)
            break;
        DoJointCollision(*pJoint);
    }
    for (;;)
    {
        DynamicObject::JointReference* pNode = body.m_referencingJoints.m_pHead;
        while (pNode && pNode->m_pJoint->m_nFrameStamp == frame)
            pNode = pNode->m_pNext;
        if (!pNode)
            break;
        DoJointCollision(*pNode->m_pJoint);
    }
}

// Both bodies must be in the world: a body outside it reaches no group manager, and its pairs would be made through
// a cleared globals pointer. A body B reaches its joints through its referencing list, so its owner may be the
// one that left.
void Physics::DoJointCollision(PhysicsJoint& joint)
{
    joint.m_nFrameStamp = static_cast<int>(m_nFrameCounter);
    if (joint.m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN)
        return;
    DynamicObject* pA = joint.m_pObjectA;
    DynamicObject* pB = joint.m_pObjectB ? joint.m_pObjectB : m_pWorldObject;
    if (!pA || !pB || !pA->m_bInWorld || !pB->m_bInWorld)
        return;
    DynamicObjectPair* pPair = pA->GetPair(*pB, true);
    if (!pPair)
        return;
    JointRowSet rows(*this, joint, *pB, *pPair);
    JointRowChain chain;
    JointRowChain equalities;
    switch (joint.m_nType)
    {
    case PhysicsJoint::PHYSICS_JOINT_TYPE_SOCKET:
        HandOverConeRows(rows, false);
        rows.AppendPositionRows(chain, rows.m_v3PB);
        break;
    case PhysicsJoint::PHYSICS_JOINT_TYPE_LIMITED_SOCKET:
        HandOverLimitedSocketRows(rows);
        rows.AppendPositionRows(chain, rows.m_v3PB);
        break;
    case PhysicsJoint::PHYSICS_JOINT_TYPE_SQUARE_SOCKET:
        HandOverSquareSocketRows(rows);
        rows.AppendPositionRows(chain, rows.m_v3PB);
        break;
    case PhysicsJoint::PHYSICS_JOINT_TYPE_SLIDER:
        // A segment without length has no direction: anchor A is held at its one point instead.
        if (!HandOverSliderRows(rows))
            rows.AppendPositionRows(chain, rows.m_v3PB);
        break;
    case PhysicsJoint::PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT:
        // No position rows: the equality rows alone, as rows that turn the bodies only.
        HandOverAngleRows(rows, COLLISION_TYPE_JOINT_ANGULAR_LIMIT, equalities);
        for (int i = 0; i < equalities.m_nCount; ++i)
        {
            Collision& row = equalities.m_rows[i];
            row.nFlags = (row.nFlags & ~k_nCollisionTypeMask) | COLLISION_TYPE_JOINT_ANGULAR;
            chain.Append(row);
        }
        break;
    case PhysicsJoint::PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT:
        rows.m_v3PB = rows.m_v3PA;
        HandOverConeRows(rows, true);
        break;
    case PhysicsJoint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT:
        HandOverAngleRows(rows, COLLISION_TYPE_JOINT_LIMIT, equalities);
        rows.AppendPositionRows(chain, rows.m_v3PB);
        for (int i = 0; i < equalities.m_nCount; ++i)
            chain.Append(equalities.m_rows[i]);
        break;
    default:
        rows.AppendPositionRows(chain, rows.m_v3PB);
        break;
    }
    if (Collision* pFirst = chain.Link())
        rows.HandOver(*pFirst);
    RelieveCollisionPoolPressure();
}

// ---- Cones and the slider -----------------------------------------------------------------------------------------

// Both cones measure the bend between dA and -dB, the second direction being stored opposite the first in a socket
// and along it in a vector constraint; the depth L(k + c) is positive beyond the largest angle.
void HandOverConeRows(JointRowSet& rows, bool vectorConstraint)
{
    const PhysicsJoint& joint = rows.m_joint;
    const float maxAngle = joint.m_fMaxAngle;
    if (maxAngle == k_fNoJointLimit)
        return;
    const bool locked = maxAngle == 0.0f;
    unsigned int type = COLLISION_TYPE_JOINT_LIMIT;
    if (vectorConstraint)
        type = locked ? COLLISION_TYPE_JOINT_ANGULAR : COLLISION_TYPE_JOINT_ANGULAR_LIMIT;
    const Vec3 dA = joint.m_v3DirectionOnObjectA * rows.m_a.m_frame.m_m33Rotation;
    Vec3 dB = joint.m_v3DirectionOnObjectB * rows.m_b.m_frame.m_m33Rotation;
    if (vectorConstraint)
        dB = -dB;
    const float c = cosf(maxAngle);
    const float k = Dot(dA, dB);
    const Vec3 mid = (rows.m_v3PA + rows.m_v3PB) * 0.5f;
    if (fabsf(k) < k_fStraightCone)
    {
        Vec3 m;
        Vec3 e;
        if (!UnitOf(dA + dB, m) || !UnitOf(dA - dB, e))
            return;                 // directions without length: no cone
        rows.HandOverAlone(type, mid - e * k_fConeOffset, m, rows.m_fLever * (k + c));
        if (locked)
            rows.HandOverAlone(type, mid - Cross(e, m) * k_fConeOffset, m, 0.0f);
        return;
    }
    if (!locked)
        return;
    // Parallel directions and no bend allowed: two rows across e. A socket bent right round has e = dA - dB near
    // zero, and then dA stands for it.
    Vec3 e = dA - dB;
    if (!(e.GetMagnitudeSqrd() > k_fShortestSqrd))
        e = dA;
    Vec3 u;
    if (!UnitOf(Cross(e, SmallestAxis(e)), u))
        return;
    const Vec3 place = mid - e * k_fConeOffset;
    rows.HandOverAlone(type, place, u, 0.0f);
    rows.HandOverAlone(type, place, Cross(e, u), 0.0f);
}

// Anchor A on the segment s0-s1 of B: an end row first when it lies, or is about to move, beyond an end (depths and
// times in fractions of the segment), then the two rows across the segment.
bool HandOverSliderRows(JointRowSet& rows)
{
    const PhysicsJoint& joint = rows.m_joint;
    const Vec3& s0 = rows.m_v3PB;
    const Vec3 s1 = joint.m_v3DirectionOnObjectA * rows.m_b.m_frame;
    const Vec3 along = s1 - s0;
    Vec3 d;
    if (!(along.GetMagnitudeSqrd() > k_fShortestSqrd) || !UnitOf(along, d))
        return false;
    const Vec3& p = rows.m_v3PA;
    const float t = SegmentFraction(p, s0, s1, d);
    const Vec3 e = (s0 + d * t) - p;
    Vec3 n;
    if (!(Cross(e, d).GetMagnitudeSqrd() > k_fSliderAcrossSqrd) || !UnitOf(Cross(GetNormalised(e), d), n))
        n = GetNormalised(Cross(d, SmallestAxis(d)));
    const Vec3 n2 = Cross(d, n);

    if (t < 0.0f)
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, p, d, -t);
    else if (t > 1.0f)
        rows.HandOverAlone(COLLISION_TYPE_JOINT_LIMIT, p, -d, t - 1.0f);
    else
    {
        const MFrame& nextB = rows.m_b.m_nextFrame;
        const Vec3 s0Next = joint.m_v3PosOnObjectB * nextB;
        const Vec3 s1Next = joint.m_v3DirectionOnObjectA * nextB;
        Vec3 dNext;
        if (UnitOf(s1Next - s0Next, dNext))
        {
            const float tNext =
                SegmentFraction(joint.m_v3PosOnObjectA * rows.m_a.m_nextFrame, s0Next, s1Next, dNext);
            if (tNext < 0.0f || tNext > 1.0f)
            {
                const bool early = tNext < 0.0f;
                Collision row = rows.Row(COLLISION_TYPE_JOINT_LIMIT, p, early ? d : -d, 0.0f);
                row.fTime = early ? t / (t - tNext) : (1.0f - t) / (tNext - t);
                rows.HandOver(row);
            }
        }
    }
    JointRowChain across;
    across.Append(rows.Row(COLLISION_TYPE_JOINT, p, n, Dot(e, n)));
    across.Append(rows.Row(COLLISION_TYPE_JOINT, p, n2, Dot(e, n2)));
    rows.HandOver(*across.Link());
    return true;
}
} // namespace KQ
