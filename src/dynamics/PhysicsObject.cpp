// PhysicsObject.cpp
#include "kq/dynamics/PhysicsObject.h"

namespace KQ
{
PhysicsObject::~PhysicsObject()
{
}
} // namespace KQ
