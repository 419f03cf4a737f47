// RandomScene.cpp
//
// The world the random program starts from, built through the flat functions: a bumpy mesh ground and a ramp as
// static objects, a body of every shape (sphere, capsule, cylinder, box, oriented box, convex hull, line list,
// compound) dropped onto it, joints of every type between them and to the world, a car from a flat car template, a
// tank and a template body. Every shape slot and template slot starts filled, so that the calls have something to
// act on. At the end every handle is given back and the world destroyed.
#include "flat/RandomCall.h"
#include "kq/dynamics/Physics.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "kq/vehicles/DynamicObjectTemplate.h"
#include <cmath>

namespace FlatRandom
{
namespace
{
constexpr int k_nGroundCells = 8;               // cells along each side of the ground
constexpr float k_fGroundHalfSide = 16.0f;

float GroundHeight(float x, float z)
{
    return 0.25f * sinf(0.7f * x) * cosf(0.5f * z);
}

// One body on the world's moving list at the position.
void Drop(KQDynamicObject* pBody, float x, float y, float z)
{
    DynamicObjectSetPosition(pBody, x, y, z);
    PhysicsAddDynamicObject(pBody, 1);
}

template <class T, int N>
void ReleaseAll(T* (&slots)[N], void (*release)(T**))
{
    for (T*& slot : slots)
        release(&slot);
}
} // namespace

bool Program::BuildScene()
{
    if (PhysicsCreateInstance() != 1)
        return false;
    InstallCallbacks();
    PhysicsSetupSimulation(100);
    for (int i = 0; i < 2; ++i)
        SurfaceAttributeSetCollisionFriction(PhysicsAddSurfaceAttribute(), 0.5f + 0.25f * static_cast<float>(i));
    BuildGround();
    BuildBodies();
    BuildJoints();
    BuildVehicles();
    return m_handles.m_statics[0] != nullptr && PhysicsObjectAddedToPhysics(m_handles.m_statics[0]) == 1;
}

// A grid of quads whose polygons take surface attributes 0 to 2 in turn, and a ramp of two triangles.
void Program::BuildGround()
{
    Handles& h = m_handles;
    h.m_meshes[0] = CollisionObjectAABBMeshCreateNew();
    const int side = k_nGroundCells + 1;
    CollisionObjectAABBMeshInitialise(h.m_meshes[0], side * side, k_nGroundCells * k_nGroundCells,
                                      4 * k_nGroundCells * k_nGroundCells);
    const float cell = 2.0f * k_fGroundHalfSide / static_cast<float>(k_nGroundCells);
    for (int i = 0; i < side; ++i)
    {
        for (int k = 0; k < side; ++k)
        {
            const float x = -k_fGroundHalfSide + cell * static_cast<float>(i);
            const float z = -k_fGroundHalfSide + cell * static_cast<float>(k);
            CollisionObjectAABBMeshAddVertex(h.m_meshes[0], x, GroundHeight(x, z), z);
        }
    }
    // Clockwise seen from above: (+x, +z), (-x, +z), (-x, -z), (+x, -z) corners of each cell.
    for (int i = 0; i < k_nGroundCells; ++i)
    {
        for (int k = 0; k < k_nGroundCells; ++k)
        {
            const int corners[4] = { (i + 1) * side + k + 1, i * side + k + 1, i * side + k, (i + 1) * side + k };
            CollisionObjectAABBMeshAddPolygon(h.m_meshes[0], 4, corners, (i + k) % 3);
        }
    }
    CollisionObjectAABBMeshFinishedAddingGeometry(h.m_meshes[0]);
    h.m_statics[0] = StaticObjectCreateNew();
    StaticObjectInitialise(h.m_statics[0], h.m_meshes[0]);
    PhysicsAddStaticObject(h.m_statics[0]);

    h.m_meshes[1] = CollisionObjectAABBMeshCreateNew();
    CollisionObjectAABBMeshInitialise(h.m_meshes[1], 4, 2, 6);
    CollisionObjectAABBMeshAddVertex(h.m_meshes[1], 2.0f, 0.0f, 2.0f);
    CollisionObjectAABBMeshAddVertex(h.m_meshes[1], -2.0f, 1.5f, 2.0f);
    CollisionObjectAABBMeshAddVertex(h.m_meshes[1], -2.0f, 1.5f, -2.0f);
    CollisionObjectAABBMeshAddVertex(h.m_meshes[1], 2.0f, 0.0f, -2.0f);
    const int first[3] = { 0, 1, 2 };
    const int second[3] = { 0, 2, 3 };
    CollisionObjectAABBMeshAddPolygon(h.m_meshes[1], 3, first, 1);
    CollisionObjectAABBMeshAddPolygon(h.m_meshes[1], 3, second, 1);
    CollisionObjectAABBMeshFinishedAddingGeometry(h.m_meshes[1]);
    h.m_statics[1] = StaticObjectCreateNew();
    StaticObjectInitialise(h.m_statics[1], h.m_meshes[1]);
    StaticObjectSetPosition(h.m_statics[1], 8.0f, 0.0f, 8.0f);
    StaticObjectSetRotation(h.m_statics[1], 0.0f, 0.5f, 0.0f);
    PhysicsAddStaticObject(h.m_statics[1]);
    h.m_statics[2] = StaticObjectCreateNew();       // no proxy yet
}

// Bodies 0 to 7 have one shape each; 8 to 11 make a chain; the other slots start empty.
void Program::BuildBodies()
{
    Handles& h = m_handles;
    for (int i = 0; i < Handles::k_nShapes; ++i)
    {
        const float r = 0.3f + 0.2f * static_cast<float>(i);
        h.m_spheres[i] = CollisionObjectSphereCreateNew();
        CollisionObjectSphereInitialise(h.m_spheres[i], 0.0f, 0.5f * r, 0.0f, r);
        h.m_capsules[i] = CollisionObjectCapsuleCreateNew();
        CollisionObjectCapsuleInitialise(h.m_capsules[i], -r, 0.0f, 0.0f, r, 0.0f, 0.0f, 0.5f * r);
        h.m_cylinders[i] = CollisionObjectCylinderCreateNew();
        CollisionObjectCylinderInitialise(h.m_cylinders[i], 0.0f, -r, 0.0f, 0.0f, r, 0.0f, r);
        h.m_convexes[i] = CollisionObjectConvexCreateNew();
        h.m_lineLists[i] = CollisionObjectLineListCreateNew();
        h.m_combos[i] = CollisionObjectComboCreateNew();
    }
    CollisionObjectConvexInitialiseFromPointList(h.m_convexes[0], PointFloats(3 * 24), 24);
    CollisionObjectConvexInitialiseAsABox(h.m_convexes[1], 0.0f, 0.0f, 0.0f, 0.8f, 0.4f, 1.2f);
    const float probes[4 * 6] = { 0.4f,  0.0f, 0.4f,  0.4f,  -1.0f, 0.4f,  -0.4f, 0.0f, 0.4f,  -0.4f, -1.0f, 0.4f,
                                  -0.4f, 0.0f, -0.4f, -0.4f, -1.0f, -0.4f, 0.4f,  0.0f, -0.4f, 0.4f,  -1.0f, -0.4f };
    for (int i = 0; i < Handles::k_nShapes; ++i)
        CollisionObjectLineListInitialise(h.m_lineLists[i], probes, 4 - i);

    // The hull alone; a box with probe lines under it; a compound of a part of every simple kind.
    CollisionObjectComboInitialise(h.m_combos[0]);
    CollisionObjectComboAddCollisionObject(h.m_combos[0], h.m_convexes[0]);
    CollisionObjectComboInitialise(h.m_combos[1]);
    CollisionObjectComboAddCollisionObject(h.m_combos[1], h.m_convexes[1]);
    CollisionObjectComboAddCollisionObject(h.m_combos[1], h.m_lineLists[0]);
    CollisionObjectComboInitialise(h.m_combos[2]);
    CollisionObjectComboAddCollisionObject(h.m_combos[2], h.m_spheres[1]);
    CollisionObjectComboAddCollisionObject(h.m_combos[2], h.m_capsules[1]);
    CollisionObjectComboAddCollisionObject(h.m_combos[2], h.m_cylinders[1]);
    CollisionObjectComboAddCollisionObject(h.m_combos[2], h.m_convexes[1]);

    for (int i = 0; i < 12; ++i)
        h.m_bodies[i] = DynamicObjectCreateNew();
    DynamicObjectInitialiseAsASphere(h.m_bodies[0], 0.0f, 0.0f, 0.0f, 0.5f);
    DynamicObjectInitialiseAsACapsule(h.m_bodies[1], 0.0f, -0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.3f);
    DynamicObjectInitialiseAsACylinder(h.m_bodies[2], -0.4f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.4f);
    DynamicObjectInitialiseAsABox(h.m_bodies[3], 0.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.8f);
    DynamicObjectInitialiseAsAnOrientedBox(h.m_bodies[4], 0.0f, 0.0f, 0.0f, 1.2f, 0.3f, 0.6f, 0.0f, 0.0f, 0.0f, 0.3f,
                                           0.2f, 0.1f);
    DynamicObjectInitialise(h.m_bodies[5], h.m_combos[0]);
    DynamicObjectInitialise(h.m_bodies[6], h.m_combos[1]);
    DynamicObjectInitialise(h.m_bodies[7], h.m_combos[2]);
    for (int i = 8; i < 12; ++i)
        DynamicObjectInitialiseAsACube(h.m_bodies[i], 0.0f, 0.0f, 0.0f, 0.5f);
    for (int i = 0; i < 8; ++i)
        Drop(h.m_bodies[i], -6.0f + 1.7f * static_cast<float>(i), 1.5f + 0.3f * static_cast<float>(i & 3), 0.0f);
    for (int i = 8; i < 12; ++i)
        Drop(h.m_bodies[i], -3.0f, 6.0f - static_cast<float>(i - 8), -4.0f);
}

// Every joint type: a chain from the world (ball and socket, hinge, limited ball and socket, square socket), and
// between the dropped bodies a slider, a rotation, a vector and an Euler constraint, one of them breakable.
void Program::BuildJoints()
{
    KQDynamicObject* const* b = m_handles.m_bodies;
    PhysicsJointInitialiseBallAndSocket(DynamicObjectAddWorldJoint(b[8]), -3.0f, 6.5f, -4.0f, 0.0f, -1.0f, 0.0f,
                                        JointLimitDisabled());
    PhysicsJointInitialiseHinge(DynamicObjectAddJoint(b[9], b[8]), -3.0f, 5.5f, -4.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    PhysicsJointInitialiseLimitedBallAndSocket(DynamicObjectAddJoint(b[10], b[9]), -3.0f, 4.5f, -4.0f, 0.0f, 0.0f,
                                               0.0f, 0.5f, 0.3f);
    PhysicsJointInitialiseSquareSocket(DynamicObjectAddJoint(b[11], b[10]), -3.0f, 3.5f, -4.0f, 0.0f, 0.0f, 0.0f,
                                       -0.4f, 0.4f, -0.3f, 0.3f, -0.2f, 0.2f);
    PhysicsJointInitialiseSlider(DynamicObjectAddJoint(b[1], b[0]), -6.0f, 1.5f, 0.0f, -5.0f, 1.5f, 0.0f, -3.0f,
                                 1.5f, 0.0f);
    PhysicsJointInitialiseRotationConstraint(DynamicObjectAddJoint(b[2], b[3]), 0.0f, 0.0f, 0.0f, -0.5f, -0.5f,
                                             -0.5f, 0.5f, 0.5f, 0.5f);
    PhysicsJointInitialiseVectorConstraint(DynamicObjectAddJoint(b[4], b[5]), 0.0f, 1.0f, 0.0f, 0.4f);
    KQPhysicsJoint* pEuler = DynamicObjectAddJoint(b[6], b[7]);
    PhysicsJointInitialiseEulerConstraint(pEuler, 3.35f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.2f, -0.2f, -0.2f, 0.2f,
                                          0.2f, 0.2f);
    PhysicsJointSetBreakable(pEuler, 1);
    PhysicsJointSetBreakForce(pEuler, 5.0f);
}

// A template of a box and four wheels, the front pair steering and the rear pair driving, and a car from it; the
// second template slot holds one never described, the second car slot a car never built. A tank, and a template
// body on the hull's compound, run by the program's update callback.
void Program::BuildVehicles()
{
    Handles& h = m_handles;
    h.m_templates[0] = CarTemplateCreateNew();
    h.m_templates[1] = CarTemplateCreateNew();
    KQCarTemplate* t = h.m_templates[0];
    CarTemplateBeginInitialise(t);
    KQCollisionObjectConvex* pBody = CollisionObjectConvexCreateNew();
    CollisionObjectConvexInitialiseAsABox(pBody, 0.0f, 0.25f, 0.0f, 1.8f, 0.5f, 4.4f);
    CarTemplateAddCollisionObjectConvex(t, pBody);
    CollisionObjectConvexRelease(&pBody);
    for (int i = 0; i < 4; ++i)
    {
        const float x = (i & 1) ? -0.8f : 0.8f;
        const float z = (i & 2) ? -1.3f : 1.3f;
        CarTemplateWheelClear();
        CarTemplateWheelSetSuspensionTop(x, 0.0f, z);
        CarTemplateWheelSetSuspensionBottom(x, -1.0f, z);
        CarTemplateWheelSetSteeringFlag((i & 2) == 0);
        CarTemplateWheelSetDrivingFlag((i & 2) != 0);
        CarTemplateWheelSetHandBrakeFlag((i & 2) != 0);
        CarTemplateAddWheel(t);
    }
    CarTemplateEndInitialise(t);
    CarTemplateWheelClear();
    h.m_cars[0] = DynamicObjectCarCreateNew();
    h.m_cars[1] = DynamicObjectCarCreateNew();
    DynamicObjectCarInitialise(h.m_cars[0], t);
    DynamicObjectCarUpdateControls(h.m_cars[0], 0.2f, 0.5f, 0.0f, 0.0f, 1, 1.0f, -1);
    Drop(h.m_cars[0], 6.0f, 1.2f, -6.0f);

    h.m_tanks[0] = DynamicObjectTankCreateNew();
    h.m_tanks[1] = DynamicObjectTankCreateNew();
    DynamicObjectTankInitialise(h.m_tanks[0]);
    DynamicObjectTankUpdateControls(h.m_tanks[0], 0.5f, 0.3f);
    Drop(h.m_tanks[0], -8.0f, 1.5f, 6.0f);
    h.m_templateBodies[0] = DynamicObjectTemplateCreateNew();
    h.m_templateBodies[1] = DynamicObjectTemplateCreateNew();
    DynamicObjectTemplateInitialise(h.m_templateBodies[0], h.m_combos[0], TemplateUpdateCallBack());
    Drop(h.m_templateBodies[0], 4.0f, 3.0f, 6.0f);
}

// The host's handles are given back twice: the world's callbacks may make new objects while it is destroyed.
void Program::EndScene()
{
    ReleaseHandles();
    PhysicsDestroyInstance();
    KQ::Physics::DestroyInstance();     // a world the flat register no longer names, should there be one
    pPhysics = nullptr;
    ReleaseHandles();
    CarTemplateWheelClear();
}

void Program::ReleaseHandles()
{
    Handles& h = m_handles;
    ReleaseAll(h.m_bodies, &DynamicObjectRelease);
    ReleaseAll(h.m_cars, &DynamicObjectCarRelease);
    ReleaseAll(h.m_tanks, &DynamicObjectTankRelease);
    ReleaseAll(h.m_templateBodies, &DynamicObjectTemplateRelease);
    ReleaseAll(h.m_statics, &StaticObjectRelease);
    ReleaseAll(h.m_templates, &CarTemplateRelease);
    ReleaseAll(h.m_combos, &CollisionObjectComboRelease);
    ReleaseAll(h.m_convexes, &CollisionObjectConvexRelease);
    ReleaseAll(h.m_spheres, &CollisionObjectSphereRelease);
    ReleaseAll(h.m_cylinders, &CollisionObjectCylinderRelease);
    ReleaseAll(h.m_capsules, &CollisionObjectCapsuleRelease);
    ReleaseAll(h.m_lineLists, &CollisionObjectLineListRelease);
    ReleaseAll(h.m_meshes, &CollisionObjectAABBMeshRelease);
}
} // namespace FlatRandom
