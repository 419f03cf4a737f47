// Collision.cpp
#include "kq/collision/Collision.h"

namespace KQ
{
namespace
{
// What Clear and Initialise both reset: the solver's caches, the chain link and the contact's own coefficients.
void ResetContactState(Collision& c)
{
    for (int i = 0; i < 3; ++i)
    {
        c.fAngularResponseA[i] = 0.0f;
        c.fAngularResponseB[i] = 0.0f;
    }
    c.fNormalResponseA = 0.0f;
    c.fNormalResponseB = 0.0f;
    // Resetting a record that is still in a chain cuts off whatever followed it, so link it only
    // afterwards.
    c.pNext = nullptr;
    c.fRestitution = 0.0f;
    c.fCorrectionSpeed = 0.0f;
    c.fImpulse = 0.0f;
    c.fFrictionCoefficient = 1.0f;
    c.nAttributeA = 0;
    c.nAttributeB = 0;
}
} // namespace

void Collision::Clear()
{
    ResetContactState(*this);
    v3Position = Vec3();
    v3Normal = Vec3();
    nFlags = 0;
    pObjectA = nullptr;
    pObjectB = nullptr;
    // TestLineAgainstPolygon rejects a hit whose t exceeds fTime, so a cleared record needs this
    // raised before a line test: at 0, a crossing at t = 0.25 is dropped.
    fTime = 0.0f;
    fIntersectingDepth = 0.0f;
    pCollisionObjectA = nullptr;
    pCollisionObjectB = nullptr;
}

void Collision::Initialise(DynamicObject* pObjectAIn, DynamicObject* pObjectBIn, float fTimeIn,
                           float fIntersectingDepthIn, const Vec3& v3PositionIn, const Vec3& v3NormalIn)
{
    ResetContactState(*this);
    pObjectA = pObjectAIn;
    pObjectB = pObjectBIn;
    fTime = fTimeIn;
    fIntersectingDepth = fIntersectingDepthIn;
    v3Position = v3PositionIn;
    v3Normal = v3NormalIn;
    // Assigned rather than or-ed in, so flags left from an earlier use, such as
    // COLLISION_FLAG_POLYGON_HIT, are dropped.
    nFlags = COLLISION_FLAG_OCCURRED;
}
} // namespace KQ
