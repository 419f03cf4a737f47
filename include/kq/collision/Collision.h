// Collision.h
//
// One contact point between two bodies, and also the result of a line query. Pair tests fill it in the second
// body's space with the normal from B towards A; the world moves it into world space and keeps a copy in its
// contact pool, where the impulse functions and the matrix solver update it during the step. A line query leaves
// its nearest hit here, with the outward surface normal.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
class CollisionObject;
class DynamicObject;

// Bits of Collision::nFlags.
enum CollisionFlag : unsigned int
{
    COLLISION_FLAG_BILATERAL = 0x1,             // an equality row: the impulse also acts while the bodies separate
    COLLISION_FLAG_DISCARD = 0x2,               // sequential impulses skip it; freed rather than carried over
    COLLISION_FLAG_RIGID_FRICTION = 0x4,        // friction not clamped by the friction cone
    COLLISION_FLAG_NO_FRICTION = 0x8,
    COLLISION_FLAG_JOINT = 0x10,                // a joint's positional row; pCollisionObjectA holds the joint
    COLLISION_FLAG_JOINT_LIMIT = 0x20,          // a joint's limit row; pCollisionObjectA holds the joint
    COLLISION_FLAG_OCCURRED = 0x40,             // a line query hit something; pair-test contacts never carry it
    COLLISION_FLAG_STABLE = 0x80,
    COLLISION_FLAG_STICKING = 0x100,            // static friction held
    COLLISION_FLAG_A_IMMOVABLE = 0x1000,
    COLLISION_FLAG_B_IMMOVABLE = 0x2000,
    COLLISION_FLAG_POLYGON_HIT = 0x4000,        // a mesh polygon was hit and nPolygonIndex is valid
    COLLISION_FLAG_ANGULAR_ONLY = 0x8000,       // the row acts on rotation only
    COLLISION_FLAG_SCALED_CORRECTION = 0x40000,
    COLLISION_FLAG_A_FIXED_THIS_STEP = 0x80000,
    COLLISION_FLAG_B_FIXED_THIS_STEP = 0x100000 // shares bit 20 with the contact type
};

// The contact type lives in bits 20 to 22 of nFlags. Each constant is the type already shifted into place, so a
// pair test writes nFlags = COLLISION_TYPE_SHAPE and a reader compares nFlags & k_nCollisionTypeMask; the plain
// type number is (nFlags & k_nCollisionTypeMask) >> k_nCollisionTypeShift. Building the collision groups rewrites
// bit 20 as COLLISION_FLAG_B_FIXED_THIS_STEP, so the type is only meaningful while a contact is being taken in.
enum CollisionType : unsigned int
{
    COLLISION_TYPE_NONE = 0x000000,             // 0: cleared records and line-query results
    COLLISION_TYPE_SHAPE = 0x100000,            // 1: shape and polygon pair tests
    COLLISION_TYPE_JOINT = 0x200000,            // 2: joint positional rows
    COLLISION_TYPE_JOINT_LIMIT = 0x300000,      // 3: joint limit rows
    COLLISION_TYPE_JOINT_ANGULAR_LIMIT = 0x400000,  // 4
    COLLISION_TYPE_JOINT_ANGULAR = 0x500000,    // 5
    COLLISION_TYPE_LINE = 0x600000              // 6: a probe line's hit, recorded on the body and never solved
};

constexpr unsigned int k_nCollisionTypeMask = 0x700000;
constexpr unsigned int k_nCollisionTypeShift = 20;

// Plain data: the contact pool copies records by value and keeps its own list links beside them. Field names
// carry a type mark without m_, as hosts read them directly.
class KQ_API Collision
{
public:
    Collision() : nPolygonIndex(0) { Clear(); }

    // Every field 0 or null, fFrictionCoefficient 1.0; nPolygonIndex keeps its value.
    void Clear();

    // Stores the six arguments, sets nFlags to COLLISION_FLAG_OCCURRED alone and friction to 1.0, zeroes the
    // solver fields, restitution, correction speed, impulse and both attributes, and nulls pNext. The two shape
    // pointers and nPolygonIndex keep their values.
    void Initialise(DynamicObject* pObjectAIn, DynamicObject* pObjectBIn, float fTimeIn, float fIntersectingDepthIn,
                    const Vec3& v3PositionIn, const Vec3& v3NormalIn);

    Vec3 v3Position;                // B's space from pair tests; shape or world space for line queries
    Vec3 v3Normal;                  // unit, from B towards A (line contacts leave the narrow phase A towards B)
    float fAngularResponseA[3];     // I_A⁻¹ (r_A × n), a cache of the impulse functions
    float fNormalResponseA;         // exactly 0: not computed yet
    float fAngularResponseB[3];
    float fNormalResponseB;
    unsigned int nFlags;            // CollisionFlag bits and, in bits 20 to 22, the CollisionType
    DynamicObject* pObjectA;        // for a line query, the body hit
    DynamicObject* pObjectB;        // null in line-query results
    Collision* pNext;               // next point of the same contact; null ends the chain
    float fRestitution;
    float fCorrectionSpeed;         // separating speed asked for to remove penetration or joint error
    float fImpulse;                 // normal impulse accumulated over the step
    float fFrictionCoefficient;
    float fTime;                    // fraction of the step; for line queries, fraction of the segment
    float fIntersectingDepth;       // depth; line contacts: fraction of the probe; line queries: distance
    int nPolygonIndex;              // the mesh polygon a line query hit, with COLLISION_FLAG_POLYGON_HIT; written by
                                    // the mesh line test, zeroed by a nearer convex hit
    CollisionObject* pCollisionObjectA;     // the part of A that touches; a joint in joint rows
    CollisionObject* pCollisionObjectB;     // the part of B that touches; the mesh for polygon contacts
    unsigned int nAttributeA;       // polygon attribute on a mesh side, line index on a line-list side, else 0
    unsigned int nAttributeB;
};

static_assert(sizeof(Collision) == (sizeof(void*) == 8 ? 160 : 128), "Collision layout");
} // namespace KQ
