// CollisionObjectSimple.h
//
// The base of the shapes a compound holds as parts: convex polyhedron, line list, capsule, sphere and cylinder.
// Each can compute its box and its mass properties from its current data.
#pragma once
#include "kq/collision/CollisionObject.h"

namespace KQ
{
class KQ_API CollisionObjectSimple : public CollisionObject
{
public:
    // The box that encloses the shape in its own space, from its current data.
    virtual AABB CalculateBoundingBox() const = 0;

    // Mass for the density, centre of mass in the shape's space, and the inertia tensor about the centre of mass
    // in the shape's axes.
    virtual void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const = 0;

protected:
    explicit CollisionObjectSimple(CollisionObjectType type) : CollisionObject(type) {}

    // Refills aabbBase from the current data; every operation that changes a simple shape's geometry ends here.
    void UpdateBaseBox() { aabbBase = CalculateBoundingBox(); }
};
} // namespace KQ
