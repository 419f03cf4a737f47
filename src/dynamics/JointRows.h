// JointRows.h
//
// What the joint-row builders share. A joint is enforced as contacts: each step its rows, KQ::Collision records with
// the joint in the shape-A field, are built on the stack in world space and handed to the world's intake exactly as
// the narrow phase hands over a pair's contacts. JointRowSet carries the joint's world geometry for the step and
// hands rows over, alone or chained; each type's own rows are built by the functions below.
#pragma once
#include "kq/dynamics/Physics.h"
#include "kq/collision/Collision.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include <float.h>

namespace KQ
{
// A bound of the largest float is no bound (the value that the flat JointLimitDisabled stores).
constexpr float k_fNoJointLimit = FLT_MAX;

// The joint a row was made by, in the field the group manager and the end of the step read it from. This and
// JointOfRow are the one home of the cast between the two pointer types; nothing reads the joint through the
// shape type.
inline CollisionObject* JointAsShapeField(PhysicsJoint& joint)
{
    return reinterpret_cast<CollisionObject*>(&joint);
}

inline PhysicsJoint* JointOfRow(const Collision& row)
{
    return reinterpret_cast<PhysicsJoint*>(row.pCollisionObjectA);
}

// Rows handed over together, chained in the order appended. Room for the three position rows and the three
// equality rows that an Euler joint may append to them.
struct JointRowChain
{
    static constexpr int k_nMaxRows = 6;
    Collision m_rows[k_nMaxRows];
    int m_nCount = 0;

    void Append(const Collision& row)
    {
        if (m_nCount < k_nMaxRows)
            m_rows[m_nCount++] = row;
    }
    // Links the rows through pNext; the first, or null when there is none.
    Collision* Link()
    {
        for (int i = 0; i < m_nCount; ++i)
            m_rows[i].pNext = i + 1 < m_nCount ? &m_rows[i + 1] : nullptr;
        return m_nCount > 0 ? &m_rows[0] : nullptr;
    }
};

class JointRowSet
{
public:
    // B is the joint's body B, or the world's fixed body for a joint to the world.
    JointRowSet(Physics& physics, PhysicsJoint& joint, DynamicObject& b, DynamicObjectPair& pair);

    // A cleared row of the type, with the joint's side bit, at the position (world space).
    Collision Row(unsigned int type, const Vec3& position, const Vec3& normal, float depth) const;
    // One row alone, or the first row of a linked chain, to NewCollision with {world, pair, A, B}.
    void HandOver(Collision& first);
    void HandOverAlone(unsigned int type, const Vec3& position, const Vec3& normal, float depth);
    // The rows that hold anchor A to anchor B (or to target), normals x, y and z, depths (target - pA)·n.
    void AppendPositionRows(JointRowChain& chain, const Vec3& target) const;

    Physics& m_physics;
    PhysicsJoint& m_joint;
    DynamicObject& m_a;
    DynamicObject& m_b;
    DynamicObjectPair& m_pair;
    Mat33 m_m33RA;              // the joint's frame in the world through A's rotation: orientation A · R_A
    Mat33 m_m33RB;
    Vec3 m_v3PA;                // the anchors in the world
    Vec3 m_v3PB;
    float m_fLever;             // L: 20 times the smaller radius, the lever of every angular row
    unsigned int m_nSideFlag;   // the immovable bit of a solid side, on every row

private:
    Physics::CollisionCallBackData m_data;
};

// The cone rows of a ball and socket, or of a vector constraint (whose two directions point the same way).
void HandOverConeRows(JointRowSet& rows, bool vectorConstraint);
// The slider's rows; false, with nothing handed over, when its segment has no length.
bool HandOverSliderRows(JointRowSet& rows);
void HandOverLimitedSocketRows(JointRowSet& rows);
void HandOverSquareSocketRows(JointRowSet& rows);
// The angle rows of a rotation constraint or an Euler constraint: limit rows of limitType handed over one by one,
// equality rows appended to the chain (z, x, y). Keeps the joint's current angles continuous.
void HandOverAngleRows(JointRowSet& rows, unsigned int limitType, JointRowChain& equalities);
} // namespace KQ
