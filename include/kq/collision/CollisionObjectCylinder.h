// CollisionObjectCylinder.h
//
// A cylinder with flat caps: the segment from v3PointA to v3PointB swept by a disc of radius fRadius at right
// angles to it, in the space of the body that holds it. Pair tests read the three fields directly, which is why
// they are public; values are stored unchecked. Coincident end points make a flat disc whose axis is taken as z.
#pragma once
#include "kq/collision/CollisionObjectSimple.h"

namespace KQ
{
class KQ_API CollisionObjectCylinder : public CollisionObjectSimple
{
public:
    static CollisionObjectCylinder* CreateNew();    // null when the memory manager has no block
    CollisionObjectCylinder();
    ~CollisionObjectCylinder() override;            // calls Finalise

    // Stores the arguments; the host tells the body that holds the cylinder.
    void Initialise(const Vec3& pointA, const Vec3& pointB, float radius);
    void Finalise();                                // back to a zero cylinder

    // The cap at B, the cap at A, then the side; caps count only when crossed from outside.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;
    AABB CalculateBoundingBox() const override;     // See CollisionObjectSimple::CalculateBoundingBox.
    void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const override;

    float fRadius;
    Vec3 v3PointA, v3PointB;                        // centres of the two caps
};
} // namespace KQ
