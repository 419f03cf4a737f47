// TestWorld.h
//
// A real world for the dynamics tests, set up through the public calls with small pools so that it is quick to
// build, and destroyed at the end of the scope (also when an assertion ends the test early). Bodies made here are
// held by one reference of the scope as well, given back after the world, so a test may read them after removal.
#pragma once
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Physics.h"
#include <functional>
#include <vector>

namespace KQTest
{
struct WorldLimits
{
    int nMaxNumMovingObjects = 32;
    int nMaxNumCollisions = 128;
    int nMaxNumObjectPairs = 256;
    int nSlowSolverMaxNumCollisions = 16;
    int nSlowSolverMaxNumObjects = 17;
};

class TestWorld
{
public:
    // A world of half extent 100 around the origin; set up unless setUp is false.
    explicit TestWorld(KQ::Physics::SpacialDivisionType type = KQ::Physics::SPACIAL_DIVISION_TYPE_OCTREE,
                       const WorldLimits& limits = WorldLimits(), bool setUp = true)
    {
        KQ::Physics::CreateInstance();
        m_pPhysics = KQ::Physics::s_pPhysics;
        if (!m_pPhysics)
            return;
        m_pPhysics->SetWorldDimensions(KQ::AABB(KQ::Vec3(), KQ::Vec3(100, 100, 100)));
        m_pPhysics->SetSpacialDivisionType(type);
        m_pPhysics->SetSpacialDivisionMaxMemory(65536);
        m_pPhysics->SetMaxNumMovingObjects(limits.nMaxNumMovingObjects);
        m_pPhysics->SetMaxNumCollisions(limits.nMaxNumCollisions);
        m_pPhysics->SetMaxNumObjectPairs(limits.nMaxNumObjectPairs);
        m_pPhysics->SetSlowSolverMaxNumCollisions(limits.nSlowSolverMaxNumCollisions);
        m_pPhysics->SetSlowSolverMaxNumObjects(limits.nSlowSolverMaxNumObjects);
        if (setUp)
            m_pPhysics->SetupSimulation();
    }
    ~TestWorld()
    {
        KQ::Physics::DestroyInstance();
        for (KQ::DynamicObject* pBody : m_bodies)
            pBody->Release();
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    KQ::Physics* operator->() const { return m_pPhysics; }
    KQ::Physics& operator*() const { return *m_pPhysics; }
    KQ::Physics* Get() const { return m_pPhysics; }

    // A sphere body at the position, in no world yet; null when no block came back.
    KQ::DynamicObject* NewSphere(const KQ::Vec3& position, float radius = 0.5f)
    {
        KQ::DynamicObject* pBody = KQ::DynamicObject::CreateNew();
        if (!pBody)
            return nullptr;
        m_bodies.push_back(pBody);
        pBody->InitialiseAsASphere(KQ::Vec3(), radius);
        pBody->SetPosition(position);
        return pBody;
    }
    KQ::DynamicObject* AddSphere(const KQ::Vec3& position, bool moving, float radius = 0.5f)
    {
        KQ::DynamicObject* pBody = NewSphere(position, radius);
        if (pBody)
            m_pPhysics->AddDynamicObject(pBody, moving);
        return pBody;
    }

    // The scope's reference on a body made elsewhere (given back after the world); the body itself.
    KQ::DynamicObject* Hold(KQ::DynamicObject* pBody)
    {
        if (pBody)
            m_bodies.push_back(pBody);
        return pBody;
    }
    // A floor (NewFloor below), added resting.
    KQ::DynamicObject* AddFloor(float y, float half, unsigned int attribute = 0);
    // A contact stored for the pair between its two bodies, the normal from B towards A; null when the contact pool
    // is empty.
    KQ::Collision* AddContact(KQ::DynamicObjectPair& pair, const KQ::Vec3& normal = KQ::k_v3UnitY,
                              unsigned int flags = 0)
    {
        KQ::Collision contact;
        contact.pObjectA = pair.m_pObjectA;
        contact.pObjectB = pair.m_pObjectB;
        contact.v3Normal = normal;
        contact.nFlags = flags;
        return m_pPhysics->m_pCollisionGroupMgr->AddCollision(pair, contact);
    }
    // A new pair of a and b, pending in the group manager, holding one such contact; null when a pool is empty.
    KQ::DynamicObjectPair* Touch(KQ::DynamicObject& a, KQ::DynamicObject& b, const KQ::Vec3& normal = KQ::k_v3UnitY,
                                 unsigned int flags = 0)
    {
        KQ::DynamicObjectPair* pPair = a.CreatePair(b);
        return pPair && AddContact(*pPair, normal, flags) ? pPair : nullptr;
    }

private:
    KQ::Physics* m_pPhysics = nullptr;
    std::vector<KQ::DynamicObject*> m_bodies;
};

// A floor body on a square mesh from -half to half in x and z at height y, facing up, carried as static geometry
// carries it (infinite mass, movement disabled), in no world yet; its one polygon has the attribute.
inline KQ::DynamicObject* NewFloor(float y = -5.0f, float half = 40.0f, unsigned int attribute = 0)
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    if (!pMesh)
        return nullptr;
    pMesh->Initialise(4, 1, 4);
    pMesh->AddVertex(KQ::Vec3(-half, y, -half));
    pMesh->AddVertex(KQ::Vec3(half, y, -half));
    pMesh->AddVertex(KQ::Vec3(half, y, half));
    pMesh->AddVertex(KQ::Vec3(-half, y, half));
    const int indices[4] = { 0, 1, 2, 3 };
    pMesh->AddPolygon(4, indices, attribute);
    pMesh->FinishedAddingGeometry();
    KQ::DynamicObject* pFloor = KQ::DynamicObject::CreateNew();
    if (pFloor)
        pFloor->Initialise(pMesh);
    pMesh->Release();
    return pFloor;
}

inline KQ::DynamicObject* TestWorld::AddFloor(float y, float half, unsigned int attribute)
{
    KQ::DynamicObject* pFloor = Hold(NewFloor(y, half, attribute));
    if (pFloor)
        m_pPhysics->AddDynamicObject(pFloor, false);
    return pFloor;
}

// The bodies of the moving list, in order.
inline std::vector<KQ::DynamicObject*> MovingBodies(const KQ::Physics& physics)
{
    std::vector<KQ::DynamicObject*> bodies;
    for (const KQ::Physics::MovingListNode* pNode = physics.m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
        bodies.push_back(pNode->m_data);
    return bodies;
}

// The bodies of the body list, in order.
inline std::vector<KQ::DynamicObject*> WorldBodies(const KQ::Physics& physics)
{
    std::vector<KQ::DynamicObject*> bodies;
    for (const KQ::Physics::DynamicObjectNode* pNode = physics.m_dynamicObjectList.m_pHead; pNode;
         pNode = pNode->m_pNext)
        bodies.push_back(pNode->m_pObject);
    return bodies;
}

// The moving and resting callbacks in the order the world calls them: 'm' or 'r' with the body. A test may give it
// an action to run inside each call.
struct CallbackLog
{
    struct Event
    {
        char cKind;
        KQ::DynamicObject* pBody;
        bool operator==(const Event& other) const { return cKind == other.cKind && pBody == other.pBody; }
    };

    void Install(KQ::Physics& physics)
    {
        physics.m_pOnMovingCallBack = OnMoving;
        physics.m_pOnMovingUserData = this;
        physics.m_pOnRestingCallBack = OnResting;
        physics.m_pOnRestingUserData = this;
    }
    static void OnMoving(KQ::DynamicObject* pBody, void* pLog) { static_cast<CallbackLog*>(pLog)->Record('m', pBody); }
    static void OnResting(KQ::DynamicObject* pBody, void* pLog) { static_cast<CallbackLog*>(pLog)->Record('r', pBody); }
    void Record(char kind, KQ::DynamicObject* pBody)
    {
        m_events.push_back(Event{ kind, pBody });
        if (m_action)
            m_action(kind, pBody);
    }

    std::vector<Event> m_events;
    std::function<void(char kind, KQ::DynamicObject* pBody)> m_action;
};
} // namespace KQTest
