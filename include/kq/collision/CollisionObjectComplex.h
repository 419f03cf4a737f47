// CollisionObjectComplex.h
//
// The base of static polygon geometry. Bodies never test against it directly: the narrow phase asks it for the
// polygons near a body, which it copies into the world's polygon cache.
#pragma once
#include "kq/collision/CollisionObject.h"

namespace KQ
{
class CollisionObjectCachedPolyData;

class KQ_API CollisionObjectComplex : public CollisionObject
{
public:
    // Appends to the cache the polygons whose boxes meet box, in the shape's space; user is passed through by the
    // narrow phase for the shape's own use.
    virtual void CachedLocalPolygons(CollisionObjectCachedPolyData& cache, const AABB& box, void* user) const = 0;

protected:
    explicit CollisionObjectComplex(CollisionObjectType type) : CollisionObject(type) {}
};
} // namespace KQ
