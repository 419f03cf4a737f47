// CollisionObjectSphere.h
//
// A sphere of radius fRadius about v3Point, in the space of the body that holds it. Pair tests read the two fields
// directly, which is why they are public; values are stored unchecked.
#pragma once
#include "kq/collision/CollisionObjectSimple.h"

namespace KQ
{
class KQ_API CollisionObjectSphere : public CollisionObjectSimple
{
public:
    static CollisionObjectSphere* CreateNew();      // null when the memory manager has no block
    CollisionObjectSphere();
    ~CollisionObjectSphere() override;              // calls Finalise

    // Stores the arguments; a sphere that is already part of a body's compound changes at once, and the host
    // tells the body.
    void Initialise(const Vec3& point, float radius);
    void Finalise();                                // back to a zero sphere

    // A point moving along the segment that enters the sphere; a segment starting inside misses.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;
    AABB CalculateBoundingBox() const override;     // See CollisionObjectSimple::CalculateBoundingBox.
    void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const override;

    float fRadius;
    Vec3 v3Point;                                   // the centre
};
} // namespace KQ
