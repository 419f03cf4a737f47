// RoundShapes.h
//
// What the capsule and the cylinder share: the unit axis between their end points, a direction across it and the
// turn of an inertia tensor from axis-aligned form onto that axis; and what the sphere, capsule and cylinder line
// tests share: the rule by which a candidate hit replaces the one a record holds.
#pragma once
#include "kq/collision/Collision.h"
#include "kq/maths/Mat33.h"

namespace KQ
{
class CollisionObject;

// Volume factors of the mass properties, as single-precision constants: 4.188787 stands a little below 4·π/3 and
// goes with k_fPI (3.14159), a little below π; 0.083333336 is 1/12 rounded to float.
constexpr float k_fSphereVolumeFactor = 4.188787f;
constexpr float k_fOneTwelfth = 0.083333336f;

// Writes the unit axis from pointA to pointB and returns the distance between them. Coincident end points have no
// axis of their own: the axis is then z, which keeps boxes and inertia finite.
float GetShapeAxis(const Vec3& pointA, const Vec3& pointB, Vec3& axis);

// A coordinate axis along which the unit axis is short, so that its cross product with the axis is long: z when
// |axis.z| is below both other components, else y when |axis.x| > |axis.y|, else x.
const Vec3& GetCrossReference(const Vec3& axis);

// The inertia diag(transverse, transverse, axial) of a shape whose local z axis is its axis, turned onto the
// unit axis: Rᵀ·I·R, with R the rotation whose rows are u, axis × u and axis.
Mat33 RotateAxialInertia(const Vec3& axis, float transverse, float axial);

// Takes a candidate hit of a line test when its distance along the segment is strictly below the record's
// fIntersectingDepth (the nearest hit so far): the record is initialised as a hit of shape and true returned.
bool TakeLineHit(const Vec3& start, const Vec3& unitDirection, float length, const Vec3& hit, const Vec3& normal,
                 const CollisionObject& shape, Collision& collision);
} // namespace KQ
