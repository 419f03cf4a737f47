// Physics.cpp
//
// The world's life and settings: creation of the one instance, Initialise with the defaults, Finalise, and the
// setters, which only mark the set-up changed (SetupSimulation in PhysicsSetup.cpp acts on them).
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/dynamics/PhysicsSolver.h"
#include "maths/Construct.h"
#include "collision/ShapeMaths.h"
#include <math.h>

namespace KQ
{
// Brings the single world into being, gives it its defaults, takes it apart again and stores its
// settings. Creation publishes s_pPhysics, runs Initialise, and keeps the world only if
// PHYSICS_FLAG_INITIALISED is still set afterwards, because a failed Initialise calls Finalise,
// which clears the flags. Most setters just store a value and raise PHYSICS_FLAG_SETUP_CHANGED, so
// a batch of them costs one later SetupSimulation; gravity instead takes effect at once.
// Initialise, Finalise and DestroyInstance do nothing while the world is busy.
Physics* Physics::s_pPhysics = nullptr;

namespace
{
constexpr float k_fRestSpeedPerGravity = 1.0e-5f;
constexpr int k_nSurfaceAttributeRoom = 8;
constexpr int k_nDoubling = -1;                 // the array's growth step that doubles its capacity
constexpr unsigned int k_nInitialFlags = Physics::PHYSICS_FLAG_INITIALISED | Physics::PHYSICS_FLAG_SETUP_CHANGED |
                                         Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION;

// The index type the creation flags choose: bits 0x1e0 only; the compressed octree for any value not listed.
Physics::SpacialDivisionType TypeFromFlags(unsigned int flags)
{
    // The masked bits are compared as one number, not tested one by one: 0x43 masks to 0x40 and
    // gives GRID_XZ, 0x60 is GRID_YZ rather than XY plus XZ, and 0x120 matches no case. Flags of 0
    // give the compressed octree, whereas Initialise without arguments chooses the plain one.
    switch (flags & 0x1e0u)
    {
    case 0x20u:
        return Physics::SPACIAL_DIVISION_TYPE_GRID_XY;
    case 0x40u:
        return Physics::SPACIAL_DIVISION_TYPE_GRID_XZ;
    case 0x60u:
        return Physics::SPACIAL_DIVISION_TYPE_GRID_YZ;
    case 0x80u:
        return Physics::SPACIAL_DIVISION_TYPE_OCTREE;
    default:
        return Physics::SPACIAL_DIVISION_TYPE_COCTREE;
    }
}

// A world whose Initialise could not have its globals, cache or world object was finalised again by it.
void KeepOnlyAnInitialisedWorld()
{
    Physics* pPhysics = Physics::s_pPhysics;
    if (pPhysics && !(pPhysics->m_nFlags & Physics::PHYSICS_FLAG_INITIALISED))
    {
        // The destructor runs Finalise a second time here, which finds the pointers already null.
        // Clearing s_pPhysics afterwards lets a later CreateInstance try again.
        DestroyAndFree(pPhysics);
        Physics::s_pPhysics = nullptr;
    }
}
} // namespace

void Physics::CreateInstance()
{
    if (s_pPhysics)
        return;
    s_pPhysics = ConstructNew<Physics>();
    if (!s_pPhysics)
        return;
    s_pPhysics->Initialise();
    KeepOnlyAnInitialisedWorld();
}

void Physics::CreateInstance(const AABB& worldBox, const Vec3& gravity, unsigned int flags, float minSize,
                             int maxMemory)
{
    // An existing world wins: the arguments are dropped, and its settings stay as they are.
    if (s_pPhysics)
        return;
    s_pPhysics = ConstructNew<Physics>();
    if (!s_pPhysics)
        return;
    s_pPhysics->Initialise(worldBox, gravity, flags, minSize, maxMemory);
    KeepOnlyAnInitialisedWorld();
}

void Physics::DestroyInstance()
{
    // The busy test has to come before the delete: Finalise returns at once in a busy world, so
    // the destructor would free the world without giving back what it holds.
    if (!s_pPhysics || s_pPhysics->IsBusy())
        return;
    // s_pPhysics still names the world while it finalises, so that a callback's CreateInstance does nothing.
    DestroyAndFree(s_pPhysics);
    s_pPhysics = nullptr;
}

void CreatePhysicsInstance()
{
    Physics::CreateInstance();
}

void CreatePhysicsInstance(const AABB& worldBox, const Vec3& gravity, unsigned int flags, float minSize,
                           int maxMemory)
{
    Physics::CreateInstance(worldBox, gravity, flags, minSize, maxMemory);
}

// Acquires nothing. With m_nFlags at 0 the first Initialise skips its Finalise, and the limits
// stay 0 until Initialise writes the defaults.
Physics::Physics()
    : m_v3Gravity(), m_fGravityMagnitude(0.0f), m_fGroupMassScale(0.0f), m_nFlags(0), m_nFrameCounter(0),
      m_pGlobals(nullptr), m_pSolver(nullptr), m_pSpaceDivision(nullptr), m_pCollisionGroupMgr(nullptr),
      m_pWorldObject(nullptr), m_pWakeList(nullptr), m_pDeferredRemovalList(nullptr),
      m_dynamicObjectList{ nullptr, nullptr }, m_staticObjectList{ nullptr, nullptr }, m_movingListPool(),
      m_movingList{ nullptr, nullptr }, m_pCachedPolyData(nullptr), m_defaultSurfaceAttribute(),
      m_surfaceAttributeArray(), m_pDynamicVsDynamicCollisionTestCallBack(nullptr),
      m_pPreProcessCollisionCallBack(nullptr), m_pPostProcessCollisionCallBack(nullptr),
      m_pOnBrokenJointCallBack(nullptr), m_pOnMovingCallBack(nullptr), m_pOnMovingUserData(nullptr),
      m_pOnRestingCallBack(nullptr), m_pOnRestingUserData(nullptr), m_worldDimensions(), m_nMaxNumMovingObjects(0),
      m_nMaxNumCollisions(0), m_nSlowSolverMaxNumObjects(0), m_nSlowSolverMaxNumCollisions(0),
      m_nMaxNumObjectPairs(0), m_nSpacialDivisionType(SPACIAL_DIVISION_TYPE_OCTREE), m_fSpacialDivisionMinSize(0.0f),
      m_nSpacialDivisionMaxMemory(0), m_setupSnapshot(), m_pfnDoCollision(nullptr),
      m_pfnDoCollisionPropagated(nullptr), m_pfnDoFriction(nullptr), m_pfnDoFrictionPropagated(nullptr),
      m_pfnGetTargetSeparatingSpeed(nullptr), m_nBusyDepth(0), m_nJointRemovalsDue(0), m_nIndexWalkDepth(0),
      m_nSpaceDivisionTypeBuilt(-1), m_bBoxQueryUnderWay(0), m_bRefilesDue(0), m_bRestingCallbacksDue(0)
{
}

Physics::~Physics()
{
    Finalise();
}

void Physics::Initialise()
{
    if (IsBusy())
        return;
    // A second Initialise gives everything back first; otherwise the allocations below would
    // overwrite pointers still in use and leak what they name.
    if (m_nFlags & PHYSICS_FLAG_INITIALISED)
        Finalise();
    m_nFlags |= k_nInitialFlags;
    m_setupSnapshot = SetupSnapshot();
    m_worldDimensions = AABB(Vec3(), Vec3(1000.0f, 1000.0f, 1000.0f));
    m_nMaxNumMovingObjects = 1024;
    m_nMaxNumCollisions = 4096;
    m_nSlowSolverMaxNumObjects = 129;
    m_nSlowSolverMaxNumCollisions = 128;
    m_nMaxNumObjectPairs = 8192;
    m_nSpacialDivisionType = SPACIAL_DIVISION_TYPE_OCTREE;
    m_fSpacialDivisionMinSize = 1.0f;
    m_nSpacialDivisionMaxMemory = 262144;

    // A failed allocation does not end the call here. Each later step copes with a null, and the
    // single test at the end decides for all of them. The globals come before the world object,
    // which takes their address.
    m_pGlobals = ConstructNew<Globals>();       // the pools' sizes 0, no step, no pass
    if (m_pGlobals)
        m_pGlobals->m_pPhysics = this;
    m_pfnDoCollision = Optimized::DoCollision;
    m_pfnDoCollisionPropagated = Optimized::DoCollisionPropagated;
    m_pfnDoFriction = Optimized::DoFriction;
    m_pfnDoFrictionPropagated = Optimized::DoFrictionPropagated;
    m_pfnGetTargetSeparatingSpeed = Optimized::GetTargetSeparatingSpeed;
    m_pCachedPolyData = CollisionObjectCachedPolyData::CreateNew();
    if (m_pCachedPolyData)
        m_pCachedPolyData->Initialise();
    // Going through the setter also sets the magnitude and g_fRestSpeed.
    SetGravity(Vec3(0.0f, -9.81f, 0.0f));

    // Finalise leaves the callbacks and their user data in place, so they are cleared here; after
    // a repeated Initialise they must be registered again.
    m_pDynamicVsDynamicCollisionTestCallBack = nullptr;
    m_pPreProcessCollisionCallBack = nullptr;
    m_pPostProcessCollisionCallBack = nullptr;
    m_pOnBrokenJointCallBack = nullptr;
    m_pOnMovingCallBack = nullptr;
    m_pOnMovingUserData = nullptr;
    m_pOnRestingCallBack = nullptr;
    m_pOnRestingUserData = nullptr;
    m_fGroupMassScale = 1.0f;
    m_nFrameCounter = 0;

    m_defaultSurfaceAttribute.Clear();
    m_surfaceAttributeArray.Initialise(0, k_nSurfaceAttributeRoom, k_nDoubling);    // without room it grows later

    m_pWorldObject = DynamicObject::CreateNew();
    if (m_pWorldObject)
    {
        m_pWorldObject->InitialiseAsWorldObject();
        m_pWorldObject->m_bInWorld = 1;
        m_pWorldObject->m_pGlobals = m_pGlobals;
    }

    // A cache without its buffer could never lend a polygon: it counts as refused with the rest.
    const bool whole = m_pGlobals && m_pCachedPolyData && m_pCachedPolyData->acPolygonBuffer.GetData() &&
                       m_pWorldObject;
    if (!whole)
    {
        m_nFlags &= ~PHYSICS_FLAG_SETUP_CHANGED;    // nothing to build: Finalise only gives back
        // This leaves m_nFlags at 0, which is how the callers learn that Initialise failed.
        Finalise();
    }
}

void Physics::Initialise(const AABB& worldBox, const Vec3& gravity, unsigned int flags, float minSize, int maxMemory)
{
    if (IsBusy())
        return;
    // The defaults must come first, since they would overwrite anything the setters below had
    // stored. If the given gravity is refused by SetGravity, the default of -9.81 along y stays.
    Initialise();
    if (!(m_nFlags & PHYSICS_FLAG_INITIALISED))
        return;
    SetWorldDimensions(worldBox);
    SetGravity(gravity);
    SetSpacialDivisionType(TypeFromFlags(flags));
    SetSpacialDivisionMinSize(minSize);
    SetSpacialDivisionMaxMemory(maxMemory);
    SetupSimulation();
}

void Physics::Finalise()
{
    if (IsBusy())
        return;
    // From here to LeaveBusy, a callback that calls Initialise, Finalise or DestroyInstance gets
    // an immediate return instead of a teardown inside this one.
    EnterBusy();
    RunSetupSimulation();
    if (m_pWorldObject)
    {
        // The world object lets go of its pairs and of the globals while both still exist; the
        // globals are destroyed further down and would leave it a dangling pointer.
        m_pWorldObject->ReleaseAllPairs();
        m_pWorldObject->m_pGlobals = nullptr;
        m_pWorldObject->m_bInWorld = 0;
        m_pWorldObject->Release();
        m_pWorldObject = nullptr;
    }
    // Requests already waiting stay for LeaveBusy: a removal is met by the walk below, an add is refused there.
    m_pWakeList = nullptr;
    DestroyAndFree(m_pSolver);
    m_pSolver = nullptr;
    DropGroupManager();
    // The head is read afresh each time instead of a saved next pointer, so the loop stays valid
    // if one removal takes other bodies out too. It ends only because RemoveNow unlinks the head.
    // The moving-list pool goes afterwards, as a body may still hold one of its nodes.
    while (m_dynamicObjectList.m_pHead)
        RemoveNow(m_dynamicObjectList.m_pHead);
    DropMovingListPool();
    DropSpaceDivision();
    ReleaseStaticObjects();
    if (m_pCachedPolyData)
    {
        m_pCachedPolyData->Release();
        m_pCachedPolyData = nullptr;
    }
    m_v3Gravity = Vec3();
    // Cleared before LeaveBusy, so that requests handled there meet a world that is no longer
    // initialised.
    m_nFlags = 0;
    m_defaultSurfaceAttribute.Clear();
    m_surfaceAttributeArray.Finalise();
    DestroyAndFree(m_pGlobals);
    m_pGlobals = nullptr;
    LeaveBusy();
}

// ---- Settings ---------------------------------------------------------------------------------------------------

void Physics::SetWorldDimensions(const AABB& box)
{
    m_worldDimensions = box;
    SetupPropertiesChanged();
}

const AABB& Physics::GetWorldDimensions() const
{
    // A reference to the member, so a later SetWorldDimensions shows through it.
    return m_worldDimensions;
}

// A gravity that is not finite, or not measurable (ShapeMaths.h), would make every moving body NaN at the next step:
// it changes nothing.
void Physics::SetGravity(const Vec3& gravity)
{
    if (!IsMeasurable(gravity))
        return;
    m_v3Gravity = gravity;
    m_fGravityMagnitude = sqrtf(gravity.x * gravity.x + gravity.y * gravity.y + gravity.z * gravity.z);
    // The friction threshold is this speed times the smaller mass: at 9.81 and 10 units of mass, a
    // normal impulse below 9.81e-4 carries no friction. With zero gravity the threshold is 0. The
    // variable is global to the kernels, so the next contact already uses it without a new set-up.
    g_fRestSpeed = m_fGravityMagnitude * k_fRestSpeedPerGravity;
}

void Physics::SetMaxNumCollisions(int max)
{
    m_nMaxNumCollisions = max;
    SetupPropertiesChanged();
}

int Physics::GetMaxNumCollisions() const
{
    return m_nMaxNumCollisions;
}

void Physics::SetMaxNumMovingObjects(int max)
{
    m_nMaxNumMovingObjects = max;
    SetupPropertiesChanged();
}

int Physics::GetMaxNumMovingObjects() const
{
    return m_nMaxNumMovingObjects;
}

void Physics::SetSlowSolverMaxNumCollisions(int max)
{
    m_nSlowSolverMaxNumCollisions = max;
    SetupPropertiesChanged();
}

int Physics::GetSlowSolverMaxNumCollisions() const
{
    return m_nSlowSolverMaxNumCollisions;
}

void Physics::SetSlowSolverMaxNumObjects(int max)
{
    m_nSlowSolverMaxNumObjects = max;
    SetupPropertiesChanged();
}

int Physics::GetSlowSolverMaxNumObjects() const
{
    return m_nSlowSolverMaxNumObjects;
}

void Physics::SetMaxNumObjectPairs(int max)
{
    m_nMaxNumObjectPairs = max;
    SetupPropertiesChanged();
}

int Physics::GetMaxNumObjectPairs() const
{
    return m_nMaxNumObjectPairs;
}

void Physics::SetSpacialDivisionType(SpacialDivisionType type)
{
    m_nSpacialDivisionType = type;
    SetupPropertiesChanged();
}

Physics::SpacialDivisionType Physics::GetSpacialDivisionType() const
{
    // The type last asked for; until SetupSimulation has acted, the index in place may be of
    // another type.
    return m_nSpacialDivisionType;
}

void Physics::SetSpacialDivisionMinSize(float size)
{
    m_fSpacialDivisionMinSize = size;
    SetupPropertiesChanged();
}

float Physics::GetSpacialDivisionMinSize() const
{
    return m_fSpacialDivisionMinSize;
}

void Physics::SetSpacialDivisionMaxMemory(int bytes)
{
    m_nSpacialDivisionMaxMemory = bytes;
    SetupPropertiesChanged();
}

int Physics::GetSpacialDivisionMaxMemory() const
{
    return m_nSpacialDivisionMaxMemory;
}

void Physics::SetupPropertiesChanged()
{
    // Only adds the bit, so repeated calls before a set-up are harmless and the other flags are
    // kept.
    m_nFlags |= PHYSICS_FLAG_SETUP_CHANGED;
}

void Physics::Render()
{
}

void Physics::RenderBoundingBoxes()
{
}
} // namespace KQ
