// DynamicObjectParts.h
//
// What the body's source files share: giving the shape back, the line records' size, and the new compounds that the
// initialisers and the shape replacements build.
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/collision/CollisionObjectCombo.h"

namespace KQ
{
// The field is nulled before the release, so that a release which ends the shape never leaves it dangling.
void ReleaseCollisionObject(DynamicObject& body);

// The line count of the body's compound: that of its line-list part, 0 when it has none or the shape is not a
// compound.
int GetShapeLineCount(const DynamicObject& body);

// Records re-made only when the count differs: the old records give back their references, the new ones read
// depth -1, null pointers, attribute 0 and zero vectors. A count of 0 leaves no buffer; a refused block leaves none
// either, and so no records.
void ResizeLineIntersections(DynamicObject& body, int count);

// Whether a body can take the compound: its mass and inertia at the body's density are finite and its centre is
// one the body's centre offset takes (IsMeasurable). A shape whose mass properties overflow single precision (a
// cylinder of radius 1e30), or whose centre lies so far out that turning it by the body's frame overflows (a
// sphere centred at -3.4e38), has contacts whose lever arms no solve can carry, and is refused by every operation
// that gives a body a new shape. One that weighs nothing is taken.
bool IsWeighable(const CollisionObjectCombo& combo);

// A new compound shaped by build, owned by the caller; null when no block comes back.
template <class Build>
CollisionObjectCombo* NewCombo(Build build)
{
    CollisionObjectCombo* pCombo = CollisionObjectCombo::CreateNew();
    if (pCombo)
        build(*pCombo);
    return pCombo;
}
} // namespace KQ
