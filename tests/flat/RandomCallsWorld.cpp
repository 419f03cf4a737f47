// RandomCallsWorld.cpp
//
// The random program's world and contact families: every flat world function (settings, limits, steps, objects,
// box queries, callback setters, the world's destruction and creation) and every contact accessor and line query.
// The accessors read the record of the callback under way, the line-query register or a null record.
#include "flat/RandomCall.h"

namespace FlatRandom
{
namespace
{
// MakeCall adds up the weights of these entries, draws a number below the sum and walks the table,
// taking off one weight after another until the draw falls within an entry. KQR_CALL_W gives an
// entry its own weight, so PhysicsCreateInstance at 8 comes up twice as often as PhysicsUpdate at
// 4. The order is part of what a seed means: adding, moving or reweighting an entry changes the
// calls that a known seed replays. PhysicsUpdate drawn here comes on top of the steps Run makes
// itself, and CheckMovingBodies follows only the latter.
const Call k_worldCalls[] = {
    KQR_CALL(PhysicsSetDynamicVsDynamicCollisionTestCallBack), KQR_CALL(PhysicsSetPreProcessCollisionCallBack),
    KQR_CALL(PhysicsSetPostProcessCollisionCallBack), KQR_CALL(PhysicsSetOnBrokenJointCallBack),
    KQR_CALL(PhysicsSetOnMovingCallBack), KQR_CALL(PhysicsSetOnRestingCallBack), KQR_CALL_W(PhysicsCreateInstance, 8),
    KQR_CALL(PhysicsDestroyInstance), KQR_CALL(PhysicsSetWorldDimensions), KQR_CALL(PhysicsGetWorldDimensions),
    KQR_CALL(PhysicsV3SetWorldDimensions), KQR_CALL(PhysicsV3GetWorldDimensions),
    KQR_CALL(PhysicsAABBSetWorldDimensions), KQR_CALL(PhysicsAABBGetWorldDimensions), KQR_CALL(PhysicsSetGravity),
    KQR_CALL(PhysicsGetGravity), KQR_CALL(PhysicsV3SetGravity), KQR_CALL(PhysicsV3GetGravity),
    KQR_CALL(PhysicsSetMaxNumCollisions), KQR_CALL(PhysicsGetMaxNumCollisions),
    KQR_CALL(PhysicsSetMaxNumMovingObjects), KQR_CALL(PhysicsGetMaxNumMovingObjects),
    KQR_CALL(PhysicsSetSlowSolverMaxNumCollisions), KQR_CALL(PhysicsGetSlowSolverMaxNumCollisions),
    KQR_CALL(PhysicsSetSlowSolverMaxNumObjects), KQR_CALL(PhysicsGetSlowSolverMaxNumObjects),
    KQR_CALL(PhysicsSetMaxNumObjectPairs), KQR_CALL(PhysicsGetMaxNumObjectPairs),
    KQR_CALL(PhysicsSetSpacialDivisionType), KQR_CALL(PhysicsGetSpacialDivisionType),
    KQR_CALL(PhysicsSetMovementPropagationEnabled), KQR_CALL(PhysicsIsMovementPropagationEnabled),
    KQR_CALL(PhysicsSetupSimulation), KQR_CALL_W(PhysicsUpdate, 4), KQR_CALL(PhysicsRender),
    KQR_CALL(PhysicsRenderBoundingBoxes), KQR_CALL_W(PhysicsAddDynamicObject, 6),
    KQR_CALL(PhysicsRemoveDynamicObject), KQR_CALL(PhysicsSetDynamicObjectIsMoving),
    KQR_CALL(PhysicsObjectAddedToPhysics), KQR_CALL(PhysicsWakeUpAllIntersectingObjects),
    KQR_CALL(PhysicsV3WakeUpAllIntersectingObjects), KQR_CALL(PhysicsAABBWakeUpAllIntersectingObjects),
    KQR_CALL(PhysicsForAllIntersectingObjects), KQR_CALL(PhysicsV3ForAllIntersectingObjects),
    KQR_CALL(PhysicsAABBForAllIntersectingObjects),
};

// The main loop and the callbacks draw from this same table, since both go through MakeCall, so an
// accessor may run with or without a contact under way. Record() decides what it reads: with
// m_pRecord set, three draws in four give that record or one linked after it; otherwise gCOLLISION
// and null are equally likely. The scalar ray and line queries weigh 3 each.
const Call k_contactsCalls[] = {
    KQR_CALL_W(PhysicsTestRayForCollision, 3), KQR_CALL(PhysicsV3TestRayForCollision),
    KQR_CALL_W(PhysicsTestLineForCollision, 3), KQR_CALL(PhysicsV3TestLineForCollision),
    KQR_CALL(PreCollisionGetNext), KQR_CALL(PreCollisionIsObjectA), KQR_CALL(PreCollisionGetObjectA),
    KQR_CALL(PreCollisionIsObjectB), KQR_CALL(PreCollisionGetObjectB), KQR_CALL(PreCollisionIsJoint),
    KQR_CALL(PreCollisionGetJoint), KQR_CALL(PreCollisionGetAttributeA), KQR_CALL(PreCollisionGetAttributeB),
    KQR_CALL(PreCollisionGetFlags), KQR_CALL(PreCollisionGetIntersectingDepth), KQR_CALL(PreCollisionGetRestitution),
    KQR_CALL(PreCollisionGetFrictionCoefficient), KQR_CALL(PreCollisionGetPosition),
    KQR_CALL(PreCollisionV3GetPosition), KQR_CALL(PreCollisionGetNormal), KQR_CALL(PreCollisionV3GetNormal),
    KQR_CALL(PhysicsPostCollisionGetNext), KQR_CALL(PostCollisionIsObjectA), KQR_CALL(PostCollisionGetObjectA),
    KQR_CALL(PostCollisionIsObjectB), KQR_CALL(PostCollisionGetObjectB), KQR_CALL(PostCollisionIsJoint),
    KQR_CALL(PostCollisionGetJoint), KQR_CALL(PostCollisionGetAttributeA), KQR_CALL(PostCollisionGetAttributeB),
    KQR_CALL(PostCollisionGetFlags), KQR_CALL(PostCollisionGetIntersectingDepth), KQR_CALL(PostCollisionGetImpulse),
    KQR_CALL(PostCollisionGetPosition), KQR_CALL(PostCollisionV3GetPosition), KQR_CALL(PostCollisionGetNormal),
    KQR_CALL(PostCollisionV3GetNormal), KQR_CALL(CollisionOccurred), KQR_CALL(CollisionIsObjectA),
    KQR_CALL(CollisionGetObjectA), KQR_CALL(CollisionIsObjectB), KQR_CALL(CollisionGetObjectB),
    KQR_CALL(CollisionIsJoint), KQR_CALL(CollisionGetJoint), KQR_CALL(CollisionGetAttributeA),
    KQR_CALL(CollisionGetAttributeB), KQR_CALL(CollisionGetFlags), KQR_CALL(CollisionGetIntersectingDepth),
    KQR_CALL(CollisionGetRestitution), KQR_CALL(CollisionGetFrictionCoefficient), KQR_CALL(CollisionGetImpulse),
    KQR_CALL(CollisionGetTime), KQR_CALL(CollisionGetPosition), KQR_CALL(CollisionV3GetPosition),
    KQR_CALL(CollisionGetNormal), KQR_CALL(CollisionV3GetNormal),
};
} // namespace

// The last argument is the family's share in MakeCall's first draw, made before any entry is
// looked at: 4 here against 3 for the contacts. A longer table therefore does not make its family
// more frequent, it only thins out each entry. A namespace-scope const is private to its file
// unless first declared extern, so the declaration from RandomCall.h is what lets k_families take
// this address.
const Family k_worldFamily = KQR_FAMILY("world", k_worldCalls, 4);
// Every family added to MakeCall's total, or given another weight, shifts the draws of all of them
// for a given seed.
const Family k_contactsFamily = KQR_FAMILY("contacts", k_contactsCalls, 3);
} // namespace FlatRandom
