// CollisionObject.cpp
#include "kq/collision/CollisionObject.h"

namespace KQ
{
void CollisionObject::Render(const MFrame&)
{
}

const AABB& CollisionObject::GetAABB() const
{
    // A reference into this object, so it must not outlive it.
    return aabbBase;
}
} // namespace KQ
