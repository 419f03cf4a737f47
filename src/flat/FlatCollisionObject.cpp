// FlatCollisionObject.cpp
//
// The flat function of any shape: its type id.
#include "flat/FlatHandleRules.h"

// A null shape is no shape at all, which has an id of its own; 0 would name a convex polyhedron.
int CollisionObjectGetCollisionObjectType(KQ::CollisionObject* shape)
{
    return shape != nullptr ? shape->nCollisionObjectType : KQ::COLLISION_OBJECT_TYPE_NONE;
}
