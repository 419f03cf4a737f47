// RandomCallsBodies.cpp
//
// The random program's body, joint and static-object families: every flat function of the three, on the host's
// bodies, the static objects' proxies, the car and the bodies only the world still holds, in the world or out of
// it. Joints are drawn from those their owners hold now.
#include "flat/RandomCall.h"

namespace FlatRandom
{
namespace
{
// The create entry names three things that must agree: the function that makes a body, the handle
// list m_bodies that takes it, and the release function of the same kind. Release is also an entry
// of its own, so a body can go at a point unrelated to its creation. The plain and V3 forms are
// separate functions, so a new function that has both needs two entries. The host's DropBody shows
// the plain SetPosition taking three floats after the body. No entry here puts a body in the
// world; the host family's DropBody and AddEverything do that with PhysicsAddDynamicObject.
const Call k_bodiesCalls[] = {
    KQR_CREATE(DynamicObjectCreateNew, m_bodies, DynamicObjectRelease),
    KQR_CALL(DynamicObjectRelease), KQR_CALL(DynamicObjectInitialise), KQR_CALL(DynamicObjectUpdate),
    KQR_CALL(DynamicObjectApplyVelocityToNextFrame), KQR_CALL(DynamicObjectInitialiseAsACube),
    KQR_CALL(DynamicObjectV3InitialiseAsACube), KQR_CALL(DynamicObjectInitialiseAsABox),
    KQR_CALL(DynamicObjectV3InitialiseAsABox), KQR_CALL(DynamicObjectAABBInitialiseAsABox),
    KQR_CALL(DynamicObjectInitialiseAsAnOrientedCube), KQR_CALL(DynamicObjectV3InitialiseAsAnOrientedCube),
    KQR_CALL(DynamicObjectInitialiseAsAnOrientedBox), KQR_CALL(DynamicObjectV3InitialiseAsAnOrientedBox),
    KQR_CALL(DynamicObjectAABBInitialiseAsAnOrientedBox), KQR_CALL(DynamicObjectInitialiseAsASphere),
    KQR_CALL(DynamicObjectV3InitialiseAsASphere), KQR_CALL(DynamicObjectInitialiseAsACylinder),
    KQR_CALL(DynamicObjectV3InitialiseAsACylinder), KQR_CALL(DynamicObjectInitialiseAsACapsule),
    KQR_CALL(DynamicObjectV3InitialiseAsACapsule), KQR_CALL(DynamicObjectGetFrame),
    KQR_CALL(DynamicObjectGetGraphicsFrame), KQR_CALL(DynamicObjectGetNextFrame),
    KQR_CALL(DynamicObjectGetPreviousFrame), KQR_CALL(DynamicObjectSetFrame), KQR_CALL(DynamicObjectSetFrameDirect),
    KQR_CALL(DynamicObjectGetCenterOfMass), KQR_CALL(DynamicObjectGetNextCenterOfMass),
    KQR_CALL(DynamicObjectGetFrameRotation), KQR_CALL(DynamicObjectGetNextFrameRotation),
    KQR_CALL(DynamicObjectGetFrameRotationTransposeAsInverse), KQR_CALL(DynamicObjectGetFrameRotationV3X),
    KQR_CALL(DynamicObjectGetFrameRotationV3Y), KQR_CALL(DynamicObjectGetFrameRotationV3Z),
    KQR_CALL(DynamicObjectGetNextFrameRotationV3X), KQR_CALL(DynamicObjectGetNextFrameRotationV3Y),
    KQR_CALL(DynamicObjectGetNextFrameRotationV3Z), KQR_CALL(DynamicObjectGetWorldAABB),
    KQR_CALL(DynamicObjectSetPosition), KQR_CALL(DynamicObjectV3SetPosition), KQR_CALL(DynamicObjectGetPosition),
    KQR_CALL(DynamicObjectV3GetPosition), KQR_CALL(DynamicObjectSetRotation), KQR_CALL(DynamicObjectSetRotationD),
    KQR_CALL(DynamicObjectGetRotation), KQR_CALL(DynamicObjectGetRotationD), KQR_CALL(DynamicObjectRotate),
    KQR_CALL(DynamicObjectV3Rotate), KQR_CALL(DynamicObjectTransform), KQR_CALL(DynamicObjectV3Transform),
    KQR_CALL(DynamicObjectGetOpenGLMatrix), KQR_CALL(DynamicObjectGetOpenGLFrame),
    KQR_CALL(DynamicObjectMultOpenGLMatrix), KQR_CALL(DynamicObjectSetMass), KQR_CALL(DynamicObjectGetMass),
    KQR_CALL(DynamicObjectGetInverseMass), KQR_CALL(DynamicObjectSetCenterOffset),
    KQR_CALL(DynamicObjectV3SetCenterOffset), KQR_CALL(DynamicObjectGetCenterOffset),
    KQR_CALL(DynamicObjectV3GetCenterOffset), KQR_CALL(DynamicObjectSetFriction), KQR_CALL(DynamicObjectGetFriction),
    KQR_CALL(DynamicObjectSetRestitution), KQR_CALL(DynamicObjectGetRestitution),
    KQR_CALL(DynamicObjectSetGravityMult), KQR_CALL(DynamicObjectGetGravityMult),
    KQR_CALL(DynamicObjectSetRestTimeMultiplier), KQR_CALL(DynamicObjectGetRestTimeMultiplier),
    KQR_CALL(DynamicObjectSetUserData), KQR_CALL(DynamicObjectGetUserData), KQR_CALL(DynamicObjectSetVisible),
    KQR_CALL(DynamicObjectIsVisible), KQR_CALL(DynamicObjectSetRotationDisabled),
    KQR_CALL(DynamicObjectIsRotationDisabled), KQR_CALL(DynamicObjectSetMovementDisabled),
    KQR_CALL(DynamicObjectIsMovementDisabled), KQR_CALL(DynamicObjectSetInfiniteMass),
    KQR_CALL(DynamicObjectIsInfiniteMass), KQR_CALL(DynamicObjectSetForceFastSolverEnabled),
    KQR_CALL(DynamicObjectIsForceFastSolverEnabled), KQR_CALL(DynamicObjectSetAllDampingDisabled),
    KQR_CALL(DynamicObjectIsAllDampingDisabled), KQR_CALL(DynamicObjectSetExtraStability),
    KQR_CALL(DynamicObjectIsExtraStability), KQR_CALL(DynamicObjectSetRigidFrictionDisabled),
    KQR_CALL(DynamicObjectIsRigidFrictionDisabled), KQR_CALL(DynamicObjectSetCollisionDisabled),
    KQR_CALL(DynamicObjectIsCollisionDisabled), KQR_CALL(DynamicObjectSetUpdateDisabled),
    KQR_CALL(DynamicObjectIsUpdateDisabled), KQR_CALL(DynamicObjectSetGhost), KQR_CALL(DynamicObjectIsGhost),
    KQR_CALL(DynamicObjectSetFindVelocityFromNextFrame), KQR_CALL(DynamicObjectGetFindVelocityFromNextFrame),
    KQR_CALL(DynamicObjectIsWorldObject), KQR_CALL(DynamicObjectIsInMovingList), KQR_CALL(DynamicObjectSetToMoving),
    KQR_CALL(DynamicObjectSetToResting), KQR_CALL(DynamicObjectSetLinearVelocity),
    KQR_CALL(DynamicObjectV3SetLinearVelocity), KQR_CALL(DynamicObjectGetLinearVelocity),
    KQR_CALL(DynamicObjectV3GetLinearVelocity), KQR_CALL(DynamicObjectSetAngularVelocity),
    KQR_CALL(DynamicObjectV3SetAngularVelocity), KQR_CALL(DynamicObjectGetAngularVelocity),
    KQR_CALL(DynamicObjectV3GetAngularVelocity), KQR_CALL(DynamicObjectGetVelocityAtWorldPosition),
    KQR_CALL(DynamicObjectV3GetVelocityAtWorldPosition), KQR_CALL(DynamicObjectApplyImpulse),
    KQR_CALL(DynamicObjectV3ApplyImpulse), KQR_CALL(DynamicObjectApplyLinearImpulse),
    KQR_CALL(DynamicObjectV3ApplyLinearImpulse), KQR_CALL(DynamicObjectApplyAngularImpulse),
    KQR_CALL(DynamicObjectV3ApplyAngularImpulse), KQR_CALL(DynamicObjectAccumulateGravity),
    KQR_CALL(DynamicObjectAccumulateForceAndTorque), KQR_CALL(DynamicObjectV3AccumulateForceAndTorque),
    KQR_CALL(DynamicObjectAccumulateLinearForce), KQR_CALL(DynamicObjectV3AccumulateLinearForce),
    KQR_CALL(DynamicObjectApplyForceAndTorqueToVelocities), KQR_CALL(DynamicObjectClearForceAndTorque),
    KQR_CALL(DynamicObjectAssertForceAndTorqueCleared), KQR_CALL(DynamicObjectApplyVelocityFromNextFrame),
    KQR_CALL(DynamicObjectApplyNextFrame), KQR_CALL(DynamicObjectUpdateWorldSpaceInertialTensor),
    KQR_CALL(DynamicObjectGetNumLineCollisions), KQR_CALL(DynamicObjectGetLineCollision),
    KQR_CALL(DynamicObjectLineCollisionsGetIntersectionDepth), KQR_CALL(DynamicObjectLineCollisionsGetAttribute),
    KQR_CALL(DynamicObjectLineCollisionsGetPosition), KQR_CALL(DynamicObjectLineCollisionsV3GetPosition),
    KQR_CALL(DynamicObjectLineCollisionsGetWorldPosition), KQR_CALL(DynamicObjectLineCollisionsV3GetWorldPosition),
    KQR_CALL(DynamicObjectLineCollisionsGetNormal), KQR_CALL(DynamicObjectLineCollisionsV3GetNormal),
    KQR_CALL(DynamicObjectLineCollisionsGetDynamicObject), KQR_CALL(DynamicObjectLineCollisionsGetCollisionObject),
    KQR_CALL(DynamicObjectLineCollisionsGetCollisionObjectType),
    KQR_CALL(DynamicObjectAdjustLineCollisionFromNextFrame), KQR_CALL(DynamicObjectClearLineIntersections),
    KQR_CALL_W(DynamicObjectAddJoint, 3), KQR_CALL_W(DynamicObjectAddWorldJoint, 2),
    KQR_CALL(DynamicObjectRemoveJoint), KQR_CALL(DynamicObjectRemoveAllJoints),
    KQR_CALL(DynamicObjectCreateUserGroup), KQR_CALL(DynamicObjectSetUserGroup), KQR_CALL(DynamicObjectGetUserGroup),
    KQR_CALL(DynamicObjectSetUserGroupItemId), KQR_CALL(DynamicObjectGetUserGroupItemId),
    KQR_CALL(DynamicObjectDisallowCollisionWithUserGroupItemId),
    KQR_CALL(DynamicObjectAllowCollisionWithUserGroupItemId), KQR_CALL(DynamicObjectIsAllowedToCollideWith),
};

// This table neither makes nor removes joints. They come from DynamicObjectAddJoint and
// DynamicObjectAddWorldJoint in the bodies table, and go through DynamicObjectRemoveJoint and
// DynamicObjectRemoveAllJoints there, so the two tables depend on one another. An entry gives just
// a function name and no joint type, so nothing matches a getter to the kind of joint it is asked
// about: PhysicsJointGetSliderPos0 can be called on a joint that was last initialised as a hinge.
// The initialise functions are ordinary entries too, so a joint can be set up again as another
// kind while its bodies hold it.
const Call k_jointsCalls[] = {
    KQR_CALL(PhysicsJointInitialiseBallAndSocket), KQR_CALL(PhysicsJointV3InitialiseBallAndSocket),
    KQR_CALL(PhysicsJointInitialiseHinge), KQR_CALL(PhysicsJointV3InitialiseHinge),
    KQR_CALL(PhysicsJointInitialiseLimitedBallAndSocket), KQR_CALL(PhysicsJointV3InitialiseLimitedBallAndSocket),
    KQR_CALL(PhysicsJointInitialiseSquareSocket), KQR_CALL(PhysicsJointV3InitialiseSquareSocket),
    KQR_CALL(PhysicsJointInitialiseSlider), KQR_CALL(PhysicsJointV3InitialiseSlider),
    KQR_CALL(PhysicsJointInitialiseRotationConstraint), KQR_CALL(PhysicsJointInitialiseVectorConstraint),
    KQR_CALL(PhysicsJointV3InitialiseVectorConstraint), KQR_CALL(PhysicsJointInitialiseEulerConstraint),
    KQR_CALL(PhysicsJointV3InitialiseEulerConstraint), KQR_CALL(JointLimitDisabled), KQR_CALL(PhysicsJointGetType),
    KQR_CALL(PhysicsJointGetObjectA), KQR_CALL(PhysicsJointGetObjectB), KQR_CALL(PhysicsJointGetMaxAngle),
    KQR_CALL(PhysicsJointGetBreakForce), KQR_CALL(PhysicsJointSetBreakForce), KQR_CALL(PhysicsJointGetUserData),
    KQR_CALL(PhysicsJointSetUserData), KQR_CALL(PhysicsJointGetMinAngles), KQR_CALL(PhysicsJointGetMaxAngles),
    KQR_CALL(PhysicsJointGetJointOrientationA), KQR_CALL(PhysicsJointGetJointOrientationB),
    KQR_CALL(PhysicsJointMat33GetJointOrientationA), KQR_CALL(PhysicsJointMat33GetJointOrientationB),
    KQR_CALL(PhysicsJointGetPosOnObjectA), KQR_CALL(PhysicsJointV3GetPosOnObjectA),
    KQR_CALL(PhysicsJointGetPosOnObjectB), KQR_CALL(PhysicsJointV3GetPosOnObjectB),
    KQR_CALL(PhysicsJointGetSliderPos0), KQR_CALL(PhysicsJointV3GetSliderPos0), KQR_CALL(PhysicsJointGetSliderPos1),
    KQR_CALL(PhysicsJointV3GetSliderPos1), KQR_CALL(PhysicsJointGetCenterDirectionOnObjectA),
    KQR_CALL(PhysicsJointV3GetCenterDirectionOnObjectA), KQR_CALL(PhysicsJointGetLimitNormalOnObjectA),
    KQR_CALL(PhysicsJointV3GetLimitNormalOnObjectA), KQR_CALL(PhysicsJointGetCenterDirectionOnObjectB),
    KQR_CALL(PhysicsJointV3GetCenterDirectionOnObjectB), KQR_CALL(PhysicsJointGetLimitNormalOnObjectB),
    KQR_CALL(PhysicsJointV3GetLimitNormalOnObjectB), KQR_CALL(PhysicsJointSetObjectASolid),
    KQR_CALL(PhysicsJointIsObjectASolid), KQR_CALL(PhysicsJointSetObjectBSolid), KQR_CALL(PhysicsJointIsObjectBSolid),
    KQR_CALL(PhysicsJointSetCollisionDisabledBetweenObjects), KQR_CALL(PhysicsJointIsCollisionDisabledBetweenObjects),
    KQR_CALL(PhysicsJointSetBreakable), KQR_CALL(PhysicsJointIsBreakable), KQR_CALL(PhysicsJointSetBroken),
    KQR_CALL(PhysicsJointIsBroken),
};

// Creating a static object and adding it to the world are separate entries, so the functions below
// also meet static objects that the world does not hold. Unlike the bodies table, this one has its
// own calls for entering and leaving the world. The list m_statics is shared with the host family:
// when AddEverything refills a new world it walks that list in a loop of its own, after the loop
// over the kinds that convert to KQDynamicObject. A static object kept in some other list would
// miss that loop.
const Call k_staticsCalls[] = {
    KQR_CREATE(StaticObjectCreateNew, m_statics, StaticObjectRelease),
    KQR_CALL_W(PhysicsAddStaticObject, 2), KQR_CALL(PhysicsRemoveStaticObject),
    KQR_CALL(StaticObjectRelease), KQR_CALL(StaticObjectInitialise), KQR_CALL(StaticObjectSetPosition),
    KQR_CALL(StaticObjectV3SetPosition), KQR_CALL(StaticObjectSetRotation), KQR_CALL(StaticObjectGetPosition),
    KQR_CALL(StaticObjectV3GetPosition), KQR_CALL(StaticObjectGetRotation), KQR_CALL(StaticObjectGetDynamicObject),
    KQR_CALL(StaticObjectGetCollisionObject), KQR_CALL(StaticObjectSetUserData), KQR_CALL(StaticObjectGetUserData),
    KQR_CALL(StaticObjectSetVisible), KQR_CALL(StaticObjectIsVisible), KQR_CALL(StaticObjectRender),
};
} // namespace

// The family is given the table itself and no length, so a call added to k_bodiesCalls needs no
// change here. The table must be defined first, as it is named directly. A const object at
// namespace scope has internal linkage in C++ unless it was declared extern before, so a new
// family needs an extern declaration ahead of its definition to be seen from other source files.
// The tables stay in the unnamed namespace and are reached through their families.
const Family k_bodiesFamily = KQR_FAMILY("bodies", k_bodiesCalls, 8);
// Joints have a family apart from bodies although they depend on them, so the number given here,
// 3, is set independently of the 8 given to bodies. Moving a joint call into the bodies table
// would put it under that other number.
const Family k_jointsFamily = KQR_FAMILY("joints", k_jointsCalls, 3);
// Statics get the smallest number of the three families here, 2 against 3 for joints and 8 for
// bodies. Calls on the dynamic object behind a static object belong to the bodies table; this
// family covers the static object's own functions and its place in the world.
const Family k_staticsFamily = KQR_FAMILY("statics", k_staticsCalls, 2);
} // namespace FlatRandom
