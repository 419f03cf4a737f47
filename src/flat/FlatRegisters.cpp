// FlatRegisters.cpp
//
// The registers of the flat interface. All but one have constant initialisers, so they hold their values from the
// moment the library is mapped, before any load-time code of the library or of a host runs: the world register and
// the host slots are null, the scratch registers and gF16 zero, fourth floats included, and gCarTemplateWheel holds
// the wheel defaults. gCOLLISION is cleared by the contact record's constructor when the library is loaded, before
// a host can call a flat function: no hit, flags 0, friction coefficient 1.0.
#include "kq/kqflat.h"

KQ::Vec3 gV3;
KQ::AABB gAABB;
KQ::Mat33 gMAT33;
KQ::MFrame gFRAME;
float gF16[16];
KQ::CarTemplate::Wheel gCarTemplateWheel;
KQ::Collision gCOLLISION;

KQ::Physics* pPhysics;
KQ::CollisionObjectAABBMesh* pCollisionObjectAABBMesh;
KQ::PhysicsJoint* pPhysicsJoint;
KQ::DynamicObjectCar* pDynamicObjectCar;
KQ::DynamicObject* pDynamicObject;
KQ::CarTemplate* pCarTemplate;
KQ::CollisionObjectLineList* pCollisionObjectLineList;
KQ::CollisionObjectSphere* pCollisionObjectSphere;
KQ::CollisionObjectCylinder* pCollisionObjectCylinder;
KQ::CollisionObjectCapsule* pCollisionObjectCapsule;
KQ::CollisionObjectConvex* pCollisionObjectConvex;
KQ::CollisionObjectCombo* pCollisionObjectCombo;
