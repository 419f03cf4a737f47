// FlatCollisionRecord.h
//
// The readers of a contact record that the three accessor families share (a callback's record for PreCollision and
// PostCollision, gCOLLISION for Collision). Each reads its own field of the record; a null record reads as zero and
// leaves gV3 alone.
#pragma once
#include "dynamics/JointRows.h"
#include "flat/FlatHandleRules.h"

namespace KQ
{
namespace Flat
{
// The two flags of a joint's rows: positional and limit. A record with either holds its joint in
// pCollisionObjectA.
constexpr unsigned int k_nJointRowBits = COLLISION_FLAG_JOINT | COLLISION_FLAG_JOINT_LIMIT;

inline bool IsJointRow(const Collision* c)
{
    return c != nullptr && (c->nFlags & k_nJointRowBits) != 0;
}

inline int RecordIsJoint(const Collision* c)
{
    return ToFlatBool(IsJointRow(c) && c->pCollisionObjectA != nullptr);
}

inline PhysicsJoint* RecordJoint(const Collision* c)
{
    return IsJointRow(c) ? JointOfRow(*c) : nullptr;
}

inline int RecordHas(const Collision* c, DynamicObject* Collision::*body)
{
    return ToFlatBool(ValueOf(c, body) != nullptr);
}

inline int RecordFlags(const Collision* c)
{
    return static_cast<int>(ValueOf(c, &Collision::nFlags));
}

inline int RecordAttribute(const Collision* c, unsigned int Collision::*attribute)
{
    return static_cast<int>(ValueOf(c, attribute));
}

inline void WriteRecordVec3(const Collision* c, Vec3 Collision::*field, float* x, float* y, float* z)
{
    WritePlainVec3OrZero(FieldOf(c, field), x, y, z);
}

inline void WriteRecordV3(const Collision* c, Vec3 Collision::*field, Vec3* out)
{
    WriteV3OrZero(FieldOf(c, field), out);
}
} // namespace Flat
} // namespace KQ
