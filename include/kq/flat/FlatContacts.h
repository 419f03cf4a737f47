/* FlatContacts.h
 *
 * Reading contact records, and the flat line queries. Three families read the fields of a KQCollision:
 * - PreCollision: the record handed to the pre-process callback;
 * - PostCollision: the record handed to the post-process callback;
 * - Collision: the register gCOLLISION, the result of the last flat line query.
 * A callback's record belongs to the world and lives only during the callback: read it there and keep no pointer
 * to it. A null record reports zero (0, null, zero vectors, gV3 left alone). The plain position and normal getters
 * pass the vector through gV3; the V3 forms write it whole.
 */
#pragma once
#include "kq/flat/FlatHandles.h"
#include "kq/flat/FlatTypes.h"

/* The test flags of the line queries: which bodies a query tests. Other bits are ignored, and a collision-disabled
 * body is never tested. In C++ they are KQ::PHYSICS_TEST_FLAG_*. */
#ifndef __cplusplus
enum KQPhysicsTestFlag
{
    PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS = 0x1, /* bodies on a compound: dynamic objects */
    PHYSICS_TEST_FLAG_STATIC_OBJECTS = 0x2,  /* bodies on a polygon mesh: static objects */
    PHYSICS_TEST_FLAG_GHOST_OBJECTS = 0x8    /* ghost bodies as well; without it no ghost is tested */
};
#endif

/* The result of the last flat line query, until the next one replaces it whole. At load, and after a query without
 * a world, it is a cleared record: no hit, flags 0, friction coefficient 1.0. It holds pointers to the body and
 * shape hit but no references on them: a pointer read from it is good only while that body lives. */
KQ_FLAT_API KQCollision gCOLLISION;

/* ---- Line queries ----------------------------------------------------------------------------------------------
 * The nearest hit among the bodies the test flags admit, copied whole into gCOLLISION; the result is its flag word,
 * with bit 0x40 (COLLISION_FLAG_OCCURRED) when something was hit: the body in object A, the world position and the
 * surface's outward normal. A miss leaves time 1, the length as depth, the end as position and the reversed
 * direction as normal. The ray's direction is used as given and should have unit length; a line from start to end
 * finds its own, (0, 1, 0) for a line of no length. */
KQ_FLAT_API unsigned PhysicsTestRayForCollision(float x, float y, float z, float dx, float dy, float dz, float length,
                                                unsigned flags);
KQ_FLAT_API unsigned PhysicsV3TestRayForCollision(const KQVec3* start, const KQVec3* direction, float length,
                                                  unsigned flags);
KQ_FLAT_API unsigned PhysicsTestLineForCollision(float x0, float y0, float z0, float x1, float y1, float z1,
                                                 unsigned flags);
KQ_FLAT_API unsigned PhysicsV3TestLineForCollision(const KQVec3* start, const KQVec3* end, unsigned flags);

/* ---- Fields common to the three families -----------------------------------------------------------------------
 * A joint row is a record with flag 0x10 (a joint's positional row) or 0x20 (its limit row): IsJoint is 1 for one
 * that holds its joint, and GetJoint gives that joint (null for any other record). The attributes are the mesh
 * polygon's surface attribute on a mesh side, the line's index on a line-list side, else 0. */
KQ_FLAT_API KQCollision* PreCollisionGetNext(KQCollision* c); /* the contact's next point; null after the last */
KQ_FLAT_API int PreCollisionIsObjectA(KQCollision* c);
KQ_FLAT_API KQDynamicObject* PreCollisionGetObjectA(KQCollision* c);
KQ_FLAT_API int PreCollisionIsObjectB(KQCollision* c);
KQ_FLAT_API KQDynamicObject* PreCollisionGetObjectB(KQCollision* c);
KQ_FLAT_API int PreCollisionIsJoint(KQCollision* c);
KQ_FLAT_API KQPhysicsJoint* PreCollisionGetJoint(KQCollision* c);
KQ_FLAT_API int PreCollisionGetAttributeA(KQCollision* c);
KQ_FLAT_API int PreCollisionGetAttributeB(KQCollision* c);
KQ_FLAT_API int PreCollisionGetFlags(KQCollision* c);
KQ_FLAT_API float PreCollisionGetIntersectingDepth(KQCollision* c);
KQ_FLAT_API float PreCollisionGetRestitution(KQCollision* c);
KQ_FLAT_API float PreCollisionGetFrictionCoefficient(KQCollision* c);
KQ_FLAT_API void PreCollisionGetPosition(KQCollision* c, float* x, float* y, float* z);
KQ_FLAT_API void PreCollisionV3GetPosition(KQCollision* c, KQVec3* position);
KQ_FLAT_API void PreCollisionGetNormal(KQCollision* c, float* x, float* y, float* z);
KQ_FLAT_API void PreCollisionV3GetNormal(KQCollision* c, KQVec3* normal);

/* The post-process record: its impulse is the normal impulse the step applied at the point, and
 * PhysicsPostCollisionGetNext gives the contact's next point, null after the last. */
KQ_FLAT_API KQCollision* PhysicsPostCollisionGetNext(KQCollision* c);
KQ_FLAT_API int PostCollisionIsObjectA(KQCollision* c);
KQ_FLAT_API KQDynamicObject* PostCollisionGetObjectA(KQCollision* c);
KQ_FLAT_API int PostCollisionIsObjectB(KQCollision* c);
KQ_FLAT_API KQDynamicObject* PostCollisionGetObjectB(KQCollision* c);
KQ_FLAT_API int PostCollisionIsJoint(KQCollision* c);
KQ_FLAT_API KQPhysicsJoint* PostCollisionGetJoint(KQCollision* c);
KQ_FLAT_API int PostCollisionGetAttributeA(KQCollision* c);
KQ_FLAT_API int PostCollisionGetAttributeB(KQCollision* c);
KQ_FLAT_API int PostCollisionGetFlags(KQCollision* c);
KQ_FLAT_API float PostCollisionGetIntersectingDepth(KQCollision* c);
KQ_FLAT_API float PostCollisionGetImpulse(KQCollision* c);
KQ_FLAT_API void PostCollisionGetPosition(KQCollision* c, float* x, float* y, float* z);
KQ_FLAT_API void PostCollisionV3GetPosition(KQCollision* c, KQVec3* position);
KQ_FLAT_API void PostCollisionGetNormal(KQCollision* c, float* x, float* y, float* z);
KQ_FLAT_API void PostCollisionV3GetNormal(KQCollision* c, KQVec3* normal);

/* The last line query's result in gCOLLISION. CollisionOccurred is its hit bit 0x40 as 0 or 1; the time is the
 * fraction of the line at the hit and the depth its distance from the start. */
KQ_FLAT_API int CollisionOccurred(void);
KQ_FLAT_API int CollisionIsObjectA(void);
KQ_FLAT_API KQDynamicObject* CollisionGetObjectA(void);
KQ_FLAT_API int CollisionIsObjectB(void);
KQ_FLAT_API KQDynamicObject* CollisionGetObjectB(void);
KQ_FLAT_API int CollisionIsJoint(void);
KQ_FLAT_API KQPhysicsJoint* CollisionGetJoint(void);
KQ_FLAT_API int CollisionGetAttributeA(void);
KQ_FLAT_API int CollisionGetAttributeB(void);
KQ_FLAT_API int CollisionGetFlags(void);
KQ_FLAT_API float CollisionGetIntersectingDepth(void);
KQ_FLAT_API float CollisionGetRestitution(void);
KQ_FLAT_API float CollisionGetFrictionCoefficient(void);
KQ_FLAT_API float CollisionGetImpulse(void);
KQ_FLAT_API float CollisionGetTime(void);
KQ_FLAT_API void CollisionGetPosition(float* x, float* y, float* z);
KQ_FLAT_API void CollisionV3GetPosition(KQVec3* position);
KQ_FLAT_API void CollisionGetNormal(float* x, float* y, float* z);
KQ_FLAT_API void CollisionV3GetNormal(KQVec3* normal);
