// CollisionObject.h
//
// The root of every collision shape: a reference-counted object with a type id that the narrow phase dispatches
// on, host data, and the virtual operations every shape answers. Simple shapes (the parts of a compound), the
// compound and the static polygon geometry derive from it; each concrete class is made by its CreateNew.
#pragma once
#include "kq/maths/AABB.h"
#include "kq/collision/Collision.h"
#include "kq/maths/RefCount.h"

namespace KQ
{
// The shape type ids. The simple shapes come first, so that a part's type indexes the pair-test tables directly.
enum CollisionObjectType
{
    COLLISION_OBJECT_TYPE_CONVEX = 0,
    COLLISION_OBJECT_TYPE_LINE_LIST = 1,
    COLLISION_OBJECT_TYPE_CAPSULE = 2,
    COLLISION_OBJECT_TYPE_SPHERE = 3,
    COLLISION_OBJECT_TYPE_CYLINDER = 4,
    COLLISION_OBJECT_TYPE_AABB_MESH = 5,
    COLLISION_OBJECT_TYPE_CACHED_POLY_DATA = 6,
    COLLISION_OBJECT_TYPE_COMBO = 7,
    COLLISION_OBJECT_TYPE_NONE = 8              // never stored in a shape: reported where a hit has no shape
};

class KQ_API CollisionObject : public RefCount
{
public:
    // A shape owns what it has built (lists, records) and is shared by reference, never copied.
    CollisionObject(const CollisionObject&) = delete;
    CollisionObject& operator=(const CollisionObject&) = delete;

    // Draws the shape placed by frame through the debug line pointer. Only the line list draws anything.
    virtual void Render(const MFrame& frame);

    // The shape's box in its own space. This base returns aabbBase, which every simple shape keeps filled from its
    // current data on each initialisation and change, so the reference always names a live box; the polygon cache
    // leaves it zero, and the compound and the mesh answer with boxes of their own.
    virtual const AABB& GetAABB() const;

    // Tests the segment from start along unitDirection for length, in the shape's space. The record arrives
    // holding the nearest hit so far (a miss is preset with fTime 1 and fIntersectingDepth the length); the shape
    // replaces it only with a nearer hit and then returns true, else returns false and leaves it alone.
    virtual bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                      Collision& collision) const = 0;

    AABB aabbBase;
    int nCollisionObjectType;       // a CollisionObjectType, set by the concrete constructor, never changed
    void* pUserData;                // the host's; the library never reads it

protected:
    explicit CollisionObject(CollisionObjectType type)
        : aabbBase(), nCollisionObjectType(type), pUserData(nullptr) {}
};
} // namespace KQ
