/* FlatHandles.h
 *
 * The handle types of the flat interface: every library object crosses it as a pointer to its class. C++ hosts
 * see the classes themselves (KQCollisionObjectSphere is KQ::CollisionObjectSphere); C hosts get opaque structures
 * of the same names, known only by pointer. Every flat family keeps these rules for its handles:
 * - Bad handles. A null object argument (a shape, body, static object, joint, contact record, template, car, tank)
 *   changes nothing and reports zero: 0, a null pointer or a zero vector, with the registers left as they were
 *   (a shape's type id excepted: no shape has the id 8, since 0 names the convex polyhedron).
 *   The pointers that receive results, and the arrays and vectors passed in, are not tested. A handle to an object
 *   already released, or to an object of another class, is not detected.
 * - Bases. A handle may be given where a base class of its object is taken (a sphere as a part of a compound, a
 *   mesh as complex geometry, a car as a body). Each class lies at the start of the objects derived from it, so in
 *   C the pointer is only cast: (KQCollisionObjectSimple*)sphere.
 * - Life. XCreateNew returns a new object holding one reference, which the host owns, or null when the memory
 *   manager has no block. XRelease takes the address of the host's handle: a handle that is not null gives its
 *   reference back (the object is destroyed with its last reference) and becomes null; a null handle stays null,
 *   and a null address does nothing.
 */
#pragma once

#ifdef __cplusplus
#include "kq/collision/Collision.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/PhysicsObject.h"
#include "kq/dynamics/StaticObject.h"
#include "kq/vehicles/CarTemplate.h"

namespace KQ
{
class DynamicObjectCar;
class DynamicObjectTank;
class DynamicObjectTemplate;
} // namespace KQ

typedef KQ::CollisionObject KQCollisionObject;
typedef KQ::CollisionObjectSimple KQCollisionObjectSimple;
typedef KQ::CollisionObjectComplex KQCollisionObjectComplex;
typedef KQ::CollisionObjectCombo KQCollisionObjectCombo;
typedef KQ::CollisionObjectConvex KQCollisionObjectConvex;
typedef KQ::CollisionObjectSphere KQCollisionObjectSphere;
typedef KQ::CollisionObjectCylinder KQCollisionObjectCylinder;
typedef KQ::CollisionObjectCapsule KQCollisionObjectCapsule;
typedef KQ::CollisionObjectLineList KQCollisionObjectLineList;
typedef KQ::CollisionObjectAABBMesh KQCollisionObjectAABBMesh;
typedef KQ::Collision KQCollision;
typedef KQ::Physics KQPhysics;
typedef KQ::PhysicsObject KQPhysicsObject;
typedef KQ::DynamicObject KQDynamicObject;
typedef KQ::DynamicObject::LineIntersection KQDynamicObjectLineIntersection;
typedef KQ::StaticObject KQStaticObject;
typedef KQ::PhysicsJoint KQPhysicsJoint;
typedef KQ::CarTemplate KQCarTemplate;
typedef KQ::CarTemplate::Wheel KQCarTemplateWheel;
typedef KQ::DynamicObjectCar KQDynamicObjectCar;
typedef KQ::DynamicObjectTank KQDynamicObjectTank;
typedef KQ::DynamicObjectTemplate KQDynamicObjectTemplate;
#else
/* Shapes: the base of every shape, the base of a compound's parts and the base of static polygon geometry, then
 * the compound, the five simple shapes and the polygon mesh. */
typedef struct KQCollisionObject KQCollisionObject;
typedef struct KQCollisionObjectSimple KQCollisionObjectSimple;
typedef struct KQCollisionObjectComplex KQCollisionObjectComplex;
typedef struct KQCollisionObjectCombo KQCollisionObjectCombo;
typedef struct KQCollisionObjectConvex KQCollisionObjectConvex;
typedef struct KQCollisionObjectSphere KQCollisionObjectSphere;
typedef struct KQCollisionObjectCylinder KQCollisionObjectCylinder;
typedef struct KQCollisionObjectCapsule KQCollisionObjectCapsule;
typedef struct KQCollisionObjectLineList KQCollisionObjectLineList;
typedef struct KQCollisionObjectAABBMesh KQCollisionObjectAABBMesh;
/* A contact point, or the result of a line query. */
typedef struct KQCollision KQCollision;
/* The world, the base of dynamic and static objects, bodies with the record of a probe line's nearest hit, static
 * objects and joints. */
typedef struct KQPhysics KQPhysics;
typedef struct KQPhysicsObject KQPhysicsObject;
typedef struct KQDynamicObject KQDynamicObject;
typedef struct KQDynamicObjectLineIntersection KQDynamicObjectLineIntersection;
typedef struct KQStaticObject KQStaticObject;
typedef struct KQPhysicsJoint KQPhysicsJoint;
/* Vehicles: the car template and the wheel description it copies, cars, tanks and template bodies. */
typedef struct KQCarTemplate KQCarTemplate;
typedef struct KQCarTemplateWheel KQCarTemplateWheel;
typedef struct KQDynamicObjectCar KQDynamicObjectCar;
typedef struct KQDynamicObjectTank KQDynamicObjectTank;
typedef struct KQDynamicObjectTemplate KQDynamicObjectTemplate;
#endif
