// CollisionShared.cpp
//
// What every dispatch form and every pair test shares: the moving test, and the two hand-offs through which each
// contact leaves a test.
#include "kq/collision/NarrowPhase.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"

namespace KQ
{
namespace
{
// 0.02 of the scale, squared: a translation beyond it is a move.
constexpr float k_fMovingDistanceSqrd = 0.0004f;
// A row turned so far that its dot product with its start falls below this (about 18.2 degrees) is a turn.
constexpr float k_fMovingRowDot = 0.95f;

// Sets the two shape fields and, for a swapped test, carries the contact from the test's space (the caller's
// first shape) into the caller's second shape's space, turning the normal round with it.
void AssignShapes(Collision& contact, const CollisionCallData& callData)
{
    if (!callData.m_bSwapped)
    {
        contact.pCollisionObjectA = callData.m_pCollisionObjectA;
        contact.pCollisionObjectB = callData.m_pCollisionObjectB;
        return;
    }
    const Mat33& rotation = callData.m_frame.m_m33Rotation;
    contact.v3Position = contact.v3Position * rotation + callData.m_frame.m_v3Translation;
    contact.v3Normal = -(contact.v3Normal * rotation);
    contact.pCollisionObjectA = callData.m_pCollisionObjectB;
    contact.pCollisionObjectB = callData.m_pCollisionObjectA;
    const unsigned int attributeA = contact.nAttributeA;
    contact.nAttributeA = contact.nAttributeB;
    contact.nAttributeB = attributeA;
}

// The polygon cache stands for the mesh its polygons came from.
void NameSourceMesh(CollisionObject*& pShape)
{
    if (pShape != nullptr && pShape->nCollisionObjectType == COLLISION_OBJECT_TYPE_CACHED_POLY_DATA)
        pShape = static_cast<CollisionObjectCachedPolyData*>(pShape)->pSourceMesh;
}
} // namespace

bool CollisionShared_IsMoving(const MFrame& start, const MFrame& end, float scale)
{
    const float distanceSqrd = DistanceSqrd(start.m_v3Translation, end.m_v3Translation);
    if (distanceSqrd > k_fMovingDistanceSqrd * scale * scale)
        return true;
    for (int row = 0; row < 3; ++row)
    {
        if (Dot(start.m_m33Rotation[row], end.m_m33Rotation[row]) < k_fMovingRowDot)
            return true;
    }
    return false;
}

bool CollisionShared_NewCollision(Collision& contact, CollisionCallData* callData)
{
    AssignShapes(contact, *callData);
    return callData->m_pCallBack(contact, callData->m_pUserData);
}

bool CollisionShared_NewCollisionWithComplex(Collision& contact, CollisionCallData* callData)
{
    AssignShapes(contact, *callData);
    NameSourceMesh(contact.pCollisionObjectA);
    NameSourceMesh(contact.pCollisionObjectB);
    return callData->m_pCallBack(contact, callData->m_pUserData);
}
} // namespace KQ
