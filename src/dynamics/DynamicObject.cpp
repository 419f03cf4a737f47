// DynamicObject.cpp
//
// A body's life: construction, the initialisations on each kind of shape, the resets and the world's few
// answers. Mass properties and placement are in DynamicObjectShape.cpp, the box, line test and line records in
// DynamicObjectLines.cpp, the motion in DynamicObjectMotion.cpp.
#include "kq/dynamics/DynamicObject.h"
#include "dynamics/DynamicObjectParts.h"
#include "kq/collision/CollisionObjectComplex.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"     // the joint list destroys joints
#include "maths/Construct.h"

namespace KQ
{
int DynamicObject::s_nNextObjectNumber = 1;
int DynamicObject::s_nLastUserGroup = 0;

namespace
{
constexpr float k_fFixedBodyRadius = 1.0e6f;   // bounding radius of a static proxy and of the world object

// Each builder's compound goes to Initialise, which takes a reference of its own; the creation reference is
// given back, so the body holds the only one. When no compound can be made the body is left as it was.
template <class Build>
void InitialiseOnNewCombo(DynamicObject& body, Build build)
{
    CollisionObjectCombo* pCombo = NewCombo(build);
    if (!pCombo)
        return;
    body.Initialise(pCombo);
    pCombo->Release();
}

// The part every initialisation on a shape shares. The new reference is taken first: the shape may be the one
// the body already holds, which then survives its release.
void TakeShape(DynamicObject& body, CollisionObject* pShape)
{
    body.InitialiseCommon();
    ++pShape->m_nRefCount;
    ReleaseCollisionObject(body);
    body.m_pCollisionObject = pShape;
    body.SetCollisionObjectChanged(DynamicObject::SHAPE_CHANGED_MASS | DynamicObject::SHAPE_CHANGED_INERTIA |
                                   DynamicObject::SHAPE_CHANGED_CENTRE);
}

// Mass 1e9 with identity inertias, as the fixed bodies (static proxies, the world object) carry.
void SetFixedBodyMass(DynamicObject& body)
{
    body.m_fMass = DynamicObject::k_fMaxMass;
    body.m_fInverseMass = DynamicObject::k_fMinMass;
    body.m_m33BodyInertia.SetIdentity();
    body.m_m33InverseBodyInertia.SetIdentity();
}
} // namespace

DynamicObject* DynamicObject::CreateNew()
{
    return ConstructNew<DynamicObject>();
}

DynamicObject::DynamicObject()
    : m_fMass(0.0f), m_fInverseMass(0.0f), m_fFriction(1.0f), m_fRestitution(-1.0f), m_fRestTimer(0.0f),
      m_fRestTimeMultiplier(1.0f), m_fGravityMult(1.0f), m_fImpulseSum(0.0f), m_fRadius(0.0f), m_fMovement(0.0f),
      m_nSupportCount(0), m_nFlags(0), m_nSolverIndex(0), m_nObjectNumber(0), m_pMovingListNode(nullptr),
      m_pCollisionGroup(nullptr), m_nUserGroup(-1), m_nUserGroupItemBit(0), m_nDisallowedItemMask(0),
      m_pCollisionObject(nullptr), m_pNextInList(nullptr), m_pUserData(nullptr), m_pPairList(nullptr),
      m_nNumPairs(0), m_nQueryStamp(0), m_nFrameStamp(-1), m_pGlobals(nullptr), m_lineIntersections(),
      m_jointList(), m_referencingJoints{ nullptr, nullptr }, m_m33BodyInertia(k_m33Identity),
      m_m33InverseBodyInertia(k_m33Identity), m_m33WorldInertia(k_m33Identity),
      m_m33InverseWorldInertia(k_m33Identity), m_frame(k_m33Identity, Vec3()),
      m_nextFrame(k_m33Identity, Vec3()), m_previousFrame(k_m33Identity, Vec3()),
      m_graphicsFrame(k_m33Identity, Vec3()), m_bVisible(1), m_worldAABB(), m_pSpaceDivisionNodeMemory(nullptr)
{
}

DynamicObject::~DynamicObject()
{
    Finalise();
    FreeCTreeData();
}

void DynamicObject::InitialiseCommon()
{
    m_nFlags |= DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    m_bVisible = 1;
    m_fFriction = 1.0f;
    m_fRestitution = -1.0f;
    m_fGravityMult = 1.0f;
    m_fRadius = 1.0f;
    m_fMovement = 0.0f;
    m_nUserGroup = -1;
    m_nUserGroupItemBit = 0;
    m_nDisallowedItemMask = 0;
    m_nObjectNumber = s_nNextObjectNumber++;
    m_pMovingListNode = nullptr;
    m_pPairList = nullptr;
    m_nNumPairs = 0;
    m_nQueryStamp = 0;
    m_nFrameStamp = -1;
}

void DynamicObject::Initialise(CollisionObjectCombo* pCombo)
{
    if (!pCombo || !IsWeighable(*pCombo))
        return;
    TakeShape(*this, pCombo);
    Clear();
}

void DynamicObject::InitialiseAsABox(const AABB& box)
{
    InitialiseOnNewCombo(*this, [&](CollisionObjectCombo& combo)
                         { combo.InitialiseAsABox(box); });
}

void DynamicObject::InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame)
{
    InitialiseOnNewCombo(*this, [&](CollisionObjectCombo& combo)
                         { combo.InitialiseAsAnOrientedBox(box, frame); });
}

void DynamicObject::InitialiseAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius)
{
    InitialiseOnNewCombo(*this, [&](CollisionObjectCombo& combo)
                         { combo.InitialiseAsACapsule(pointA, pointB, radius); });
}

void DynamicObject::InitialiseAsASphere(const Vec3& centre, float radius)
{
    InitialiseOnNewCombo(*this, [&](CollisionObjectCombo& combo)
                         { combo.InitialiseAsASphere(centre, radius); });
}

void DynamicObject::InitialiseAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius)
{
    InitialiseOnNewCombo(*this, [&](CollisionObjectCombo& combo)
                         { combo.InitialiseAsACylinder(pointA, pointB, radius); });
}

void DynamicObject::InitialiseFromPointList(const Vec3* points, int count)
{
    InitialiseOnNewCombo(*this, [&](CollisionObjectCombo& combo)
                         { combo.InitialiseFromPointList(points, count); });
}

void DynamicObject::Initialise(CollisionObjectComplex* pComplex)
{
    if (!pComplex)
        return;
    TakeShape(*this, pComplex);     // on a shape that is not a compound this only empties the line records
    SetFixedBodyMass(*this);
    SetInfiniteMass(true);
    SetMovementDisabled(true);
    m_fRadius = k_fFixedBodyRadius;
    m_fMovement = 0.0f;
    Clear();
}

void DynamicObject::InitialiseAsWorldObject()
{
    InitialiseCommon();
    ReleaseCollisionObject(*this);
    ResizeLineIntersections(*this, 0);
    SetMovementDisabled(true);
    m_nFlags |= DYNAMIC_OBJECT_FLAG_WORLD_OBJECT | DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED;
    SetInfiniteMass(true);
    SetFixedBodyMass(*this);
    m_fRadius = k_fFixedBodyRadius;
    m_fMovement = 0.0f;
    Clear();
}

void DynamicObject::Clear()
{
    m_frame.SetIdentity();
    m_nextFrame.SetIdentity();
    m_previousFrame.SetIdentity();
    m_graphicsFrame.SetIdentity();
    m_v3CenterOfMass = Vec3();
    m_v3NextCenterOfMass = Vec3();
    m_v3LinearVelocity = Vec3();
    m_v3AngularVelocity = Vec3();
    m_v3Force = Vec3();
    m_v3Torque = Vec3();
    m_v3AccumulatedMovement = Vec3();
    m_v3AccumulatedRotation = Vec3();
    UpdateWorldSpaceInertialTensor();
}

void DynamicObject::Finalise()
{
    m_fMass = 0.0f;
    m_fInverseMass = 0.0f;
    m_m33BodyInertia.SetIdentity();
    m_m33InverseBodyInertia.SetIdentity();
    m_m33WorldInertia.SetIdentity();
    m_m33InverseWorldInertia.SetIdentity();
    m_fFriction = 1.0f;
    m_fRestitution = -1.0f;
    m_fRestTimer = 0.0f;
    m_fRestTimeMultiplier = 1.0f;
    m_nSupportCount = 0;
    m_nFlags = 0;
    m_nSolverIndex = 0;
    m_v3CenterOffset = Vec3();
    m_v3CenterOfMass = Vec3();
    m_v3NextCenterOfMass = Vec3();
    m_v3LinearVelocity = Vec3();
    m_v3AngularVelocity = Vec3();
    m_v3PreviousLinearVelocity = Vec3();
    m_v3PreviousAngularVelocity = Vec3();
    m_frame.SetIdentity();
    m_nextFrame.SetIdentity();
    m_pMovingListNode = nullptr;
    m_pCollisionGroup = nullptr;
    m_worldAABB = AABB();
    m_nUserGroup = -1;
    m_nUserGroupItemBit = 0;
    m_nDisallowedItemMask = 0;
    ReleaseCollisionObject(*this);
    m_pNextInList = nullptr;
    m_pUserData = nullptr;
    m_pPairList = nullptr;
    m_nNumPairs = 0;
    m_nQueryStamp = 0;
    m_nFrameStamp = -1;
    m_bVisible = 1;
    ClearLineIntersections();
    m_lineIntersections.Finalise();
    FinaliseJoints();
    ClearCollisions();
}

// An entry does what the branch with a node does, and ends with the moving callback: the body is not touched after
// it.
void DynamicObject::SetToMoving(int force)
{
    if (!m_bInWorld || (m_nFlags & DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED))
        return;
    if (!m_pMovingListNode)
    {
        if (Physics* pPhysics = GetPhysics())
            pPhysics->AddDynamicObjectToMovingList(this, force);
        return;
    }
    m_fRestTimer = 0.0f;
    m_nFlags &= ~DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
}

void DynamicObject::SetToResting()
{
    Physics* pPhysics = GetPhysics();
    if (m_bInWorld && pPhysics)
        pPhysics->SetDynamicObjectAtRest(this);
}

Physics* DynamicObject::GetPhysics() const
{
    return m_pGlobals ? m_pGlobals->m_pPhysics : nullptr;
}

void DynamicObject::Render()
{
}
} // namespace KQ
