// DynamicObjectLines.cpp
//
// The body's probe-line records: one per line of its compound's line-list part, each the nearest hit the world
// found for that line, holding a reference on the body and on the shape it names. The records are sized when the
// shape changes and never during a step.
#include "kq/dynamics/DynamicObject.h"
#include "dynamics/DynamicObjectParts.h"
#include "kq/collision/CollisionObjectLineList.h"

namespace KQ
{
namespace
{
constexpr float k_fNoHit = -1.0f;

// Gives back the record's references and marks it as holding no hit.
void ClearRecord(DynamicObject::LineIntersection& record)
{
    record.m_fIntersectionDepth = k_fNoHit;
    DynamicObject* pObject = record.m_pDynamicObject;
    CollisionObject* pCollisionObject = record.m_pCollisionObject;
    record.m_pDynamicObject = nullptr;
    record.m_pCollisionObject = nullptr;
    if (pObject)
        pObject->Release();
    if (pCollisionObject)
        pCollisionObject->Release();
}
} // namespace

void ReleaseCollisionObject(DynamicObject& body)
{
    CollisionObject* pOld = body.m_pCollisionObject;
    body.m_pCollisionObject = nullptr;
    if (pOld)
        pOld->Release();
}

int GetShapeLineCount(const DynamicObject& body)
{
    const CollisionObject* pShape = body.m_pCollisionObject;
    if (!pShape || pShape->nCollisionObjectType != COLLISION_OBJECT_TYPE_COMBO)
        return 0;
    const CollisionObjectLineList* pLineList = static_cast<const CollisionObjectCombo*>(pShape)->pLineList;
    return pLineList ? pLineList->aLines.GetCount() : 0;
}

void ResizeLineIntersections(DynamicObject& body, int count)
{
    Array<DynamicObject::LineIntersection, false>& records = body.m_lineIntersections;
    if (count == records.GetCount() && (count > 0 || !records.GetData()))
        return;
    body.ClearLineIntersections();
    if (count <= 0)
    {
        records.Finalise();
        return;
    }
    records.Initialise(count, count, 0);
    for (int i = 0; i < records.GetCount(); ++i)
    {
        records[i] = DynamicObject::LineIntersection();     // zero-filled: null pointers, attribute 0
        records[i].m_fIntersectionDepth = k_fNoHit;
    }
}

void DynamicObject::AddLineCollision(int line, DynamicObject* pObject, CollisionObject* pCollisionObject,
                                     unsigned int attribute, float depth, const Vec3& position, const Vec3& normal)
{
    // A compound with two line lists, or a list resized since the records were made, can name a line that has
    // no record: its hit is dropped.
    if (line < 0 || line >= m_lineIntersections.GetCount())
        return;
    LineIntersection& record = m_lineIntersections[line];
    if (!(record.m_fIntersectionDepth == k_fNoHit || record.m_fIntersectionDepth > depth))
        return;                                             // an equally near or nearer hit is kept
    // The new references before the old ones go: the new hit may name what the record already holds.
    if (pObject)
        ++pObject->m_nRefCount;
    if (pCollisionObject)
        ++pCollisionObject->m_nRefCount;
    ClearRecord(record);
    record.m_fIntersectionDepth = depth;
    record.m_pDynamicObject = pObject;
    record.m_pCollisionObject = pCollisionObject;
    record.m_nAttribute = attribute;
    record.m_v3Position = position;
    record.m_v3Normal = normal;
}

void DynamicObject::ClearLineIntersections()
{
    for (int i = 0; i < m_lineIntersections.GetCount(); ++i)
        ClearRecord(m_lineIntersections[i]);
}

void DynamicObject::ClearCollisions()
{
    ClearLineIntersections();
    if (m_pCollisionObject && m_pCollisionObject->nCollisionObjectType == COLLISION_OBJECT_TYPE_COMBO)
        ResizeLineIntersections(*this, GetShapeLineCount(*this));
}
} // namespace KQ
