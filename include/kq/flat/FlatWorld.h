/* FlatWorld.h
 *
 * The flat world functions (prefix Physics), the world register and the host slots. The world is never an
 * argument: every function here acts on the one world in pPhysics, which PhysicsCreateInstance sets and
 * PhysicsDestroyInstance clears. While pPhysics is null, or no longer names the live world (one destroyed through
 * the class interface), each function that reads it changes nothing and reports zero: 0, zero vectors, a null
 * ground, registers left as they were. The handle rules of kq/flat/FlatHandles.h hold for bodies and static
 * objects.
 */
#pragma once
#include "kq/flat/FlatHandles.h"
#include "kq/flat/FlatTypes.h"

/* ---- Registers -------------------------------------------------------------------------------------------------
 * pPhysics: the world of every flat world function; null from load until PhysicsCreateInstance.
 * pCollisionObjectAABBMesh: holds the ground mesh while PhysicsAddStaticGround builds it, null otherwise.
 * The ten slots are the host's own: null at load, never read or written by the library. */
KQ_FLAT_API KQPhysics* pPhysics;
KQ_FLAT_API KQCollisionObjectAABBMesh* pCollisionObjectAABBMesh;
KQ_FLAT_API KQPhysicsJoint* pPhysicsJoint;
KQ_FLAT_API KQDynamicObjectCar* pDynamicObjectCar;
KQ_FLAT_API KQDynamicObject* pDynamicObject;
KQ_FLAT_API KQCarTemplate* pCarTemplate;
KQ_FLAT_API KQCollisionObjectLineList* pCollisionObjectLineList;
KQ_FLAT_API KQCollisionObjectSphere* pCollisionObjectSphere;
KQ_FLAT_API KQCollisionObjectCylinder* pCollisionObjectCylinder;
KQ_FLAT_API KQCollisionObjectCapsule* pCollisionObjectCapsule;
KQ_FLAT_API KQCollisionObjectConvex* pCollisionObjectConvex;
KQ_FLAT_API KQCollisionObjectCombo* pCollisionObjectCombo;

/* ---- Host callbacks --------------------------------------------------------------------------------------------
 * The world calls each during its step (the moving and resting callbacks also when a body starts or stops moving
 * outside one), on the caller's thread. A C callback has exactly the class type's calling form: references arrive
 * as pointers, and a result is a _Bool, 0 or 1, never an int. The record handed to the pre- and post-process
 * callbacks belongs to the world and lives only during the call: read it there with the PreCollision and
 * PostCollision accessors (kq/flat/FlatContacts.h), and keep no pointer to it.
 * - dynamic against dynamic: false, and the pair of bodies is not tested this step;
 * - pre-process: each contact as it is found; false drops it, so the bodies pass through each other;
 * - post-process: the first point of each stored contact at the end of the step; PhysicsPostCollisionGetNext
 *   walks its further points;
 * - broken joint: a breakable joint whose rows took more than its break force, and that impulse;
 * - moving and resting: a body entered or left the moving list, with the user pointer given to the setter.
 * A callback may call flat functions. Adds and removals it asks for wait for the world's call to end; a box query
 * or wake-up inside a box query's callback, PhysicsUpdate and PhysicsDestroyInstance do nothing while the world is
 * busy. */
#ifdef __cplusplus
typedef KQ::Physics::DynamicVsDynamicCollisionTestCallBack KQDynamicVsDynamicCollisionTestCallBack;
typedef KQ::Physics::PreProcessCollisionCallBack KQPreProcessCollisionCallBack;
typedef KQ::Physics::PostProcessCollisionCallBack KQPostProcessCollisionCallBack;
typedef KQ::Physics::OnBrokenJointCallBack KQOnBrokenJointCallBack;
typedef KQ::Physics::OnMovingCallBack KQOnMovingCallBack;
typedef KQ::Physics::OnRestingCallBack KQOnRestingCallBack;
typedef KQ::Physics::IntersectingObjectCallBack KQIntersectingObjectCallBack;
#else
typedef _Bool (*KQDynamicVsDynamicCollisionTestCallBack)(KQDynamicObject* first, KQDynamicObject* second);
typedef _Bool (*KQPreProcessCollisionCallBack)(KQCollision* collision);
typedef void (*KQPostProcessCollisionCallBack)(KQCollision* collision);
typedef void (*KQOnBrokenJointCallBack)(KQPhysicsJoint* joint, float impulse);
typedef void (*KQOnMovingCallBack)(KQDynamicObject* body, void* user);
typedef void (*KQOnRestingCallBack)(KQDynamicObject* body, void* user);
/* The box queries' callback; its result is not used. */
typedef _Bool (*KQIntersectingObjectCallBack)(KQDynamicObject* body, void* user);
#endif

/* Each stores its arguments in the world, replacing what was there; null means no callback. */
KQ_FLAT_API void PhysicsSetDynamicVsDynamicCollisionTestCallBack(KQDynamicVsDynamicCollisionTestCallBack fn);
KQ_FLAT_API void PhysicsSetPreProcessCollisionCallBack(KQPreProcessCollisionCallBack fn);
KQ_FLAT_API void PhysicsSetPostProcessCollisionCallBack(KQPostProcessCollisionCallBack fn);
KQ_FLAT_API void PhysicsSetOnBrokenJointCallBack(KQOnBrokenJointCallBack fn);
KQ_FLAT_API void PhysicsSetOnMovingCallBack(KQOnMovingCallBack fn, void* user);
KQ_FLAT_API void PhysicsSetOnRestingCallBack(KQOnRestingCallBack fn, void* user);

/* ---- Creation and destruction ----------------------------------------------------------------------------------
 * PhysicsCreateInstance returns 0 and changes nothing while pPhysics is set; otherwise it creates the world with
 * the default settings (or takes the one the class interface created) into pPhysics and returns 1, or 0 when no
 * world could be had. PhysicsDestroyInstance destroys the world in pPhysics and clears it; with pPhysics null it
 * does nothing, and from a callback, while the world is busy, it does nothing at all. */
KQ_FLAT_API int PhysicsCreateInstance(void);
KQ_FLAT_API void PhysicsDestroyInstance(void);

/* ---- World box and gravity -------------------------------------------------------------------------------------
 * Boxes are given and returned by centre and full size. A body whose box centre leaves the world box is put at
 * rest; the octree and grid span it. The getters copy the box into gAABB first (the AABB form excepted, which
 * gives the box itself, half extent and all, and leaves gAABB alone). The V3 setter passes the size through gV3;
 * the AABB setter passes its box through gAABB. The plain gravity getter passes the vector through gV3; a gravity
 * that is not finite, or past about 1.8e19, changes nothing. */
KQ_FLAT_API void PhysicsSetWorldDimensions(float cx, float cy, float cz, float sx, float sy, float sz);
KQ_FLAT_API void PhysicsGetWorldDimensions(float* cx, float* cy, float* cz, float* sx, float* sy, float* sz);
KQ_FLAT_API void PhysicsV3SetWorldDimensions(const KQVec3* centre, const KQVec3* size);
KQ_FLAT_API void PhysicsV3GetWorldDimensions(KQVec3* centre, KQVec3* size);
KQ_FLAT_API void PhysicsAABBSetWorldDimensions(const KQAABB* box);
KQ_FLAT_API void PhysicsAABBGetWorldDimensions(KQAABB* box);
KQ_FLAT_API void PhysicsSetGravity(float x, float y, float z);
KQ_FLAT_API void PhysicsGetGravity(float* x, float* y, float* z);
KQ_FLAT_API void PhysicsV3SetGravity(const KQVec3* g); /* all four floats */
KQ_FLAT_API void PhysicsV3GetGravity(KQVec3* g);

/* ---- Limits and settings ---------------------------------------------------------------------------------------
 * Each setter stores its value unchecked and only marks the set-up changed: the next set-up (at the latest the
 * next PhysicsUpdate, add or removal) rebuilds what the new value needs. Every limit must be positive for its pool
 * to hold anything. The spatial division types: 0 octree, 1 compressed octree, 2 grid on x and y, 3 on x and z,
 * 4 on y and z; with any other value the world files no body and its queries find nothing. */
KQ_FLAT_API void PhysicsSetMaxNumCollisions(int max);
KQ_FLAT_API int PhysicsGetMaxNumCollisions(void);
KQ_FLAT_API void PhysicsSetMaxNumMovingObjects(int max);
KQ_FLAT_API int PhysicsGetMaxNumMovingObjects(void);
KQ_FLAT_API void PhysicsSetSlowSolverMaxNumCollisions(int max);
KQ_FLAT_API int PhysicsGetSlowSolverMaxNumCollisions(void);
KQ_FLAT_API void PhysicsSetSlowSolverMaxNumObjects(int max);
KQ_FLAT_API int PhysicsGetSlowSolverMaxNumObjects(void);
KQ_FLAT_API void PhysicsSetMaxNumObjectPairs(int max);
KQ_FLAT_API int PhysicsGetMaxNumObjectPairs(void);
KQ_FLAT_API void PhysicsSetSpacialDivisionType(int type);
KQ_FLAT_API int PhysicsGetSpacialDivisionType(void);
/* Switches movement propagation; it marks nothing changed, so the world rebuilds nothing on its account. */
KQ_FLAT_API void PhysicsSetMovementPropagationEnabled(int on);
KQ_FLAT_API int PhysicsIsMovementPropagationEnabled(void);
/* Limits for about n objects, then the set-up: for n from 1 to 49, 400 pairs, 300 contacts and 50 moving objects;
 * from 50 on 8n pairs and 6n contacts (at most INT_MAX each) and n moving objects. n <= 0 changes no limit. */
KQ_FLAT_API void PhysicsSetupSimulation(int n);

/* ---- Step, objects and queries ---------------------------------------------------------------------------------
 * PhysicsUpdate steps the world by dt seconds; a dt that is not a positive number of at most 1e6 seconds moves
 * nothing, and a call from a callback, while the world is busy, does nothing at all. The world takes its own
 * reference on each object added and gives it back on removal. PhysicsAddStaticGround builds a square of half side
 * s at height 0 around the origin, facing up (for s < 0, the larger of the world box's half extents along x and z,
 * the box first copied into gAABB), adds it and returns it: the host owns that reference and gives it back with
 * StaticObjectRelease. It returns null, adding and keeping nothing, when a block is refused. */
KQ_FLAT_API void PhysicsUpdate(float dt);
KQ_FLAT_API void PhysicsRender(void);             /* draws nothing */
KQ_FLAT_API void PhysicsRenderBoundingBoxes(void); /* draws nothing */
KQ_FLAT_API void PhysicsAddDynamicObject(KQDynamicObject* body, int moving);
KQ_FLAT_API void PhysicsRemoveDynamicObject(KQDynamicObject* body);
KQ_FLAT_API void PhysicsAddStaticObject(KQStaticObject* object);
KQ_FLAT_API void PhysicsRemoveStaticObject(KQStaticObject* object);
KQ_FLAT_API KQStaticObject* PhysicsAddStaticGround(float s);
/* Wakes the body; with force non-zero a full moving list puts another body at rest to make room. */
KQ_FLAT_API void PhysicsSetDynamicObjectIsMoving(KQDynamicObject* body, int force);
/* 1 while a world holds the dynamic or static object (pass either by a cast to its base), else 0; it reads the
 * object alone, not pPhysics. */
KQ_FLAT_API int PhysicsObjectAddedToPhysics(KQPhysicsObject* object);

/* The box queries, by plain box, V3 box and AABB: the wake-up sets moving every resting body the world's index
 * reports for the box; the other calls fn(body, user) for every body it reports (candidates: no exact test). Both do
 * nothing during a collision pass or inside another box query, and the second for a null fn. */
KQ_FLAT_API void PhysicsWakeUpAllIntersectingObjects(float cx, float cy, float cz, float sx, float sy, float sz);
KQ_FLAT_API void PhysicsV3WakeUpAllIntersectingObjects(const KQVec3* centre, const KQVec3* size);
KQ_FLAT_API void PhysicsAABBWakeUpAllIntersectingObjects(const KQAABB* box);
KQ_FLAT_API void PhysicsForAllIntersectingObjects(float cx, float cy, float cz, float sx, float sy, float sz,
                                                  KQIntersectingObjectCallBack fn, void* user);
KQ_FLAT_API void PhysicsV3ForAllIntersectingObjects(const KQVec3* centre, const KQVec3* size,
                                                    KQIntersectingObjectCallBack fn, void* user);
KQ_FLAT_API void PhysicsAABBForAllIntersectingObjects(const KQAABB* box, KQIntersectingObjectCallBack fn, void* user);
