// FlatDynamicObjectLines.cpp
//
// A flat body's probe-line records: one per line of its line-list part, each holding the nearest hit found for its
// line. An index outside the records reads as a record that hit nothing and is never written.
#include "flat/FlatHandleRules.h"
#include "kq/collision/CollisionObject.h"

using KQ::DynamicObject;
using KQ::Vec3;

namespace
{
typedef DynamicObject::LineIntersection Record;

// What a missing record reads as: no hit, no body or shape, attribute 0 and zero vectors.
const Record k_noHit = { -1.0f, nullptr, nullptr, 0u, Vec3(), Vec3() };

bool HasRecord(const DynamicObject& body, int i)
{
    return i >= 0 && i < body.m_lineIntersections.GetCount();
}

// Record i of the body, the no-hit record for an index outside the records, null without a body.
const Record* FindRecord(const DynamicObject* body, int i)
{
    if (body == nullptr)
        return nullptr;
    return HasRecord(*body, i) ? &body->m_lineIntersections[i] : &k_noHit;
}

const Vec3* PositionOf(const Record* pRecord)
{
    return pRecord != nullptr ? &pRecord->m_v3Position : nullptr;
}

const Vec3* NormalOf(const Record* pRecord)
{
    return pRecord != nullptr ? &pRecord->m_v3Normal : nullptr;
}

// The stored position placed by the body's current frame; a missing record's is zero, as its vectors are.
Vec3 WorldPositionOf(const DynamicObject& body, const Record& record)
{
    return &record == &k_noHit ? Vec3() : record.m_v3Position * body.m_frame;
}

// The hit carried to the next frame: the same point of the body as the next frame places it, moved back along the
// normal by the distance the move took it off the surface, which the depth takes up. The normal is in world axes.
void AdjustToNextFrame(const DynamicObject& body, Record& record)
{
    const KQ::MFrame& frame = body.m_frame;
    const KQ::MFrame& next = body.m_nextFrame;
    const Vec3 hit = record.m_v3Position * frame;
    const Vec3 onBody = hit / frame;
    const Vec3 carried = onBody * next;
    const float distance = Dot(hit - carried, record.m_v3Normal);
    record.m_fIntersectionDepth += distance;
    record.m_v3Position = (carried + record.m_v3Normal * distance) / next;
}
} // namespace

int DynamicObjectGetNumLineCollisions(KQ::DynamicObject* body)
{
    return body != nullptr ? body->m_lineIntersections.GetCount() : 0;
}

KQ::DynamicObject::LineIntersection* DynamicObjectGetLineCollision(KQ::DynamicObject* body, int i)
{
    return body != nullptr && HasRecord(*body, i) ? &body->m_lineIntersections[i] : nullptr;
}

float DynamicObjectLineCollisionsGetIntersectionDepth(KQ::DynamicObject* body, int i)
{
    const Record* pRecord = FindRecord(body, i);
    return pRecord != nullptr ? pRecord->m_fIntersectionDepth : 0.0f;
}

int DynamicObjectLineCollisionsGetAttribute(KQ::DynamicObject* body, int i)
{
    const Record* pRecord = FindRecord(body, i);
    return pRecord != nullptr ? static_cast<int>(pRecord->m_nAttribute) : 0;
}

void DynamicObjectLineCollisionsGetPosition(KQ::DynamicObject* body, int i, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(PositionOf(FindRecord(body, i)), x, y, z);
}

void DynamicObjectLineCollisionsV3GetPosition(KQ::DynamicObject* body, int i, KQ::Vec3* position)
{
    KQ::Flat::WriteV3OrZero(PositionOf(FindRecord(body, i)), position);
}

void DynamicObjectLineCollisionsGetWorldPosition(KQ::DynamicObject* body, int i, float* x, float* y, float* z)
{
    const Record* pRecord = FindRecord(body, i);
    if (pRecord == nullptr)
    {
        KQ::Flat::WriteZeros(x, y, z);
        return;
    }
    KQ::Flat::WritePlainVec3(WorldPositionOf(*body, *pRecord), x, y, z);
}

void DynamicObjectLineCollisionsV3GetWorldPosition(KQ::DynamicObject* body, int i, KQ::Vec3* position)
{
    const Record* pRecord = FindRecord(body, i);
    *position = pRecord != nullptr ? WorldPositionOf(*body, *pRecord) : Vec3();
}

void DynamicObjectLineCollisionsGetNormal(KQ::DynamicObject* body, int i, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(NormalOf(FindRecord(body, i)), x, y, z);
}

void DynamicObjectLineCollisionsV3GetNormal(KQ::DynamicObject* body, int i, KQ::Vec3* normal)
{
    KQ::Flat::WriteV3OrZero(NormalOf(FindRecord(body, i)), normal);
}

KQ::DynamicObject* DynamicObjectLineCollisionsGetDynamicObject(KQ::DynamicObject* body, int i)
{
    const Record* pRecord = FindRecord(body, i);
    return pRecord != nullptr ? pRecord->m_pDynamicObject : nullptr;
}

KQ::CollisionObject* DynamicObjectLineCollisionsGetCollisionObject(KQ::DynamicObject* body, int i)
{
    const Record* pRecord = FindRecord(body, i);
    return pRecord != nullptr ? pRecord->m_pCollisionObject : nullptr;
}

int DynamicObjectLineCollisionsGetCollisionObjectType(KQ::DynamicObject* body, int i)
{
    const Record* pRecord = FindRecord(body, i);
    if (pRecord == nullptr || pRecord->m_pCollisionObject == nullptr)
        return KQ::COLLISION_OBJECT_TYPE_NONE;
    return pRecord->m_pCollisionObject->nCollisionObjectType;
}

// A record without a hit (depth -1, or 0) stays as it is; a NaN depth fails the test and is adjusted.
void DynamicObjectAdjustLineCollisionFromNextFrame(KQ::DynamicObject* body, int i)
{
    if (body == nullptr || !HasRecord(*body, i))
        return;
    Record& record = body->m_lineIntersections[i];
    if (record.m_fIntersectionDepth <= 0.0f)
        return;
    AdjustToNextFrame(*body, record);
}

void DynamicObjectClearLineIntersections(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->ClearLineIntersections();
}
