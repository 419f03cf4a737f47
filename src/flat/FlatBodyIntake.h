// FlatBodyIntake.h
//
// How a body takes a shape through the flat interface, which has no Finalise for a host to call first. A body a
// world holds takes none: the world has filed it by its shape and holds its moving-list node and pairs, which a
// new initialisation would drop under it. A body that already holds a shape is finalised before it takes the new
// one, so that it starts as a new body would and nothing it held (joints, line records, flags) is left half kept.
// The new shape is made, or referenced, before the finalise: a shape that cannot be made leaves the body as it
// was, and the shape the body already holds survives being passed again.
#pragma once
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
namespace Flat
{
inline bool MayTakeShape(const DynamicObject* pBody)
{
    return pBody != nullptr && !pBody->m_bInWorld;
}

// The body's own Initialise on the source (a shape, or a car's template), which the caller holds a reference on
// across the call.
template <class Body, class Source>
void ReinitialiseOn(Body& body, Source* pSource)
{
    if (body.m_pCollisionObject != nullptr)
        body.Finalise();
    body.Initialise(pSource);
}
} // namespace Flat
} // namespace KQ
