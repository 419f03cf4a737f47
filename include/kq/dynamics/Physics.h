// Physics.h
//
// The simulation world, one per process in s_pPhysics. It holds the bodies and static objects added to it, builds
// its solver, spatial index, moving-list pool and collision group manager when its set-up is asked for (setters
// only mark it changed), keeps the moving list, answers line and box queries, and holds the surface attributes
// and the host's callbacks. Every body in a world reaches it through the first field of the KQ::Globals it holds,
// and gravity through the world's first field.
//
// A busy world (inside Update, SetupSimulation, Finalise, or any operation below that calls the host back before it
// is done) holds the host's requests back: adds and removals asked for meanwhile are carried out, in order, when
// the outermost busy call ends; SetupSimulation, Initialise, Finalise, DestroyInstance and Update do nothing.
#pragma once
#include "kq/maths/AABB.h"
#include "kq/maths/Array.h"
#include "kq/maths/Pool.h"
#include "kq/collision/Collision.h"
#include "kq/dynamics/SurfaceAttribute.h"

namespace KQ
{
struct Globals;
class CollisionGroup;
class CollisionGroupMgr;
class CollisionObjectCachedPolyData;
class DynamicObject;
class DynamicObjectPair;
class PhysicsJoint;
class PhysicsSolver;
class SpaceDivision;
class SpaceDivisionObject;
class StaticObject;

// Which bodies a line query tests; other bits are ignored. A collision-disabled body is never tested.
enum PhysicsTestFlag : unsigned int
{
    PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS = 0x1,    // bodies on a compound
    PHYSICS_TEST_FLAG_STATIC_OBJECTS = 0x2,     // bodies on a polygon mesh: static proxies
    PHYSICS_TEST_FLAG_GHOST_OBJECTS = 0x8       // ghosts as well; without it ghosts are never tested
};

class KQ_API Physics
{
public:
    // Bits of m_nFlags.
    enum Flag : unsigned int
    {
        PHYSICS_FLAG_GRID_Y = 0x20,                 // the index is a grid using y (x-y, y-z)
        PHYSICS_FLAG_GRID_Z = 0x40,                 // the index is a grid using z (x-z, y-z)
        PHYSICS_FLAG_FINDING_COLLISIONS = 0x20000,  // the first collision pass is finding pairs
        PHYSICS_FLAG_INITIALISED = 0x40000,
        PHYSICS_FLAG_SETUP_CHANGED = 0x80000,       // SetupSimulation has work to do
        PHYSICS_FLAG_SET_UP = 0x100000,             // SetupSimulation has run at least once
        PHYSICS_FLAG_POST_PROCESSING = 0x200000,    // the step's end processing is under way
        PHYSICS_FLAG_MOVEMENT_PROPAGATION = 0x400000
    };

    enum SpacialDivisionType : int
    {
        SPACIAL_DIVISION_TYPE_OCTREE = 0,
        SPACIAL_DIVISION_TYPE_COCTREE = 1,
        SPACIAL_DIVISION_TYPE_GRID_XY = 2,
        SPACIAL_DIVISION_TYPE_GRID_XZ = 3,
        SPACIAL_DIVISION_TYPE_GRID_YZ = 4
    };

    // The host's callbacks. Each runs inside the world operation that calls it, with the world busy: an add or a
    // removal asked for from a callback waits until the outermost busy call ends (a removal then an add of one body,
    // or the reverse, cancel out), and a box query or wake-up asked for from a box query's callback does nothing.
    // Setting a body's frame from a callback that runs while the index is walked refiles it when the walk ends.
    typedef bool (*DynamicVsDynamicCollisionTestCallBack)(DynamicObject& first, DynamicObject& second);
    typedef bool (*PreProcessCollisionCallBack)(Collision& collision);
    typedef void (*PostProcessCollisionCallBack)(Collision& collision);
    typedef void (*OnBrokenJointCallBack)(PhysicsJoint* pJoint, float impulse);
    typedef void (*OnMovingCallBack)(DynamicObject* pBody, void* pUserData);
    typedef void (*OnRestingCallBack)(DynamicObject* pBody, void* pUserData);
    // ForAllIntersectingObjects' callback; its result is not used.
    typedef bool (*IntersectingObjectCallBack)(DynamicObject& body, void* pUserData);

    // A node of the body list, a block of its own. The world's deferred work is threaded through its own link and
    // marks here, never through the body's m_pNextInList, which the step's and the queries' lists share.
    struct DynamicObjectNode
    {
        DynamicObject* m_pObject;
        DynamicObjectNode* m_pNext;             // body list
        DynamicObjectNode* m_pNextDeferred;     // m_pDeferredRemovalList
        unsigned char m_nDeferred;              // a Deferred value while on m_pDeferredRemovalList
        unsigned char m_bRemoving;              // its removal is under way: a second one is refused
        unsigned char m_bRestingCallbackDue;    // put at rest by a pool rebuild; called back when set-up ends
        unsigned char m_bRefileDue;             // its frame was set while the index was walked
    };

    enum Deferred : unsigned char
    {
        DEFERRED_NONE = 0,                      // not waiting
        DEFERRED_ADD = 1,                       // waiting, not yet in the body list
        DEFERRED_ADD_MOVING = 2,
        DEFERRED_REMOVAL = 3,                   // waiting, in the body list
        DEFERRED_CANCELLED = 4                  // waiting, but met by its opposite: only its reference is left
    };

    struct DynamicObjectList
    {
        DynamicObjectNode* m_pHead;
        DynamicObjectNode* m_pTail;
    };

    struct StaticObjectNode
    {
        StaticObject* m_pObject;
        StaticObjectNode* m_pNext;
    };

    struct StaticObjectList
    {
        StaticObjectNode* m_pHead;
        StaticObjectNode* m_pTail;
    };

    typedef Pool<DynamicObject*, false> MovingListPool;
    typedef MovingListPool::Item MovingListNode;

    struct MovingList
    {
        MovingListNode* m_pHead;
        MovingListNode* m_pTail;
    };

    // The settings SetupSimulation last built with, in the order of the world's own fields.
    struct SetupSnapshot
    {
        AABB m_worldDimensions;
        int m_nMaxNumMovingObjects;
        int m_nMaxNumCollisions;
        int m_nSlowSolverMaxNumObjects;
        int m_nSlowSolverMaxNumCollisions;
        int m_nMaxNumObjectPairs;
        int m_nSpacialDivisionType;
        float m_fSpacialDivisionMinSize;
        int m_nSpacialDivisionMaxMemory;
    };

    // What a line query hands to OnPotentialLineObjectCollision.
    struct LineQuery
    {
        float m_fLength;
        unsigned int m_nFlags;                  // PhysicsTestFlag bits
        Vec3 m_v3Start;
        Vec3 m_v3Direction;                     // unit
        Collision* m_pCollision;                // the nearest hit so far
    };

    typedef float (*GetTargetSeparatingSpeedFunction)(float dt, Collision& collision);
    typedef void (*DoCollisionFunction)(float s, Collision& collision);
    typedef void (*DoCollisionPropagatedFunction)(float s, float normalScale, float frictionScale,
                                                  Collision& collision);
    typedef bool (*DoFrictionFunction)(float normalImpulse, Collision& collision);
    typedef void (*DoFrictionPropagatedFunction)(float s, float scale, Collision& collision);

    // ---- Creation and life ------------------------------------------------------------------------------------

    // Each does nothing while s_pPhysics is set. A world that cannot have its block, globals, polygon cache or world
    // object is given back whole and s_pPhysics stays null. The first form builds nothing yet; the second builds
    // everything at once.
    static void CreateInstance();
    static void CreateInstance(const AABB& worldBox, const Vec3& gravity, unsigned int flags, float minSize,
                               int maxMemory);
    // Finalises and frees the world and clears s_pPhysics; nothing while the world is busy.
    static void DestroyInstance();
    // True while the world is at work (a step, a set-up, an add or a removal, its own finalising), which is when its
    // callbacks run.
    bool IsBusy() const { return m_nBusyDepth > 0; }
    // A joint removed while the world is busy: broken now (it makes no rows), given back by its owner when the busy
    // call ends.
    void RemoveJointWhenIdle(PhysicsJoint& joint);

    static Physics* s_pPhysics;         // null at load

    Physics();                          // every field zero or empty, the default attribute at its defaults
    ~Physics();                         // Finalise

    // The defaults; a world already initialised is finalised first. A refused globals record, polygon cache or world
    // object leaves the world finalised (flag word 0).
    void Initialise();
    // Initialise(), the box, gravity, the index chosen by flags & 0x1e0 (0x20 x-y grid, 0x40 x-z grid, 0x60 y-z
    // grid, 0x80 octree, anything else the compressed octree), min size, max memory, then SetupSimulation().
    void Initialise(const AABB& worldBox, const Vec3& gravity, unsigned int flags, float minSize, int maxMemory);
    // Empties the world: every body and static object removed (resting callbacks called) and released, everything
    // built given back, flag word 0. The world can be initialised again.
    void Finalise();

    // ---- Settings -----------------------------------------------------------------------------------------------

    // Every setter but SetGravity stores its value unchecked and only marks the set-up changed; SetupSimulation
    // acts on it. SetGravity also keeps the magnitude and sets g_fRestSpeed to 1e-5 times it; a gravity that is not
    // finite, or not measurable (its squared length past the largest float), changes nothing.
    void SetWorldDimensions(const AABB& box);
    const AABB& GetWorldDimensions() const;
    void SetGravity(const Vec3& gravity);
    void SetMaxNumCollisions(int max);
    int GetMaxNumCollisions() const;
    void SetMaxNumMovingObjects(int max);
    int GetMaxNumMovingObjects() const;
    void SetSlowSolverMaxNumCollisions(int max);
    int GetSlowSolverMaxNumCollisions() const;
    void SetSlowSolverMaxNumObjects(int max);
    int GetSlowSolverMaxNumObjects() const;
    void SetMaxNumObjectPairs(int max);
    int GetMaxNumObjectPairs() const;
    void SetSpacialDivisionType(SpacialDivisionType type);
    SpacialDivisionType GetSpacialDivisionType() const;
    void SetSpacialDivisionMinSize(float size);
    float GetSpacialDivisionMinSize() const;
    void SetSpacialDivisionMaxMemory(int bytes);
    int GetSpacialDivisionMaxMemory() const;

    void SetupPropertiesChanged();
    // After a change: rebuilds, against the settings of the last set-up, the solver, the index (refiling every
    // body), the moving-list pool and the group manager, in that order, each only when its own settings changed,
    // keeping every body's moving or resting state. A part that cannot be built is left out and the world works
    // without it: no index files nothing and finds nothing; no solver solves every group iteratively; no group
    // manager leaves the step only counting frames. A pool too small for the bodies that were moving keeps the
    // first of them in body-list order and puts the rest at rest; the resting callbacks of a rebuild are called
    // when the set-up has ended.
    void SetupSimulation();
    // True when the solver, the globals and the moving-list pool exist and match the current limits (not the pair
    // limit, the index settings or the box). Nothing in the library calls it.
    bool CheckThatParametersAreUpdated() const;

    // ---- Objects --------------------------------------------------------------------------------------------------

    // The world takes one reference and files the body; with moving it enters the moving list (forced) last, after
    // which nothing of the add remains to be done. Nothing for a null body, the world object, a body without a
    // shape, one in the world already, a world not initialised, or a list node the memory manager refuses.
    void AddDynamicObject(DynamicObject* pBody, bool moving);
    // Puts the body at rest (resting callback), takes it out of the index and the list, gives back its pairs and
    // the world's reference. Nothing for a body not in the world or whose removal is under way.
    void RemoveDynamicObject(DynamicObject* pBody);
    // The object and its proxy body (resting, outside the moving list). Nothing for a static object without a proxy
    // or one in the world already, and nothing either when a list node is refused. While the world is busy the
    // object joins or leaves at once and its proxy when the busy call ends.
    void AddStaticObject(StaticObject* pObject);
    void RemoveStaticObject(StaticObject* pObject);

    // ---- Moving list and rest -------------------------------------------------------------------------------------

    // Enters a resting body of this world into the moving list. With the pool empty, force 0 gives up; a non-zero
    // force puts a victim at rest to make room: the moving rest candidate with the largest impulse sum, else the
    // moving body with contacts whose |v|² + |w|² is smallest (first of equals), else none and nothing changes. The
    // moving callback comes last. Nothing for a body not in this world, one holding a node or one movement-disabled.
    void AddDynamicObjectToMovingList(DynamicObject* pBody, int force);
    // Takes a moving body of this world out of the list: contacts cleared, velocities zero, next frame the frame,
    // rest flags set, world box; the resting callback comes last.
    void SetDynamicObjectAtRest(DynamicObject* pBody);
    // The body's SetToMoving(force).
    void SetDynamicObjectIsMoving(DynamicObject* pBody, int force);
    // The rest test of a group's members at the end of a step: support counts from sticky contacts, still and deep
    // still tests scaled by gravity, step, size and rest multiplier, the rest timer; a group whose members all rest
    // and whose contacts all join rest candidates is asked to rest as a whole.
    void CheckRestConditions(float dt, CollisionGroup& group);
    // Forced entry of every resting body the index reports for the box; nothing during a collision pass or inside
    // another box query.
    void WakeUpAllIntersectingObjects(const AABB& box);

    // ---- Queries --------------------------------------------------------------------------------------------------

    // The nearest hit along the segment among the bodies the flags admit: the record is cleared and preset as a
    // miss (fTime 1, depth the length, position the end, normal against the direction), and a hit leaves the body
    // in pObjectA with world position and normal and COLLISION_FLAG_OCCURRED. Non-finite input gives the preset.
    void TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length, Collision& result,
                              unsigned int flags);
    // From start to end: direction d·(1/|d|), or (0, 1, 0) when |d| is not above the smallest normal float.
    void TestLineForCollision(const Vec3& start, const Vec3& end, Collision& result, unsigned int flags);
    Collision TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length, unsigned int flags);
    Collision TestLineForCollision(const Vec3& start, const Vec3& end, unsigned int flags);
    // The callback for every body the index reports for the box (candidates, no exact test), in reverse order of
    // report, each held by a reference until it has been passed on. Nothing during a collision pass, inside another
    // box query, or for a null callback.
    void ForAllIntersectingObjects(const AABB& box, IntersectingObjectCallBack callback, void* pUserData);
    // Refiles the body in the index when it is in this world; while the index is walked, when the walk ends.
    void UpdateCollisionGridLocation(DynamicObject* pBody);

    // Index callbacks. The first pushes the candidate's body on the list whose head listHead points at, through its
    // m_pNextInList, taking one reference; the second runs a LineQuery's test on the candidate's body.
    static void AddIntersectingObjectToList(SpaceDivisionObject& candidate, void* pListHead);
    static void OnPotentialLineObjectCollision(SpaceDivisionObject& candidate, void* pQuery);

    // ---- Collision finding, contact intake and joint rows ---------------------------------------------------------
    // The step runs FindCollisions once per collision pass; the joint order of its final pass calls
    // PostConstrainJoint, and its rigid-friction rows take PreCalculateSeparatingSpeed like every stored contact.

    // What the index is handed with a body's box query ({world, null, the querying body, null}), and the narrow
    // phase and the joint rows with each pair ({world, pair, first body, second body}).
    struct CollisionCallBackData
    {
        Physics* m_pPhysics;
        DynamicObjectPair* m_pPair;
        DynamicObject* m_pObjectA;
        DynamicObject* m_pObjectB;
    };

    // One collision pass of a step of dt: pass 0 queries the index for every moving body and every body its
    // impacts wake, tests the new pairs and makes each joint's rows; pass 1 tests the grouped pairs again. Either
    // ends with the requested rests carried out and the groups built and ordered. The pass and dt are in the
    // globals, and the world is busy, for its length. Nothing without a globals record or a group manager; without
    // an index no body is refiled and no query finds anything.
    void FindCollisions(float dt, int pass);
    // The index's callback for one candidate of a box query; data is a CollisionCallBackData.
    static void OnPotentialObjectObjectCollision(SpaceDivisionObject& candidate, void* pData);
    // The narrow phase over the step for the pair's two bodies, the one with the larger object number first.
    void OnPairObjectObjectCollision(DynamicObjectPair& pair);
    // A KQ::NewCollisionCallBack: completes a contact (or a joint row, or a chain of them) handed over in the
    // second body's space and records, reports or stores it; data is a CollisionCallBackData. False asks the
    // narrow phase to stop: a contact between two immovable bodies, a probe line's hit involving a ghost.
    static bool NewCollision(Collision& collision, void* pData);
    // While the contact pool is within 64 records of full (and movement propagation is on), moving bodies with
    // contacts are marked to rest at the end of the pass and the contacts of their resting pairs freed.
    void RelieveCollisionPoolPressure();
    // The separating speed a stored contact asks for: fCorrectionSpeed and, in fRestitution, the target speed that
    // replaces the coefficient the intake left there.
    void PreCalculateSeparatingSpeed(float dt, Collision& collision);

    // The rows of each of the body's joints (own, then referencing) not yet made in this step.
    void DoJointCollisions(DynamicObject& body);
    // Makes the joint's rows and hands them to NewCollision; none for a broken joint, for a body of it out of the
    // world, or when the pair of its bodies cannot be had.
    void DoJointCollision(PhysicsJoint& joint);
    // Moves one body's frame by t times the anchors' separation beyond 0.15 of the smaller radius: body A when
    // forward differs from PHYSICS_JOINT_FLAG_ANCHOR_A, else body B. Nothing for a broken joint or a joint without
    // anchors (slider, rotation and vector constraints).
    void PostConstrainJoint(PhysicsJoint& joint, bool forward, float t);
    // Impulses from the world's matrix solver that carry b towards frameB's place relative to a at frameA's over
    // dt. Nothing for dt not above 0, a null body, coincident centres of mass, no solver, or a solve that fails.
    void ApplyImpulseToMoveObjectsIntoConfiguration(DynamicObject* pA, DynamicObject* pB, const MFrame& frameA,
                                                    const MFrame& frameB, float dt);

    // Stamps one value per box query into the querying body and the partners it skips; it never takes the value 0,
    // which every body holds before its first query.
    static unsigned int s_nCollisionTestStamp;

    // ---- Surface attributes ---------------------------------------------------------------------------------------
    // Pointers into the table are valid until the next add: a growth moves every entry.

    // A copy of the attribute (a default one for null) at the end of the table; its index, or -1 when the table
    // cannot grow.
    int AddSurfaceAttribute(SurfaceAttribute* pAttribute);
    int AddSurfaceAttribute();
    // Later entries move down one place; indexes stored elsewhere are not adjusted. Out of range: nothing.
    void RemoveSurfaceAttribute(int index);
    // The entry, or the default attribute for an index outside the table: a write through it changes the default.
    SurfaceAttribute* GetSurfaceAttribute(int index);
    int GetNumSurfaceAttributes() const;
    void SetDefaultSurfaceAttribute(SurfaceAttribute* pAttribute);     // null: the defaults
    SurfaceAttribute* GetDefaultSurfaceAttribute();

    void Render();                      // does nothing
    void RenderBoundingBoxes();         // does nothing

    // ---- Fields -----------------------------------------------------------------------------------------------------

    Vec3 m_v3Gravity;                   // world units per second squared; first, where the bodies read it
    float m_fGravityMagnitude;          // |m_v3Gravity|
    float m_fGroupMassScale;            // mass scale of the group last loaded into the matrix solver
    unsigned int m_nFlags;              // Flag bits
    unsigned int m_nFrameCounter;       // steps taken, wrapping to 0
    Globals* m_pGlobals;                // owned
    PhysicsSolver* m_pSolver;           // owned; null until the set-up builds it
    SpaceDivision* m_pSpaceDivision;    // owned; null until the set-up builds it
    CollisionGroupMgr* m_pCollisionGroupMgr;    // owned; null until the set-up builds it
    DynamicObject* m_pWorldObject;      // one reference; the fixed partner of joints to the world, in no list
    DynamicObject* m_pWakeList;         // bodies woken during collision finding, through m_pNextInList
    // Adds and removals waiting for the outermost busy call to end, the latest first, through the nodes'
    // m_pNextDeferred; each holds one reference on its body until it has been carried out.
    DynamicObjectNode* m_pDeferredRemovalList;
    DynamicObjectList m_dynamicObjectList;      // every body in the world in order of addition, proxies included
    StaticObjectList m_staticObjectList;        // every static object in order of addition
    MovingListPool m_movingListPool;    // one block of m_nMaxNumMovingObjects nodes
    MovingList m_movingList;            // the moving bodies, in order of entry
    CollisionObjectCachedPolyData* m_pCachedPolyData;   // one reference; lent to the narrow phase
    SurfaceAttribute m_defaultSurfaceAttribute;
    Array<SurfaceAttribute> m_surfaceAttributeArray;

    // Host callbacks; null is never called. The flat setters store them.
    DynamicVsDynamicCollisionTestCallBack m_pDynamicVsDynamicCollisionTestCallBack;    // false: no pair test
    PreProcessCollisionCallBack m_pPreProcessCollisionCallBack;     // false: the contact is dropped
    PostProcessCollisionCallBack m_pPostProcessCollisionCallBack;   // each stored contact at the end of a step
    OnBrokenJointCallBack m_pOnBrokenJointCallBack;
    OnMovingCallBack m_pOnMovingCallBack;       // a body entered the moving list
    void* m_pOnMovingUserData;
    OnRestingCallBack m_pOnRestingCallBack;     // a body left the moving list
    void* m_pOnRestingUserData;

    AABB m_worldDimensions;             // a body whose box centre leaves it is put at rest; the octree and grid span it
    int m_nMaxNumMovingObjects;         // moving-list pool
    int m_nMaxNumCollisions;            // contact, group and group-member pools
    int m_nSlowSolverMaxNumObjects;     // largest body count of a group the matrix solver takes
    int m_nSlowSolverMaxNumCollisions;  // largest contact count of a group the matrix solver takes
    int m_nMaxNumObjectPairs;           // pair pool
    SpacialDivisionType m_nSpacialDivisionType;
    float m_fSpacialDivisionMinSize;    // smallest cell of the octree and grid
    int m_nSpacialDivisionMaxMemory;    // bytes for the octree and grid
    SetupSnapshot m_setupSnapshot;      // taken at the end of every SetupSimulation

    // The sequential-impulse kernels the world calls, preset to KQ::Optimized's; no operation changes them.
    DoCollisionFunction m_pfnDoCollision;
    DoCollisionPropagatedFunction m_pfnDoCollisionPropagated;
    DoFrictionFunction m_pfnDoFriction;
    DoFrictionPropagatedFunction m_pfnDoFrictionPropagated;
    GetTargetSeparatingSpeedFunction m_pfnGetTargetSeparatingSpeed;

private:
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // ---- The world at work (the step's seam) ------------------------------------------------------------------
    // The step marks the world busy for its whole length, runs RunSetupSimulation as its opening set-up, and walks
    // the index only through WalkIndex/WalkIndexWithLineSegment. The step's per-group scratch, sized from the group
    // manager's pools, is built in BuildGroupManager and given back in DropGroupManager with the manager.

    void EnterBusy() { ++m_nBusyDepth; }
    // At the outermost end: the set-up's resting callbacks, then the deferred adds and removals (requests made
    // meanwhile join the list), the world busy until the list is empty.
    void LeaveBusy();
    void RunSetupSimulation();
    void WalkIndex(const AABB& box, void (*callback)(SpaceDivisionObject&, void*), void* pUserData);
    void WalkIndexWithLineSegment(const Vec3& start, const Vec3& end, void (*callback)(SpaceDivisionObject&, void*),
                                  void* pUserData);
    void EndIndexWalk();
    // Every body the index reports for the box, each held by a reference while visited; nothing during a collision
    // pass, inside another box query, without an index or for a box that is not finite.
    void VisitBodiesInBox(const AABB& box, void (*visit)(Physics& world, DynamicObject& body, void* pData),
                          void* pData);

    // Set-up phases (PhysicsSetup.cpp).
    void DropChangedParts();
    void BuildSolver();
    void BuildSpaceDivision();
    void DropSpaceDivision();
    void BuildMovingListPool();
    void DropMovingListPool();
    void BuildGroupManager();
    void DropGroupManager();
    void CallRestingCallbacksDue();

    // Objects (PhysicsObjects.cpp).
    bool CanTake(const DynamicObject* pBody) const;
    bool AddOrDefer(DynamicObject* pBody, bool moving);
    bool AddNow(DynamicObject* pBody, bool moving, DynamicObjectNode* pNode);
    void RemoveOrDefer(DynamicObject* pBody);
    void RemoveNow(DynamicObjectNode* pNode);
    void CarryOutDeferredWork();
    void RemoveDueJoints();
    DynamicObjectNode* FindNode(const DynamicObject* pBody) const;
    DynamicObjectNode* FindDeferred(const DynamicObject* pBody) const;
    void FileBody(DynamicObject& body);
    void UnfileBody(DynamicObject& body);
    void ReleaseStaticObjects();        // PhysicsStaticObjects.cpp

    // Moving list (PhysicsMovingList.cpp).
    bool IsInThisWorld(const DynamicObject& body) const;
    DynamicObject* ChooseVictim() const;
    void TakeMovingListNode(DynamicObject& body);
    void ReturnMovingListNode(DynamicObject& body);
    void CallRestingCallback(DynamicObject& body);

    // Collision finding, the phases of FindCollisions (PhysicsFindCollisions*.cpp).
    DynamicObject* QueueMovingBodies();
    void SortMovingListBySize();
    DynamicObject* RetestGroupedPairs();
    DynamicObject* AdmitBodies(DynamicObject* pTestList, float dt);
    bool AdmitWokenBody(DynamicObject& body, float dt);
    void QueryIndexForPairs(DynamicObject* pAdmitted);
    void TestPendingPairs();
    void DropPendingPairs();
    void DoJointCollisionsOfAdmitted(DynamicObject* pAdmitted);
    void RestRequestedBodies();
    // A moving body put at rest within the step: stopped, its node back in the pool, movement 0, the resting
    // callback; its line records and previous velocities are left to the caller.
    void PutAtRestInStep(DynamicObject& body);

    // The world's own state beyond the fields above.
    int m_nBusyDepth;                   // busy calls under way
    int m_nJointRemovalsDue;            // joints marked PHYSICS_JOINT_FLAG_REMOVAL_DUE since the last deferred work
    int m_nIndexWalkDepth;              // index queries under way
    int m_nSpaceDivisionTypeBuilt;      // type of m_pSpaceDivision; -1 with none
    unsigned char m_bBoxQueryUnderWay;  // a box query's list is threaded through m_pNextInList
    unsigned char m_bRefilesDue;        // some node has m_bRefileDue
    unsigned char m_bRestingCallbacksDue;   // some node has m_bRestingCallbackDue

    // ---- Group resolution and the step --------------------------------------------------------------------------
    // The step (PhysicsUpdate*.cpp) moves the moving bodies, runs two collision passes, resolves every collision
    // group of each pass on the matrix path or the iterative one (PhysicsGroupResolution*.cpp), carries the
    // velocities into the frames and ends with the host's contact callbacks, the broken joints and the deferred work.

public:
    // One contact point of the iterative path's height order; sorted ascending by key.
    struct HeapSortItem
    {
        float m_fKey;                   // -(p·j) for a jittered gravity j: the lowest points first
        Collision* m_pCollision;
    };

    // How the groups of every step since the world was built were resolved. The step only counts; nothing reads it.
    struct SolverPathCounts
    {
        unsigned int m_nMatrix;         // the matrix solution held
        unsigned int m_nFast;           // sent to the iterative path before any solve: flagged fast or too large (a
                                        // group that fell back in the first pass is flagged for the second)
        unsigned int m_nFallback;       // the solve failed or gained energy: solved again iteratively
    };

    // One step of dt seconds. The frame counter always counts (OnFrameCounterWrap when it wraps to 0); a dt that is
    // not a positive number of at most 1e6 seconds, a world without its globals or without a group manager does
    // nothing more. A step asked for from inside a busy world does nothing at all.
    void Update(float dt);
    // Every moving body, in list order: put at rest when asked to or outside the world box, else advanced.
    void PreUpdateObjects(float dt);
    // The members' velocities into their next frames; with final, the next frames made current, the iterative
    // path's excess-impulse damping and the post-constraint of the group's joints.
    void PostUpdateGroupedObjects(float dt, bool final, CollisionGroup& group);
    // The same for moving bodies in no group; with final, their rest test.
    void PostUpdateUnGroupedObjects(float dt, bool final);
    // The host's post-process callback for every stored contact, the breaking of breakable joints and the
    // deferred adds and removals.
    void PostProcessCollisions();
    void OnFrameCounterWrap();          // does nothing

    // The matrix path: the group loaded into the solver with rescaled masses, one constraint per stored contact
    // and one row per point, the target speeds set, the impulses applied unless they more than double the
    // energy (false: every member's velocities put back), friction after the first pass.
    void BuildMatrix(CollisionGroup& group);
    void CalculateSeparatingSpeeds(float dt, CollisionGroup& group, int pass);     // pass is not used
    bool SolveMatrix();                 // false without a solver
    void ReuseMatrix();                 // the solver's ReuseSolution; nothing in the library calls it
    bool ApplySeparatingImpulses(CollisionGroup& group);
    // After the first pass's solve: friction from each contact's solved impulse, and rigid-friction rows for the
    // second pass's matrix where static friction held.
    void FudgeFriction(CollisionGroup& group);

    // The layer lists: the bodies touching fixed ones, then those touching the first layer, and so on, with the
    // contacts that reach each layer; each layer closes with a null in both lists. Writes stop at the rooms.
    void CreatePropagationLists(CollisionGroup& group, DynamicObject** bodies, int& bodyCount, int bodyRoom,
                                Collision** contacts, int& contactCount, int contactRoom);
    void PropagateCollisionsUsingPropagationList(DynamicObject** bodies, int bodyCount, Collision** contacts,
                                                 int contactCount);
    void PropagateLayeredImpulses(CollisionGroup& group, DynamicObject** bodies, int bodyCount, Collision** contacts,
                                  int contactCount);
    void PropagateLayeredImpulsesAfterSolve(CollisionGroup& group, DynamicObject** bodies, int bodyCount,
                                            Collision** contacts, int contactCount);
    // The group's contact points, at most n, keyed by height along a jittered gravity (three random draws); items
    // beyond the points found hold no contact and are passed over by the sweeps.
    void InitialiseSortedList(CollisionGroup& group, HeapSortItem* items, int n);
    void ApplySortedCollisionImpulses(HeapSortItem* items, int n, int iterations, const Vec3& gravity);
    void ApplySortedPropagatedImpulses(HeapSortItem* items, int n, int iterations, const Vec3& gravity);
    void ApplySortedListPlaceholder(HeapSortItem* items, int n, int iterations, const Vec3& gravity);   // empty
    // Not movement-disabled, and a moving-list node is free. Nothing in the library calls it.
    bool CanAddToMovingList(DynamicObject* pBody);

    SolverPathCounts m_solverPathCounts = {};

private:
    // The step's phases.
    void RunCollisionPass(float dt, int pass);
    void ResolveGroup(float dt, CollisionGroup& group, int pass);
    bool ResolveGroupWithMatrix(float dt, CollisionGroup& group, int pass);
    void ResolveGroupIteratively(float dt, CollisionGroup& group, int pass);
    void BuildLayerLists(CollisionGroup& group, int& bodyCount, int& contactCount);
    void AdvanceMovingBody(DynamicObject& body, float dt, float movementFall);
    void TestUnGroupedRest(DynamicObject& body, float dt);
    void DampExcessImpulse(DynamicObject& body, float dt);
    int OrderGroupJoints(CollisionGroup& group);
    void PostConstrainGroupJoints(int count);
    void PostProcessGroupContacts();
    void BreakJointOfRow(Collision& row);

    // The step's per-group scratch, one block built with the group manager and sized from its pools, so that no
    // group can outgrow it: the joint order, the pair copies of the layer build, the two layer lists and the sort
    // items. Each room is 0 while the block is missing.
    bool BuildStepScratch();
    void DropStepScratch();

    void* m_pStepScratch = nullptr;
    PhysicsJoint** m_ppJointOrder = nullptr;
    int m_nJointOrderRoom = 0;
    DynamicObjectPair** m_ppLayerPairs = nullptr;
    int m_nLayerPairRoom = 0;
    DynamicObject** m_ppLayerBodies = nullptr;
    int m_nLayerBodyRoom = 0;
    Collision** m_ppLayerContacts = nullptr;
    int m_nLayerContactRoom = 0;
    HeapSortItem* m_pSortItems = nullptr;
    int m_nSortItemRoom = 0;
    float m_fGroupMassSpread = 0.0f;    // h of the group last loaded: half the log of its mass ratio
};

static_assert(sizeof(Physics::HeapSortItem) == 2 * sizeof(void*), "HeapSortItem layout");

// The target speed of one solver row: the relative normal speed at the point less the correction the contact asks
// for, plus its restitution term. The scaled correction applies in full between two moving bodies or against a
// movement-disabled one, at a tenth on a joint row, and otherwise only when the moving body lies above the resting
// one along +y. dt is not used.
KQ_API float GetTargetSeparatingSpeed(float dt, Collision& collision);

// Each calls the matching Physics::CreateInstance.
KQ_API void CreatePhysicsInstance();
KQ_API void CreatePhysicsInstance(const AABB& worldBox, const Vec3& gravity, unsigned int flags, float minSize,
                                  int maxMemory);
} // namespace KQ
