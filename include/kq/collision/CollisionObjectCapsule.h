// CollisionObjectCapsule.h
//
// A capsule: the segment from v3PointA to v3PointB swept by a sphere of radius fRadius, in the space of the body
// that holds it. Pair tests read the three fields directly, which is why they are public; values are stored
// unchecked. Coincident end points make a sphere whose axis is taken as z.
#pragma once
#include "kq/collision/CollisionObjectSimple.h"

namespace KQ
{
class KQ_API CollisionObjectCapsule : public CollisionObjectSimple
{
public:
    static CollisionObjectCapsule* CreateNew();     // null when the memory manager has no block
    CollisionObjectCapsule();
    ~CollisionObjectCapsule() override;             // calls Finalise

    // Stores the arguments; the host tells the body that holds the capsule.
    void Initialise(const Vec3& pointA, const Vec3& pointB, float radius);
    void Finalise();                                // back to a zero capsule

    // The outer halves of the two end spheres, then the side; a segment starting inside misses.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;
    AABB CalculateBoundingBox() const override;     // See CollisionObjectSimple::CalculateBoundingBox.
    // The transverse inertia is that of the cylindrical middle alone; the end spheres add only to the axial part.
    void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const override;

    float fRadius;
    Vec3 v3PointA, v3PointB;                        // centres of the two end spheres
};
} // namespace KQ
