// PhysicsObject.h
//
// The reference-counted base of what a world holds: dynamic objects and static objects. It adds only the in-world
// flag, which the world alone sets while it holds the object and clears when it lets it go.
#pragma once
#include "kq/maths/RefCount.h"

namespace KQ
{
class KQ_API PhysicsObject : public RefCount
{
public:
    ~PhysicsObject() override;

    unsigned char m_bInWorld;       // 1 while a world holds the object

protected:
    PhysicsObject() : m_bInWorld(0) {}
};
} // namespace KQ
