// DynamicObject.h
//
// The rigid body: one shape held by reference, its mass properties, its frames (current, predicted for the end of
// the step, previous, and the copy drawn), velocities and accumulators, a flag word, its links into the world's
// pairs, groups and working lists, the joints it owns, and one record per probe line of its shape. The world owns
// the step and calls the three virtual operations; vehicles override Update. Outside a world (m_bInWorld 0,
// m_pGlobals null) a body is still fully usable: nothing it does reaches a world.
//
// A point p of the body is at p·R + t in the world for the rotation R and translation t of a frame; the world
// centre of mass of a frame is m_v3CenterOffset·R + t.
#pragma once
#include "kq/maths/AABB.h"
#include "kq/maths/Array.h"
#include "kq/maths/List.h"
#include "kq/maths/Pool.h"
#include "kq/collision/Collision.h"
#include "kq/spatial/SpaceDivision.h"
#include "kq/dynamics/PhysicsObject.h"

namespace KQ
{
class CollisionObject;
class CollisionObjectCombo;
class CollisionObjectComplex;
class CollisionGroup;
class DynamicObjectPair;
class Physics;
class PhysicsJoint;
struct Globals;

// One entry of a body's pair list. Every DynamicObjectPair carries one for each of its two bodies, so that a pair
// leaves both lists in constant time.
struct DynamicObjectPairNode
{
    DynamicObjectPair* m_pPair;
    DynamicObjectPairNode** m_ppPrevious;   // the list head or the previous node's m_pNext that points at this node
    DynamicObjectPairNode* m_pNext;
};

class KQ_API DynamicObject : public PhysicsObject, public SpaceDivisionObject
{
public:
    // Bits of m_nFlags.
    enum Flag : unsigned int
    {
        DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST = 0x1,               // holds a moving-list node: impulses and forces act
        DYNAMIC_OBJECT_FLAG_REST_REQUESTED = 0x2,               // to be put at rest at the next opportunity
        DYNAMIC_OBJECT_FLAG_RIGID_FRICTION_DISABLED = 0x4,      // no sticking-friction rows for its contacts
        DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED = 0x8,            // inertia scaled by 10000, angular velocity held 0
        DYNAMIC_OBJECT_FLAG_EXTRA_STABILITY = 0x10,             // slow contacts marked stable
        DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED = 0x20,          // no pair or line tests
        DYNAMIC_OBJECT_FLAG_GHOST = 0x40,                       // contacts reported, never solved
        DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED = 0x80,             // the world does not call Update
        DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED = 0x100,          // never enters the moving list
        DYNAMIC_OBJECT_FLAG_LAYER_FROZEN = 0x400,               // immovable for the layered impulse passes
        DYNAMIC_OBJECT_FLAG_INFINITE_MASS = 0x1000,             // never moved by impulses
        DYNAMIC_OBJECT_FLAG_REST_CANDIDATE = 0x2000,            // velocities zeroed because very still
        DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER = 0x4000,          // taken into the layer being built
        DYNAMIC_OBJECT_FLAG_LAYERED = 0x8000,                   // already placed in a layer
        DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME = 0x10000,    // velocities derived from a given next frame
        DYNAMIC_OBJECT_FLAG_WORLD_OBJECT = 0x20000,             // the world's own fixed body
        DYNAMIC_OBJECT_FLAG_QUEUED = 0x40000,                   // on a world working list
        DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER = 0x100000,       // its group is solved by the iterative path
        DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED = 0x200000     // no angular, rest or excess-impulse damping
    };

    // The nearest hit of one probe line over the last collision finding. A record holds one reference on the body
    // and one on the shape it names. A fresh record reads depth -1, null pointers, attribute 0 and zero vectors.
    struct LineIntersection
    {
        float m_fIntersectionDepth;         // fraction of the line at the hit; -1.0: no hit
        DynamicObject* m_pDynamicObject;    // body hit, or null
        CollisionObject* m_pCollisionObject;    // shape hit, or null
        unsigned int m_nAttribute;          // surface attribute of the hit
        Vec3 m_v3Position;                  // the hit in this body's space, as the body was placed when found
        Vec3 m_v3Normal;                    // world space, of the surface hit, pointing towards this body
    };

    // A node of m_referencingJoints: a joint of another body whose body B is this one. Each is a block of its own.
    struct JointReference
    {
        PhysicsJoint* m_pJoint;
        JointReference* m_pNext;
    };

    struct JointReferenceList
    {
        JointReference* m_pHead;
        JointReference* m_pTail;
    };

    typedef Pool<DynamicObject*, false>::Item MovingListNode;

    // A body outside any world with no shape; null when the memory manager has no block.
    static DynamicObject* CreateNew();
    DynamicObject();
    ~DynamicObject() override;          // Finalise, then whatever joints, nodes and buffers remain

    // ---- Per-step operations (the world calls them) ----------------------------------------------------------

    // Derives the velocities from a given next frame (FIND_VELOCITY_FROM_NEXT_FRAME), or adds gravity times
    // m_fGravityMult·dt and predicts the next frame. A body in no world adds no gravity and still predicts. Nothing
    // for a dt that the prediction refuses.
    virtual void Update(float dt);
    // Copies m_frame into m_graphicsFrame; the arguments are not used.
    virtual void UpdateGraphics(float, float);
    // Predicts m_nextFrame from the velocities (IntegrateToNextFrame), unless FIND_VELOCITY_FROM_NEXT_FRAME.
    virtual void ApplyVelocityToNextFrame(float dt);

    // ---- Set-up ---------------------------------------------------------------------------------------------

    // What every initialisation shares: visible, friction 1, restitution -1, gravity multiplier 1, radius 1, no
    // user group, frame stamp -1, the next object number, REST_CANDIDATE added to the flags.
    void InitialiseCommon();
    // A body on the compound, holding one reference on it; a shape held from before is given back. A null
    // compound, or one whose mass, centre or inertia at the body's density is not finite (its sizes overflow single
    // precision), is refused: nothing changes.
    void Initialise(CollisionObjectCombo* pCombo);
    // A body on a new compound of one part that the body alone holds; a part that cannot be made leaves the body
    // on an empty compound (a shape without mass or volume), and a compound that cannot be made or is refused as
    // above changes nothing.
    void InitialiseAsABox(const AABB& box);
    void InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame);
    void InitialiseAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius);
    void InitialiseAsASphere(const Vec3& centre, float radius);
    void InitialiseAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius);
    void InitialiseFromPointList(const Vec3* points, int count);
    // A static-geometry proxy: mass 1e9, identity inertias, infinite mass, movement disabled, radius 1e6. A null
    // shape is refused, a held one given back, as for a compound.
    void Initialise(CollisionObjectComplex* pComplex);
    // The world's fixed body: no shape, movement and collision disabled, infinite mass.
    void InitialiseAsWorldObject();

    // Replaces the shape (a null compound is refused, and one refused as by Initialise), then
    // SetCollisionObjectChanged(what).
    void SetCollisionObject(CollisionObjectCombo* pCombo, int what);
    // Each replaces the shape by a new compound of one part, then SetCollisionObjectChanged(what); a compound
    // refused as by Initialise changes nothing.
    void ReinitCollisionAsABox(const AABB& box, int what);
    void ReinitCollisionAsAnOrientedBox(const AABB& box, const MFrame& frame, int what);
    void ReinitCollisionAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius, int what);
    void ReinitCollisionAsASphere(const Vec3& centre, float radius, int what);
    void ReinitCollisionAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius, int what);

    enum ShapeChange
    {
        SHAPE_CHANGED_MASS = 1,
        SHAPE_CHANGED_INERTIA = 2,
        SHAPE_CHANGED_CENTRE = 4
    };
    // Recomputes what the bits ask from the compound at density 10 (the radius always), resizes the line records
    // when the line count changed, and invalidates the body's pairs. Bit 4 moves m_v3CenterOffset only. A centre
    // that is not finite is not taken, and a mass or inertia that is not finite counts as no mass (the least a body
    // weighs, the inertia kept).
    void SetCollisionObjectChanged(int what);

    // Frames identity, world centres, velocities, forces and accumulated movement zero; the world tensors follow.
    void Clear();
    // Clears the line records and resizes them to the shape's line count.
    void ClearCollisions();
    // Back to the constructed state for reuse: the shape, line records, joints and referencing nodes given back.
    // For a body outside the world.
    void Finalise();

    // ---- Mass and inertia -----------------------------------------------------------------------------------

    static constexpr float k_fMinMass = 1.0e-9f;
    static constexpr float k_fMaxMass = 1.0e9f;
    static constexpr float k_fDensity = 10.0f;                 // of every shape a body weighs
    static constexpr float k_fRotationDisabledScale = 10000.0f;

    // The mass clamped to [1e-9, 1e9]; the inertia scales with it. A mass that is not a number changes nothing.
    void SetMass(float mass);
    // The inertia of a solid box of the body's mass; the AABB form also moves the centre offset to the box centre.
    // Sizes that leave the inertia singular, or that are not finite, change nothing.
    void SetInertiaFromBox(const AABB& box);
    void SetInertiaFromBox(float width, float height, float depth);
    void SetRotationDisabled(bool disabled);
    void SetMovementDisabled(bool disabled);
    void SetInfiniteMass(bool infinite);
    // World inertia Rᵀ·I·R for the current rotation, and its inverse.
    void UpdateWorldSpaceInertialTensor();

    // ---- Placement ------------------------------------------------------------------------------------------

    // Changes nothing for an offset that is not finite or not measurable (its squared length past the largest
    // float, about 1.8e19 and more): products of it would overflow.
    void SetCenterOffset(const Vec3& offset);
    // All four frames become the frame; velocities stay; the world box follows and the pairs are invalidated. A
    // frame that is not finite, or whose rotation is no rotation (rows not of unit length and at right angles to
    // within a thousandth), changes nothing.
    void SetFrame(const MFrame& frame);
    void SetPosition(const Vec3& position);
    void SetToMoving(int force);
    void SetToResting();
    Physics* GetPhysics() const;        // the world, or null outside one

    void Render();                      // does nothing

    // ---- World box, line test, line records -----------------------------------------------------------------

    // m_worldAABB covers the shape at m_frame and at m_nextFrame; zero for a body without a shape.
    void CalculateWorldAABB();
    // The segment in world space against the shape; a hit comes back in world space with this body as object A.
    // The record arrives holding the nearest hit so far and is replaced only by a nearer one.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length, Collision& collision) const;
    // Keeps the hit on record `line` when the record has none (depth -1) or a farther one; a line outside the
    // records is dropped.
    void AddLineCollision(int line, DynamicObject* pObject, CollisionObject* pCollisionObject,
                          unsigned int attribute, float depth, const Vec3& position, const Vec3& normal);
    // Every record: depth -1, body and shape given back; attribute, position and normal stay.
    void ClearLineIntersections();

    // The compressed octree's node block: one leaf record and one spare node. A refused block leaves it null.
    void AllocCTreeData();
    void FreeCTreeData();

    Vec3 GetCollisionGridWorldPos() const override;             // the centre of m_worldAABB
    AABB GetCollisionGridWorldAABB() const override;            // m_worldAABB
    AABB GetCollisionGridGetLocalAABB() const override;         // the shape's box; zero without a shape
    void* GetSpaceDivisionNodeMemory() override;
    int GetSpaceDivisionNodeMemorySize() override;

    // ---- Motion ---------------------------------------------------------------------------------------------

    static constexpr float k_fMaxAngularSpeed = 50.0f;         // rad/s
    static constexpr float k_fMaxLinearSpeed = 1000.0f;
    // The longest step a body moves in, and the world steps, 11.6 days: in it a body at the speed limit travels
    // 1e9, and dt squared times the largest mass and an ordinary gravity stays far inside single precision. A step
    // of 4e37 s overflowed every prediction.
    static constexpr float k_fLongestStep = 1.0e6f;
    static constexpr float k_fAngularDamping = 0.998f;         // per prediction
    static constexpr float k_fMinAngularSpeed = 1.0e-5f;       // rad/s; slower turns leave the rotation alone
    static constexpr float k_fMovementGain = 50.0f;
    static constexpr float k_fMovementPropagationShare = 0.05f;
    static constexpr float k_fExtrapolationSlack = 5.0f;

    // The prediction: speeds clamped, angular velocity damped, the next frame turned and moved over dt. Nothing for a
    // dt that is not finite or longer than k_fLongestStep either way.
    void IntegrateToNextFrame(float dt);
    // The next frame becomes current (re-orthonormalised); the previous frame keeps the old one.
    void ApplyNextFrame();
    // Velocities that carry m_frame to m_nextFrame in dt; nothing unless dt > 0, nor when they would not be finite.
    void ApplyVelocityFromNextFrame(float dt);
    // The next frame is the target and the velocities reach it in dt; nothing unless dt > 0.
    void SetVelocitiesToMoveToFrame(const MFrame& target, float dt);
    // Steers towards where the motion through frame0 and frame1 (dt apart) leads lead seconds after frame1,
    // placing the body there when it is too far to steer; nothing unless dt > 0.
    void Extrapolate(const MFrame& frame0, const MFrame& frame1, const Vec3& velocity0, const Vec3& velocity1,
                     float dt, float lead);
    Vec3 GetVelocityAtWorldPosition(const Vec3& position) const;
    // The impulse at a world point, its angular part scaled by g_fAngularImpulseScale; only for a moving body
    // that is neither movement-disabled nor of infinite mass. An impulse or point that is not finite, or not
    // measurable, and an impulse whose change of velocity overflows change nothing.
    void ApplyImpulse(const Vec3& impulse, const Vec3& position);
    void AccumulateGravity();           // nothing outside a world
    // A force or point that is not finite, or not measurable, adds nothing.
    void AccumulateForceAndTorque(const Vec3& force, const Vec3& position);
    void AccumulateLinearForce(const Vec3& force);
    // The accumulated force and torque over dt, for a body with a moving-list node; the accumulators stay. A change
    // of velocity that overflows is not made.
    void ApplyForceAndTorqueToVelocities(float dt);
    void ClearForceAndTorque();
    void UpdatePreviousVelocities();
    void ResetToPreviousVelocities();
    // m_v3AccumulatedMovement moves by factor towards the linear velocity times scale.
    void UpdateAccumulatedMovement(float scale, float factor);
    // m_fMovement moves towards 50·mass·(|v| + |w|): by rise when that is higher, else by fall.
    void UpdatePropagateMovement(float rise, float fall);
    // The other body's movement becomes at least 0.05 of this body's.
    void PropagateMovementTo(DynamicObject& other) const;

    // ---- Pairs, joints and collision filters ------------------------------------------------------------------

    // A new pair of this body (A) and the other, queued for testing; null when the pair pool is exhausted.
    DynamicObjectPair* CreatePair(DynamicObject& other);
    // The pair of the two bodies in either order; a new one when create is set, else null.
    DynamicObjectPair* GetPair(DynamicObject& other, bool create);
    // Marks every pair of the body invalidated, so that no stored contact survives into the next step.
    void InvalidateCollisions();
    void StampPairedObjects(int stamp);
    void StampJointedObjects(int stamp);
    void ReleaseAllPairs();
    void FreeRestingPairCollisions();
    void OnPairReleased(DynamicObjectPair& pair);      // the group manager tells both bodies
    void UpdatePairsForMovementStatusChange();          // does nothing

    // A new joint owned by this body to the other body, or to the world for null, broken until a set-up; null for
    // this body itself or when no block comes back (then neither body changes).
    PhysicsJoint* AddJoint(DynamicObject* pOther);
    // Only through the joint's owner. While a world that holds either body is busy (from one of its callbacks,
    // whose step may be reading the joint and its rows) the joint is broken at once and given back when the
    // world's busy call ends.
    void RemoveJoint(PhysicsJoint* pJoint);
    // RemoveJoint at once, busy world or not: for the world's deferred work.
    void RemoveJointNow(PhysicsJoint* pJoint);
    void RemoveAllJoints();                             // owned joints and joints naming this body as B
    void RemoveJointsToObject(DynamicObject* pOther);   // both ways
    void AddAllJointConnectedObjectToMovingList();

    // Not symmetric: asked of the body under test about the candidate.
    bool IsAllowedToCollideWith(const DynamicObject& other) const;
    void SetUserGroupItemId(int id);
    void DisallowCollisionWithUserGroupItemId(int id);
    void AllowCollisionWithUserGroupItemId(int id);
    static int CreateUserGroup();                       // the next group number, the first being 1

    static int s_nNextObjectNumber;                     // 1 at load
    static int s_nLastUserGroup;                        // 0 at load

    // ---- Fields ---------------------------------------------------------------------------------------------
    // After construction each is 0, null or empty unless its comment gives the value.

    float m_fMass;
    float m_fInverseMass;
    float m_fFriction;                  // 1.0
    float m_fRestitution;               // -1.0; combined per contact by the world
    float m_fRestTimer;                 // stillness time of rest detection
    float m_fRestTimeMultiplier;        // 1.0
    float m_fGravityMult;               // 1.0
    float m_fImpulseSum;                // normal impulses of the step under way
    float m_fRadius;                    // bounding radius: |half extent| of the shape's box
    float m_fMovement;                  // movement measure
    int m_nSupportCount;                // supporting contacts counted by rest detection
    unsigned int m_nFlags;              // Flag bits
    int m_nSolverIndex;                 // index in the matrix solver while its group is built
    int m_nObjectNumber;                // creation number; orders pair tests and sorting
    MovingListNode* m_pMovingListNode;  // the world's moving-list node; null: not moving
    CollisionGroup* m_pCollisionGroup;  // group of the body during a step
    int m_nUserGroup;                   // -1: none
    unsigned int m_nUserGroupItemBit;   // the body's item bit in its user group
    unsigned int m_nDisallowedItemMask; // item bits of its own user group it does not collide with
    CollisionObject* m_pCollisionObject;    // a compound, or static geometry for a proxy; one reference held
    DynamicObject* m_pNextInList;       // link of the world's singly linked working lists
    void* m_pUserData;                  // the host's
    DynamicObjectPairNode* m_pPairList; // head of the body's pair nodes
    int m_nNumPairs;
    int m_nQueryStamp;                  // lets a box query skip partners
    int m_nFrameStamp;                  // -1; world frame counter when queued for testing
    Globals* m_pGlobals;                // the world's settings while in a world; null outside
    Array<LineIntersection, false> m_lineIntersections;     // one per line of the shape's line-list part
    List<PhysicsJoint> m_jointList;     // joints the body owns (it is their body A)
    JointReferenceList m_referencingJoints;
    Mat33 m_m33BodyInertia;             // identity; about the centre of mass, body space
    Mat33 m_m33InverseBodyInertia;      // identity
    Mat33 m_m33WorldInertia;            // identity; Rᵀ·I·R for the rotation of m_frame
    Mat33 m_m33InverseWorldInertia;     // identity; every impulse uses it
    MFrame m_frame;                     // identity
    MFrame m_nextFrame;                 // identity; predicted for, or given for, the end of the step
    MFrame m_previousFrame;             // identity; before the last ApplyNextFrame
    MFrame m_graphicsFrame;             // identity; copied by UpdateGraphics
    unsigned char m_bVisible;           // 1; the host's, never read by the library
    Vec3 m_v3CenterOffset;              // centre of mass, body space
    Vec3 m_v3LinearVelocity;            // of the centre of mass, world
    Vec3 m_v3AngularVelocity;           // world, rad/s
    Vec3 m_v3NextCenterOfMass;          // world centre of mass at m_nextFrame
    Vec3 m_v3CenterOfMass;              // world centre of mass at m_frame
    Vec3 m_v3PreviousLinearVelocity;
    Vec3 m_v3PreviousAngularVelocity;
    Vec3 m_v3Force;
    Vec3 m_v3Torque;
    Vec3 m_v3AccumulatedMovement;       // smoothed linear velocity, read by rest detection
    Vec3 m_v3AccumulatedRotation;       // smoothed angular movement, kept by rest detection
    AABB m_worldAABB;
    void* m_pSpaceDivisionNodeMemory;   // the compressed octree's node block

private:
    // The joint side of SetFrame (every joint's current angles zeroed) and of Finalise (joints and referencing
    // nodes given back), kept beside the joint operations.
    void ResetJointAngles();
    void FinaliseJoints();
    void RemoveAllJointsBy(void (DynamicObject::*remove)(PhysicsJoint*));
};

static_assert(sizeof(DynamicObject::LineIntersection) == (sizeof(void*) == 8 ? 64 : 48), "LineIntersection layout");
static_assert(sizeof(DynamicObject) == (sizeof(void*) == 8 ? 944 : 864), "DynamicObject layout");
} // namespace KQ
