// FlatBoxForms.h
//
// The ten flat forms of "become one box" for every class that offers InitialiseAsABox(const AABB&) and
// InitialiseAsAnOrientedBox(const AABB&, const MFrame&): cube and box in plain and V3 form, the box in AABB form,
// and each again oriented by a position and Euler angles (radians) or, in AABB form, by a frame. The arguments are
// converted as FlatConvert.h says, so the registers are written as each form promises: the V3 box's size in gV3,
// an AABB form's box in gAABB, the frame of a plain or V3 oriented form in gFRAME. A null object changes nothing,
// registers included.
#pragma once
#include "flat/FlatConvert.h"

namespace KQ
{
namespace Flat
{
template <class Object>
void InitialiseAsACube(Object* pObject, float cx, float cy, float cz, float edge)
{
    if (pObject != nullptr)
        pObject->InitialiseAsABox(PlainCube(cx, cy, cz, edge));
}

template <class Object>
void V3InitialiseAsACube(Object* pObject, const Vec3* centre, float edge)
{
    if (pObject != nullptr)
        pObject->InitialiseAsABox(V3Cube(centre, edge));
}

template <class Object>
void InitialiseAsABox(Object* pObject, float cx, float cy, float cz, float sx, float sy, float sz)
{
    if (pObject != nullptr)
        pObject->InitialiseAsABox(PlainBox(cx, cy, cz, sx, sy, sz));
}

template <class Object>
void V3InitialiseAsABox(Object* pObject, const Vec3* centre, const Vec3* size)
{
    if (pObject != nullptr)
        pObject->InitialiseAsABox(V3Box(centre, size));
}

template <class Object>
void AABBInitialiseAsABox(Object* pObject, const AABB* box)
{
    if (pObject != nullptr)
        pObject->InitialiseAsABox(PassThroughAABB(box));
}

// The oriented forms convert the box before the orientation, so that the V3 forms read every input before gFRAME
// is written.
template <class Object>
void InitialiseAsAnOrientedCube(Object* pObject, float cx, float cy, float cz, float edge, float px, float py,
                                float pz, float ax, float ay, float az)
{
    if (pObject == nullptr)
        return;
    const AABB box = PlainCube(cx, cy, cz, edge);
    pObject->InitialiseAsAnOrientedBox(box, PlainOrientation(px, py, pz, ax, ay, az));
}

template <class Object>
void V3InitialiseAsAnOrientedCube(Object* pObject, const Vec3* centre, float edge, const Vec3* position, float ax,
                                  float ay, float az)
{
    if (pObject == nullptr)
        return;
    const AABB box = V3Cube(centre, edge);
    pObject->InitialiseAsAnOrientedBox(box, V3Orientation(position, ax, ay, az));
}

template <class Object>
void InitialiseAsAnOrientedBox(Object* pObject, float cx, float cy, float cz, float sx, float sy, float sz, float px,
                               float py, float pz, float ax, float ay, float az)
{
    if (pObject == nullptr)
        return;
    const AABB box = PlainBox(cx, cy, cz, sx, sy, sz);
    pObject->InitialiseAsAnOrientedBox(box, PlainOrientation(px, py, pz, ax, ay, az));
}

template <class Object>
void V3InitialiseAsAnOrientedBox(Object* pObject, const Vec3* centre, const Vec3* size, const Vec3* position,
                                 float ax, float ay, float az)
{
    if (pObject == nullptr)
        return;
    const AABB box = V3Box(centre, size);
    pObject->InitialiseAsAnOrientedBox(box, V3Orientation(position, ax, ay, az));
}

template <class Object>
void AABBInitialiseAsAnOrientedBox(Object* pObject, const AABB* box, const MFrame* frame)
{
    if (pObject != nullptr)
        pObject->InitialiseAsAnOrientedBox(PassThroughAABB(box), *frame);
}
} // namespace Flat
} // namespace KQ
