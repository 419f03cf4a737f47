// ImpulseFunctions.h
//
// Sequential impulses, one contact point at a time: the separating speed a contact must remove, a normal impulse
// with Coulomb friction, friction alone for a normal impulse found elsewhere, and the scaled variants of the
// layer-by-layer passes. The world calls them through its function pointers; they keep no state of their own and
// change only the two bodies' velocities and step impulse sums and the contact's impulse, sticking bit and (in
// DoCollision) response cache. Body A of every contact can move; B moves only as each function says.
#pragma once
#include "kq/collision/Collision.h"

namespace KQ
{
// Scales the angular velocity change of every linear contact impulse and of DynamicObject::ApplyImpulse, and the
// angular term of every effective mass, except on COLLISION_FLAG_ANGULAR_ONLY rows. 1.0 at load.
extern KQ_API float g_fAngularImpulseScale;
// Weight of a contact's correction speed when it has COLLISION_FLAG_SCALED_CORRECTION. 1.0 at load.
extern KQ_API float g_fTargetSpeedCorrectionScale;
// A normal impulse below min(mass A, mass B) times this speed carries no friction. 0.001 at load; the world sets it
// from its gravity.
extern KQ_API float g_fRestSpeed;

namespace Optimized
{
// The relative normal speed s to remove: n·u less the (weighted) correction speed plus fRestitution; negative
// while the contact closes. dt does not enter the result.
KQ_API float GetTargetSeparatingSpeed(float dt, Collision& collision);

// A normal impulse that removes s over the moving sides, then Coulomb friction. Fills the contact's response cache
// when fNormalResponseA is exactly 0. A separating contact that is not bilateral, or a discarded one, is left alone.
KQ_API void DoCollision(float s, Collision& collision);

// As DoCollision with the normal impulse scaled by normalScale and the friction impulse by frictionScale; each side
// moves on its own rule (a layer-frozen side is fixed), and the response cache is neither read nor written.
KQ_API void DoCollisionPropagated(float s, float normalScale, float frictionScale, Collision& collision);

// Friction alone for a compressive normal impulse of that magnitude; true when the contact sticks.
KQ_API bool DoFriction(float normalImpulse, Collision& collision);

// For rigid-friction contacts: a normal push of scale·s whatever its sign, then friction without a cone.
KQ_API void DoFrictionPropagated(float s, float scale, Collision& collision);
} // namespace Optimized
} // namespace KQ
