// FlatWorldAccess.h
//
// How the flat functions reach the world. pPhysics is a register the host can read and the class interface can
// outlive: a world destroyed through KQ::Physics::DestroyInstance leaves it pointing at freed memory. So every flat
// function that acts on the world asks CurrentWorld, which gives pPhysics only while it is the live world, and
// treats null as "no world": nothing changes and zero is reported. (A world created anew at the freed one's address
// is the live world again, and pPhysics names it.)
#pragma once
#include "kq/dynamics/Physics.h"
#include "kq/kqflat.h"

namespace KQ
{
namespace Flat
{
inline Physics* CurrentWorld()
{
    Physics* pWorld = pPhysics;
    return pWorld != nullptr && pWorld == Physics::s_pPhysics ? pWorld : nullptr;
}

// While a world is at work (a step, a set-up, an add or a removal, during which its callbacks run) the shapes its
// bodies hold may be under test: a rebuild would free or move what the test is reading. The flat functions that
// rebuild a shape's storage take the shape through here, and a busy world makes it null: they change nothing.
inline bool WorldIsBusy()
{
    const Physics* pWorld = Physics::s_pPhysics;
    return pWorld != nullptr && pWorld->IsBusy();
}

template <class Shape>
Shape* Rebuildable(Shape* pShape)
{
    return WorldIsBusy() ? nullptr : pShape;
}

// The number of surface attributes in the world's table; 0 without a world.
inline int CountSurfaceAttributes()
{
    const Physics* pWorld = CurrentWorld();
    return pWorld != nullptr ? pWorld->GetNumSurfaceAttributes() : 0;
}
} // namespace Flat
} // namespace KQ
