/* FlatBodies.h
 *
 * The flat body, joint and static-object functions. Each takes the body, joint or static object first and calls
 * the class operation of the same name, or reads or writes one field, as its comment says; the handle rules of
 * kq/flat/FlatHandles.h hold throughout (a null object changes nothing and reports zero, registers untouched).
 * Lifetimes a host must keep in mind:
 * - a joint lives until its owner (body A) removes it, or is finalised or destroyed; its handle is not counted;
 * - the address of a line record lives until the body's records are made again (a new shape, a finalise);
 * - DynamicObjectSetFrameDirect moves the body without telling anything else: the world box, the spatial index
 *   and the pairs keep what they had until the next SetFrame or step.
 */
#pragma once
#include "kq/flat/FlatHandles.h"
#include "kq/flat/FlatTypes.h"

/* ---- Body life and set-up --------------------------------------------------------------------------------------
 * A body takes a shape only outside a world: on a body a world holds, every initialiser below does nothing,
 * registers included. A body that already holds a shape is finalised first (its joints, flags, user data and
 * settings go back to those of a new body); a shape the memory manager cannot make leaves the body as it was.
 * Update and ApplyVelocityToNextFrame call the body's own operations (a car's, say); outside a world Update adds
 * no gravity and still predicts the next frame. */
KQ_FLAT_API KQDynamicObject* DynamicObjectCreateNew(void);
KQ_FLAT_API void DynamicObjectRelease(KQDynamicObject** handle);
KQ_FLAT_API void DynamicObjectInitialise(KQDynamicObject* body, KQCollisionObjectCombo* shape);
KQ_FLAT_API void DynamicObjectUpdate(KQDynamicObject* body, float dt);
KQ_FLAT_API void DynamicObjectApplyVelocityToNextFrame(KQDynamicObject* body, float dt);

/* ---- Shape initialisers ----------------------------------------------------------------------------------------
 * The body on a new compound of one part. Boxes by centre and full size (a cube by one edge), the V3 size through
 * gV3, an AABB form's box, already halved, through gAABB; the oriented forms place the box by a position and Euler
 * angles in radians in a frame built in gFRAME (the AABB form's frame is passed on). Spheres take a centre and a
 * radius, cylinders and capsules two end points and a radius. */
KQ_FLAT_API void DynamicObjectInitialiseAsACube(KQDynamicObject* body, float cx, float cy, float cz, float edge);
KQ_FLAT_API void DynamicObjectV3InitialiseAsACube(KQDynamicObject* body, const KQVec3* centre, float edge);
KQ_FLAT_API void DynamicObjectInitialiseAsABox(KQDynamicObject* body, float cx, float cy, float cz, float sx, float sy,
                                               float sz);
KQ_FLAT_API void DynamicObjectV3InitialiseAsABox(KQDynamicObject* body, const KQVec3* centre, const KQVec3* size);
KQ_FLAT_API void DynamicObjectAABBInitialiseAsABox(KQDynamicObject* body, const KQAABB* box);
KQ_FLAT_API void DynamicObjectInitialiseAsAnOrientedCube(KQDynamicObject* body, float cx, float cy, float cz,
                                                         float edge, float px, float py, float pz, float ax, float ay,
                                                         float az);
KQ_FLAT_API void DynamicObjectV3InitialiseAsAnOrientedCube(KQDynamicObject* body, const KQVec3* centre, float edge,
                                                           const KQVec3* position, float ax, float ay, float az);
KQ_FLAT_API void DynamicObjectInitialiseAsAnOrientedBox(KQDynamicObject* body, float cx, float cy, float cz, float sx,
                                                        float sy, float sz, float px, float py, float pz, float ax,
                                                        float ay, float az);
KQ_FLAT_API void DynamicObjectV3InitialiseAsAnOrientedBox(KQDynamicObject* body, const KQVec3* centre,
                                                          const KQVec3* size, const KQVec3* position, float ax,
                                                          float ay, float az);
KQ_FLAT_API void DynamicObjectAABBInitialiseAsAnOrientedBox(KQDynamicObject* body, const KQAABB* box,
                                                            const KQMFrame* frame);
KQ_FLAT_API void DynamicObjectInitialiseAsASphere(KQDynamicObject* body, float cx, float cy, float cz, float radius);
KQ_FLAT_API void DynamicObjectV3InitialiseAsASphere(KQDynamicObject* body, const KQVec3* centre, float radius);
KQ_FLAT_API void DynamicObjectInitialiseAsACylinder(KQDynamicObject* body, float x0, float y0, float z0, float x1,
                                                    float y1, float z1, float radius);
KQ_FLAT_API void DynamicObjectV3InitialiseAsACylinder(KQDynamicObject* body, const KQVec3* p0, const KQVec3* p1,
                                                      float radius);
KQ_FLAT_API void DynamicObjectInitialiseAsACapsule(KQDynamicObject* body, float x0, float y0, float z0, float x1,
                                                   float y1, float z1, float radius);
KQ_FLAT_API void DynamicObjectV3InitialiseAsACapsule(KQDynamicObject* body, const KQVec3* p0, const KQVec3* p1,
                                                     float radius);

/* ---- Frames, position and rotation -----------------------------------------------------------------------------
 * Frames, rotations and vectors come out whole; the graphics frame is the current frame. SetFrame places the body
 * (all its frames, its box, its pairs); SetFrameDirect writes the current frame and its centre of mass only. Both
 * refuse a frame that is not finite, that lies past about 1.8e19, or whose rotation is no rotation (rows of unit
 * length at right angles, each to within a thousandth).
 * Rotate turns a direction of the body into world axes, Transform places a point of the body in the world; their
 * plain forms pass the result through gV3. The OpenGL forms write the current frame as 16 floats; MultOpenGLMatrix
 * writes it into gF16 and hands gF16 to glMultMatrixf (on i386: nothing at all). DynamicObjectCarGetFrame is
 * DynamicObjectGetFrame for a car handle. */
KQ_FLAT_API void DynamicObjectGetFrame(KQDynamicObject* body, KQMFrame* out);
KQ_FLAT_API void DynamicObjectCarGetFrame(KQDynamicObjectCar* car, KQMFrame* out);
KQ_FLAT_API void DynamicObjectGetGraphicsFrame(KQDynamicObject* body, KQMFrame* out);
KQ_FLAT_API void DynamicObjectGetNextFrame(KQDynamicObject* body, KQMFrame* out);
KQ_FLAT_API void DynamicObjectGetPreviousFrame(KQDynamicObject* body, KQMFrame* out);
KQ_FLAT_API void DynamicObjectSetFrame(KQDynamicObject* body, const KQMFrame* frame);
KQ_FLAT_API void DynamicObjectSetFrameDirect(KQDynamicObject* body, const KQMFrame* frame);
KQ_FLAT_API void DynamicObjectGetCenterOfMass(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetNextCenterOfMass(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetFrameRotation(KQDynamicObject* body, KQMat33* out);
KQ_FLAT_API void DynamicObjectGetNextFrameRotation(KQDynamicObject* body, KQMat33* out);
KQ_FLAT_API void DynamicObjectGetFrameRotationTransposeAsInverse(KQDynamicObject* body, KQMat33* out);
KQ_FLAT_API void DynamicObjectGetFrameRotationV3X(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetFrameRotationV3Y(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetFrameRotationV3Z(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetNextFrameRotationV3X(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetNextFrameRotationV3Y(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetNextFrameRotationV3Z(KQDynamicObject* body, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetWorldAABB(KQDynamicObject* body, KQAABB* out);
KQ_FLAT_API void DynamicObjectSetPosition(KQDynamicObject* body, float x, float y, float z);
KQ_FLAT_API void DynamicObjectV3SetPosition(KQDynamicObject* body, const KQVec3* position);
KQ_FLAT_API void DynamicObjectGetPosition(KQDynamicObject* body, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectV3GetPosition(KQDynamicObject* body, KQVec3* position);
KQ_FLAT_API void DynamicObjectSetRotation(KQDynamicObject* body, float ax, float ay, float az);
KQ_FLAT_API void DynamicObjectSetRotationD(KQDynamicObject* body, float ax, float ay, float az);
KQ_FLAT_API void DynamicObjectGetRotation(KQDynamicObject* body, float* ax, float* ay, float* az);
KQ_FLAT_API void DynamicObjectGetRotationD(KQDynamicObject* body, float* ax, float* ay, float* az);
KQ_FLAT_API void DynamicObjectRotate(KQDynamicObject* body, float x, float y, float z, float* ox, float* oy,
                                     float* oz);
KQ_FLAT_API void DynamicObjectV3Rotate(KQDynamicObject* body, const KQVec3* v, KQVec3* out);
KQ_FLAT_API void DynamicObjectTransform(KQDynamicObject* body, float x, float y, float z, float* ox, float* oy,
                                        float* oz);
KQ_FLAT_API void DynamicObjectV3Transform(KQDynamicObject* body, const KQVec3* p, KQVec3* out);
KQ_FLAT_API void DynamicObjectGetOpenGLMatrix(KQDynamicObject* body, float* m16);
KQ_FLAT_API void DynamicObjectGetOpenGLFrame(KQDynamicObject* body, float* m16);
KQ_FLAT_API void DynamicObjectMultOpenGLMatrix(KQDynamicObject* body);

/* ---- Mass, material, user data and visibility ------------------------------------------------------------------
 * SetMass clamps to [1e-9, 1e9] and rescales the inertia; friction is stored as |f|; restitution is clamped to
 * [-1, 1] (a NaN is kept; -1 as constructed); a gravity multiplier that is not finite changes nothing. Visibility is
 * the host's: the library never reads it. */
KQ_FLAT_API void DynamicObjectSetMass(KQDynamicObject* body, float mass);
KQ_FLAT_API float DynamicObjectGetMass(KQDynamicObject* body);
KQ_FLAT_API float DynamicObjectGetInverseMass(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetCenterOffset(KQDynamicObject* body, float x, float y, float z);
KQ_FLAT_API void DynamicObjectV3SetCenterOffset(KQDynamicObject* body, const KQVec3* offset);
KQ_FLAT_API void DynamicObjectGetCenterOffset(KQDynamicObject* body, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectV3GetCenterOffset(KQDynamicObject* body, KQVec3* offset);
KQ_FLAT_API void DynamicObjectSetFriction(KQDynamicObject* body, float friction);
KQ_FLAT_API float DynamicObjectGetFriction(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetRestitution(KQDynamicObject* body, float restitution);
KQ_FLAT_API float DynamicObjectGetRestitution(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetGravityMult(KQDynamicObject* body, float multiplier);
KQ_FLAT_API float DynamicObjectGetGravityMult(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetRestTimeMultiplier(KQDynamicObject* body, float multiplier);
KQ_FLAT_API float DynamicObjectGetRestTimeMultiplier(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetUserData(KQDynamicObject* body, void* data);
KQ_FLAT_API void* DynamicObjectGetUserData(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetVisible(KQDynamicObject* body, int visible);
KQ_FLAT_API int DynamicObjectIsVisible(KQDynamicObject* body);

/* ---- Flags -----------------------------------------------------------------------------------------------------
 * Each setter sets (non-zero) or clears one bit of the body's flag word and each getter returns it as 0 or 1.
 * Rotation-disabled, movement-disabled and infinite mass go through the class, which scales the inertia, puts the
 * body at rest or invalidates its pairs; the others change only their bit (a collision-disabled body's pairs stay
 * valid until the next step). IsInMovingList: the body holds a node of the world's moving list. */
KQ_FLAT_API void DynamicObjectSetRotationDisabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsRotationDisabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetMovementDisabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsMovementDisabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetInfiniteMass(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsInfiniteMass(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetForceFastSolverEnabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsForceFastSolverEnabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetAllDampingDisabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsAllDampingDisabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetExtraStability(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsExtraStability(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetRigidFrictionDisabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsRigidFrictionDisabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetCollisionDisabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsCollisionDisabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetUpdateDisabled(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsUpdateDisabled(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetGhost(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectIsGhost(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetFindVelocityFromNextFrame(KQDynamicObject* body, int on);
KQ_FLAT_API int DynamicObjectGetFindVelocityFromNextFrame(KQDynamicObject* body);
KQ_FLAT_API int DynamicObjectIsWorldObject(KQDynamicObject* body);
KQ_FLAT_API int DynamicObjectIsInMovingList(KQDynamicObject* body);

/* ---- Motion ----------------------------------------------------------------------------------------------------
 * The velocity setters write the velocity and do not wake the body. A velocity, impulse, force or point that is not
 * finite, or whose squared length is (past about 1.8e19), changes nothing, and so does an impulse whose change of
 * velocity overflows.
 * ApplyImpulse is the class's (its angular part scaled by g_fAngularImpulseScale); the linear and angular impulses
 * act in line, only on a body in the moving list that is neither movement-disabled nor of infinite mass: v += J / m,
 * and w += L·I⁻¹ with the inverse inertia in body axes, unscaled. Forces are world vectors, positions world
 * points. */
KQ_FLAT_API void DynamicObjectSetToMoving(KQDynamicObject* body, int force);
KQ_FLAT_API void DynamicObjectSetToResting(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetLinearVelocity(KQDynamicObject* body, float x, float y, float z);
KQ_FLAT_API void DynamicObjectV3SetLinearVelocity(KQDynamicObject* body, const KQVec3* v);
KQ_FLAT_API void DynamicObjectGetLinearVelocity(KQDynamicObject* body, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectV3GetLinearVelocity(KQDynamicObject* body, KQVec3* v);
KQ_FLAT_API void DynamicObjectSetAngularVelocity(KQDynamicObject* body, float x, float y, float z);
KQ_FLAT_API void DynamicObjectV3SetAngularVelocity(KQDynamicObject* body, const KQVec3* w);
KQ_FLAT_API void DynamicObjectGetAngularVelocity(KQDynamicObject* body, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectV3GetAngularVelocity(KQDynamicObject* body, KQVec3* w);
KQ_FLAT_API void DynamicObjectGetVelocityAtWorldPosition(KQDynamicObject* body, float px, float py, float pz,
                                                         float* vx, float* vy, float* vz);
KQ_FLAT_API void DynamicObjectV3GetVelocityAtWorldPosition(KQDynamicObject* body, const KQVec3* p, KQVec3* v);
KQ_FLAT_API void DynamicObjectApplyImpulse(KQDynamicObject* body, float jx, float jy, float jz, float px, float py,
                                           float pz);
KQ_FLAT_API void DynamicObjectV3ApplyImpulse(KQDynamicObject* body, const KQVec3* j, const KQVec3* p);
KQ_FLAT_API void DynamicObjectApplyLinearImpulse(KQDynamicObject* body, float jx, float jy, float jz);
KQ_FLAT_API void DynamicObjectV3ApplyLinearImpulse(KQDynamicObject* body, const KQVec3* j);
KQ_FLAT_API void DynamicObjectApplyAngularImpulse(KQDynamicObject* body, float lx, float ly, float lz);
KQ_FLAT_API void DynamicObjectV3ApplyAngularImpulse(KQDynamicObject* body, const KQVec3* l);
KQ_FLAT_API void DynamicObjectAccumulateGravity(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectAccumulateForceAndTorque(KQDynamicObject* body, float fx, float fy, float fz, float px,
                                                       float py, float pz);
KQ_FLAT_API void DynamicObjectV3AccumulateForceAndTorque(KQDynamicObject* body, const KQVec3* f, const KQVec3* p);
KQ_FLAT_API void DynamicObjectAccumulateLinearForce(KQDynamicObject* body, float fx, float fy, float fz);
KQ_FLAT_API void DynamicObjectV3AccumulateLinearForce(KQDynamicObject* body, const KQVec3* f);
KQ_FLAT_API void DynamicObjectApplyForceAndTorqueToVelocities(KQDynamicObject* body, float dt);
KQ_FLAT_API void DynamicObjectClearForceAndTorque(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectAssertForceAndTorqueCleared(KQDynamicObject* body);   /* does nothing */
KQ_FLAT_API void DynamicObjectApplyVelocityFromNextFrame(KQDynamicObject* body, float dt);
KQ_FLAT_API void DynamicObjectApplyNextFrame(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectUpdateWorldSpaceInertialTensor(KQDynamicObject* body);

/* ---- Line intersections ----------------------------------------------------------------------------------------
 * One record per probe line of the body's line-list part, holding the nearest hit found for it: depth (the
 * fraction of the line; -1 when it hit nothing), the body and shape hit, their surface attribute, the position in
 * the body's axes and the normal in world axes. An index outside [0, count) reads as a record that hit nothing
 * (depth -1, null, attribute 0, type 8, zero vectors), has no address and is not adjusted. The type of a missing
 * shape is 8. AdjustLineCollisionFromNextFrame carries a hit record to the body's next frame. */
KQ_FLAT_API int DynamicObjectGetNumLineCollisions(KQDynamicObject* body);
KQ_FLAT_API KQDynamicObjectLineIntersection* DynamicObjectGetLineCollision(KQDynamicObject* body, int i);
KQ_FLAT_API float DynamicObjectLineCollisionsGetIntersectionDepth(KQDynamicObject* body, int i);
KQ_FLAT_API int DynamicObjectLineCollisionsGetAttribute(KQDynamicObject* body, int i);
KQ_FLAT_API void DynamicObjectLineCollisionsGetPosition(KQDynamicObject* body, int i, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectLineCollisionsV3GetPosition(KQDynamicObject* body, int i, KQVec3* position);
KQ_FLAT_API void DynamicObjectLineCollisionsGetWorldPosition(KQDynamicObject* body, int i, float* x, float* y,
                                                             float* z);
KQ_FLAT_API void DynamicObjectLineCollisionsV3GetWorldPosition(KQDynamicObject* body, int i, KQVec3* position);
KQ_FLAT_API void DynamicObjectLineCollisionsGetNormal(KQDynamicObject* body, int i, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectLineCollisionsV3GetNormal(KQDynamicObject* body, int i, KQVec3* normal);
KQ_FLAT_API KQDynamicObject* DynamicObjectLineCollisionsGetDynamicObject(KQDynamicObject* body, int i);
KQ_FLAT_API KQCollisionObject* DynamicObjectLineCollisionsGetCollisionObject(KQDynamicObject* body, int i);
KQ_FLAT_API int DynamicObjectLineCollisionsGetCollisionObjectType(KQDynamicObject* body, int i);
KQ_FLAT_API void DynamicObjectAdjustLineCollisionFromNextFrame(KQDynamicObject* body, int i);
KQ_FLAT_API void DynamicObjectClearLineIntersections(KQDynamicObject* body);

/* ---- A body's joints and collision filters ---------------------------------------------------------------------
 * AddJoint makes a joint owned by the body to the other body (null: refused; AddWorldJoint joins the world), broken
 * until one of the joint set-ups below; null when it cannot be made. The user-group item id is stored as its bit,
 * 1 << (id & 31), which is what GetUserGroupItemId returns. */
KQ_FLAT_API KQPhysicsJoint* DynamicObjectAddJoint(KQDynamicObject* body, KQDynamicObject* other);
KQ_FLAT_API KQPhysicsJoint* DynamicObjectAddWorldJoint(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectRemoveJoint(KQDynamicObject* body, KQPhysicsJoint* joint);
KQ_FLAT_API void DynamicObjectRemoveAllJoints(KQDynamicObject* body);
KQ_FLAT_API int DynamicObjectCreateUserGroup(void);
KQ_FLAT_API void DynamicObjectSetUserGroup(KQDynamicObject* body, int group);
KQ_FLAT_API int DynamicObjectGetUserGroup(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectSetUserGroupItemId(KQDynamicObject* body, int id);
KQ_FLAT_API int DynamicObjectGetUserGroupItemId(KQDynamicObject* body);
KQ_FLAT_API void DynamicObjectDisallowCollisionWithUserGroupItemId(KQDynamicObject* body, int id);
KQ_FLAT_API void DynamicObjectAllowCollisionWithUserGroupItemId(KQDynamicObject* body, int id);
KQ_FLAT_API int DynamicObjectIsAllowedToCollideWith(KQDynamicObject* body, const KQDynamicObject* other);

/* ---- Joint set-up ----------------------------------------------------------------------------------------------
 * Each calls the joint's set-up of the same name, which takes world data and places it in the two bodies with
 * their current frames: a vector is three floats (a const KQVec3* in the V3 forms), an orientation three Euler
 * angles x, y, z in radians, minimum and maximum angles three floats each. A set-up clears the joint's flags, so
 * that it is whole again: set its solid sides, no-collision and breakable bits after it. An argument that is not
 * finite, or a point or direction past about 1.8e19, leaves the joint as it was; JointLimitDisabled() is the
 * largest float, the limit that is never reached. */
KQ_FLAT_API void PhysicsJointInitialiseBallAndSocket(KQPhysicsJoint* joint, float px, float py, float pz, float dx,
                                                     float dy, float dz, float maxAngle);
KQ_FLAT_API void PhysicsJointV3InitialiseBallAndSocket(KQPhysicsJoint* joint, const KQVec3* position,
                                                       const KQVec3* centreDirection, float maxAngle);
KQ_FLAT_API void PhysicsJointInitialiseHinge(KQPhysicsJoint* joint, float px, float py, float pz, float ax, float ay,
                                             float az, float minAngle, float maxAngle);
KQ_FLAT_API void PhysicsJointV3InitialiseHinge(KQPhysicsJoint* joint, const KQVec3* position, const KQVec3* axis,
                                               float minAngle, float maxAngle);
KQ_FLAT_API void PhysicsJointInitialiseLimitedBallAndSocket(KQPhysicsJoint* joint, float px, float py, float pz,
                                                            float ox, float oy, float oz, float a, float b);
KQ_FLAT_API void PhysicsJointV3InitialiseLimitedBallAndSocket(KQPhysicsJoint* joint, const KQVec3* position, float ox,
                                                              float oy, float oz, float a, float b);
KQ_FLAT_API void PhysicsJointInitialiseSquareSocket(KQPhysicsJoint* joint, float px, float py, float pz, float ox,
                                                    float oy, float oz, float minX, float maxX, float minY,
                                                    float maxY, float minZ, float maxZ);
KQ_FLAT_API void PhysicsJointV3InitialiseSquareSocket(KQPhysicsJoint* joint, const KQVec3* position, float ox,
                                                      float oy, float oz, float minX, float maxX, float minY,
                                                      float maxY, float minZ, float maxZ);
KQ_FLAT_API void PhysicsJointInitialiseSlider(KQPhysicsJoint* joint, float ax, float ay, float az, float x0, float y0,
                                              float z0, float x1, float y1, float z1);
KQ_FLAT_API void PhysicsJointV3InitialiseSlider(KQPhysicsJoint* joint, const KQVec3* pointOnA,
                                                const KQVec3* sliderPosition0, const KQVec3* sliderPosition1);
KQ_FLAT_API void PhysicsJointInitialiseRotationConstraint(KQPhysicsJoint* joint, float ox, float oy, float oz,
                                                          float minX, float minY, float minZ, float maxX, float maxY,
                                                          float maxZ);
KQ_FLAT_API void PhysicsJointInitialiseVectorConstraint(KQPhysicsJoint* joint, float dx, float dy, float dz,
                                                        float maxAngle);
KQ_FLAT_API void PhysicsJointV3InitialiseVectorConstraint(KQPhysicsJoint* joint, const KQVec3* direction,
                                                          float maxAngle);
KQ_FLAT_API void PhysicsJointInitialiseEulerConstraint(KQPhysicsJoint* joint, float px, float py, float pz, float ox,
                                                       float oy, float oz, float minX, float minY, float minZ,
                                                       float maxX, float maxY, float maxZ);
KQ_FLAT_API void PhysicsJointV3InitialiseEulerConstraint(KQPhysicsJoint* joint, const KQVec3* position, float ox,
                                                         float oy, float oz, float minX, float minY, float minZ,
                                                         float maxX, float maxY, float maxZ);
KQ_FLAT_API float JointLimitDisabled(void);

/* ---- Joint accessors and flags ---------------------------------------------------------------------------------
 * Fields read or written directly. Object B is null for a joint to the world. The minimum and maximum angles are
 * written out directly, not through gV3; the orientations come out as Euler angles or whole matrices. Several
 * vector getters name one field, as the joint types use it: the position on B is also a slider's first end, the
 * direction on A also a slider's second end, a socket's centre direction and a limit normal. Each flag setter sets
 * (non-zero) or clears its bit and nothing else. */
KQ_FLAT_API int PhysicsJointGetType(KQPhysicsJoint* joint);
KQ_FLAT_API KQDynamicObject* PhysicsJointGetObjectA(KQPhysicsJoint* joint);
KQ_FLAT_API KQDynamicObject* PhysicsJointGetObjectB(KQPhysicsJoint* joint);
KQ_FLAT_API float PhysicsJointGetMaxAngle(KQPhysicsJoint* joint);
KQ_FLAT_API float PhysicsJointGetBreakForce(KQPhysicsJoint* joint);
KQ_FLAT_API void PhysicsJointSetBreakForce(KQPhysicsJoint* joint, float force);
KQ_FLAT_API void* PhysicsJointGetUserData(KQPhysicsJoint* joint);
KQ_FLAT_API void PhysicsJointSetUserData(KQPhysicsJoint* joint, void* data);
KQ_FLAT_API void PhysicsJointGetMinAngles(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointGetMaxAngles(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointGetJointOrientationA(KQPhysicsJoint* joint, float* ax, float* ay, float* az);
KQ_FLAT_API void PhysicsJointGetJointOrientationB(KQPhysicsJoint* joint, float* ax, float* ay, float* az);
KQ_FLAT_API void PhysicsJointMat33GetJointOrientationA(KQPhysicsJoint* joint, KQMat33* out);
KQ_FLAT_API void PhysicsJointMat33GetJointOrientationB(KQPhysicsJoint* joint, KQMat33* out);
KQ_FLAT_API void PhysicsJointGetPosOnObjectA(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetPosOnObjectA(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetPosOnObjectB(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetPosOnObjectB(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetSliderPos0(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetSliderPos0(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetSliderPos1(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetSliderPos1(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetCenterDirectionOnObjectA(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetCenterDirectionOnObjectA(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetLimitNormalOnObjectA(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetLimitNormalOnObjectA(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetCenterDirectionOnObjectB(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetCenterDirectionOnObjectB(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointGetLimitNormalOnObjectB(KQPhysicsJoint* joint, float* x, float* y, float* z);
KQ_FLAT_API void PhysicsJointV3GetLimitNormalOnObjectB(KQPhysicsJoint* joint, KQVec3* out);
KQ_FLAT_API void PhysicsJointSetObjectASolid(KQPhysicsJoint* joint, int on);
KQ_FLAT_API int PhysicsJointIsObjectASolid(KQPhysicsJoint* joint);
KQ_FLAT_API void PhysicsJointSetObjectBSolid(KQPhysicsJoint* joint, int on);
KQ_FLAT_API int PhysicsJointIsObjectBSolid(KQPhysicsJoint* joint);
KQ_FLAT_API void PhysicsJointSetCollisionDisabledBetweenObjects(KQPhysicsJoint* joint, int on);
KQ_FLAT_API int PhysicsJointIsCollisionDisabledBetweenObjects(KQPhysicsJoint* joint);
KQ_FLAT_API void PhysicsJointSetBreakable(KQPhysicsJoint* joint, int on);
KQ_FLAT_API int PhysicsJointIsBreakable(KQPhysicsJoint* joint);
KQ_FLAT_API void PhysicsJointSetBroken(KQPhysicsJoint* joint, int on);
KQ_FLAT_API int PhysicsJointIsBroken(KQPhysicsJoint* joint);

/* ---- Static objects --------------------------------------------------------------------------------------------
 * A static object is reached through its proxy body, which Initialise builds on the complex shape (refused while a
 * world holds the object). An object without a proxy acts as a null handle. SetPosition keeps the rotation and
 * SetRotation the position: the plain SetPosition passes the position through gV3, and both build the new frame
 * in gFRAME (the V3 form leaves gV3 alone). GetCollisionObject is the proxy's shape when it is a polygon mesh,
 * else null. */
KQ_FLAT_API KQStaticObject* StaticObjectCreateNew(void);
KQ_FLAT_API void StaticObjectRelease(KQStaticObject** handle);
KQ_FLAT_API void StaticObjectInitialise(KQStaticObject* object, KQCollisionObjectComplex* shape);
KQ_FLAT_API void StaticObjectSetPosition(KQStaticObject* object, float x, float y, float z);
KQ_FLAT_API void StaticObjectV3SetPosition(KQStaticObject* object, const KQVec3* position);
KQ_FLAT_API void StaticObjectSetRotation(KQStaticObject* object, float ax, float ay, float az);
KQ_FLAT_API void StaticObjectGetPosition(KQStaticObject* object, float* x, float* y, float* z);
KQ_FLAT_API void StaticObjectV3GetPosition(KQStaticObject* object, KQVec3* position);
KQ_FLAT_API void StaticObjectGetRotation(KQStaticObject* object, float* ax, float* ay, float* az);
KQ_FLAT_API KQDynamicObject* StaticObjectGetDynamicObject(KQStaticObject* object);
KQ_FLAT_API KQCollisionObjectAABBMesh* StaticObjectGetCollisionObject(KQStaticObject* object);
KQ_FLAT_API void StaticObjectSetUserData(KQStaticObject* object, void* data);
KQ_FLAT_API void* StaticObjectGetUserData(KQStaticObject* object);
KQ_FLAT_API void StaticObjectSetVisible(KQStaticObject* object, int visible);
KQ_FLAT_API int StaticObjectIsVisible(KQStaticObject* object);
KQ_FLAT_API void StaticObjectRender(KQStaticObject* object);   /* does nothing */
