// The faults the random program found, each kept as the short list of flat calls its failing seed shrank to: a
// world with a mesh ground, a ball jointed to a box, a body on a compound of a convex part the host holds, a body in
// no world, a car and a tank, all built through the flat functions; the calls, some from inside a host callback as
// the program made them; then a few steps. Every body in the world must stay finite, moving or not (a body whose
// frame became NaN is put at rest, since its box is then not inside the world box), each call must come back, and
// nothing may leak.
#include "flat/RandomCall.h"
#include "flat/RandomChecks.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "support/Held.h"
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// The bodies and shapes of a case; the world is pPhysics.
struct FaultWorld
{
    KQCollisionObjectAABBMesh* m_pGround = nullptr;
    KQStaticObject* m_pStatic = nullptr;
    KQDynamicObject* m_pBall = nullptr;
    KQDynamicObject* m_pBox = nullptr;
    KQCollisionObjectConvex* m_pConvex = nullptr;     // the hull's only part, held by the host too
    KQCollisionObjectCombo* m_pCombo = nullptr;
    KQDynamicObject* m_pHull = nullptr;
    KQDynamicObject* m_pSpare = nullptr;               // a body in no world, without a shape
    KQPhysicsJoint* m_pJoint = nullptr;                // from the ball to the box
    KQCarTemplate* m_pTemplate = nullptr;
    KQDynamicObjectCar* m_pCar = nullptr;
    KQDynamicObjectTank* m_pTank = nullptr;
};

// Calls a case makes from inside a callback, once, at the first contact the world reports to it.
void (*s_pDuringPreProcess)(FaultWorld&) = nullptr;
void (*s_pDuringPostProcess)(FaultWorld&) = nullptr;
FaultWorld* s_pWorld = nullptr;

void CallOnce(void (*&pCalls)(FaultWorld&))
{
    void (*pNow)(FaultWorld&) = pCalls;
    pCalls = nullptr;
    if (pNow != nullptr)
        pNow(*s_pWorld);
}

// A case about the hull's part waits for a contact of the hull, whose pair test then reads the part; one about a
// joint's rows waits for a row of a joint.
bool s_bAtTheHull = false;
bool s_bAtAJointRow = false;

bool PreProcess(KQ::Collision& collision)
{
    const bool atTheHull = collision.pObjectA == s_pWorld->m_pHull || collision.pObjectB == s_pWorld->m_pHull;
    const bool atAJointRow = (collision.nFlags & KQ::k_nCollisionTypeMask) == KQ::COLLISION_TYPE_JOINT;
    if ((atTheHull || !s_bAtTheHull) && (atAJointRow || !s_bAtAJointRow))
        CallOnce(s_pDuringPreProcess);
    return true;
}

void PostProcess(KQ::Collision&)
{
    CallOnce(s_pDuringPostProcess);
}

// A square of two triangles at height 0, as a static object.
void AddGround(FaultWorld& w)
{
    w.m_pGround = CollisionObjectAABBMeshCreateNew();
    CollisionObjectAABBMeshInitialise(w.m_pGround, 4, 2, 6);
    CollisionObjectAABBMeshAddVertex(w.m_pGround, 20.0f, 0.0f, 20.0f);
    CollisionObjectAABBMeshAddVertex(w.m_pGround, -20.0f, 0.0f, 20.0f);
    CollisionObjectAABBMeshAddVertex(w.m_pGround, -20.0f, 0.0f, -20.0f);
    CollisionObjectAABBMeshAddVertex(w.m_pGround, 20.0f, 0.0f, -20.0f);
    const int first[3] = { 0, 1, 2 };
    const int second[3] = { 0, 2, 3 };
    CollisionObjectAABBMeshAddPolygon(w.m_pGround, 3, first, 0);
    CollisionObjectAABBMeshAddPolygon(w.m_pGround, 3, second, 0);
    CollisionObjectAABBMeshFinishedAddingGeometry(w.m_pGround);
    w.m_pStatic = StaticObjectCreateNew();
    StaticObjectInitialise(w.m_pStatic, w.m_pGround);
    PhysicsAddStaticObject(w.m_pStatic);
}

// A car of four wheels on a box, the front pair steering, the rear pair driving.
void AddCar(FaultWorld& w)
{
    w.m_pTemplate = CarTemplateCreateNew();
    CarTemplateBeginInitialise(w.m_pTemplate);
    KQCollisionObjectConvex* pBox = CollisionObjectConvexCreateNew();
    CollisionObjectConvexInitialiseAsABox(pBox, 0.0f, 0.25f, 0.0f, 1.8f, 0.5f, 4.4f);
    CarTemplateAddCollisionObjectConvex(w.m_pTemplate, pBox);
    CollisionObjectConvexRelease(&pBox);
    for (int i = 0; i < 4; ++i)
    {
        CarTemplateWheelClear();
        CarTemplateWheelSetSuspensionTop((i & 1) ? -0.8f : 0.8f, 0.0f, (i & 2) ? -1.3f : 1.3f);
        CarTemplateWheelSetSuspensionBottom((i & 1) ? -0.8f : 0.8f, -1.0f, (i & 2) ? -1.3f : 1.3f);
        CarTemplateWheelSetSteeringFlag((i & 2) == 0);
        CarTemplateWheelSetDrivingFlag((i & 2) != 0);
        CarTemplateAddWheel(w.m_pTemplate);
    }
    CarTemplateEndInitialise(w.m_pTemplate);
    CarTemplateWheelClear();
    w.m_pCar = DynamicObjectCarCreateNew();
    DynamicObjectCarInitialise(w.m_pCar, w.m_pTemplate);
    DynamicObjectSetPosition(w.m_pCar, 6.0f, 0.8f, 0.0f);
    PhysicsAddDynamicObject(w.m_pCar, 1);
}

void BuildWorld(FaultWorld& w)
{
    ASSERT_EQ(1, PhysicsCreateInstance());
    PhysicsSetPreProcessCollisionCallBack(&PreProcess);
    PhysicsSetPostProcessCollisionCallBack(&PostProcess);
    AddGround(w);
    w.m_pBall = DynamicObjectCreateNew();
    DynamicObjectInitialiseAsASphere(w.m_pBall, 0.0f, 0.0f, 0.0f, 0.5f);
    DynamicObjectSetPosition(w.m_pBall, 0.0f, 0.5f, 0.0f);
    PhysicsAddDynamicObject(w.m_pBall, 1);
    w.m_pBox = DynamicObjectCreateNew();
    DynamicObjectInitialiseAsABox(w.m_pBox, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    DynamicObjectSetPosition(w.m_pBox, 2.0f, 0.5f, 0.0f);
    PhysicsAddDynamicObject(w.m_pBox, 1);
    w.m_pJoint = DynamicObjectAddJoint(w.m_pBall, w.m_pBox);
    PhysicsJointInitialiseBallAndSocket(w.m_pJoint, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, JointLimitDisabled());
    w.m_pConvex = CollisionObjectConvexCreateNew();
    CollisionObjectConvexInitialiseAsABox(w.m_pConvex, 0.0f, 0.0f, 0.0f, 1.0f, 0.6f, 1.0f);
    w.m_pCombo = CollisionObjectComboCreateNew();
    CollisionObjectComboAddCollisionObject(w.m_pCombo, w.m_pConvex);
    w.m_pHull = DynamicObjectCreateNew();
    DynamicObjectInitialise(w.m_pHull, w.m_pCombo);
    DynamicObjectSetPosition(w.m_pHull, -3.0f, 0.3f, 0.0f);
    PhysicsAddDynamicObject(w.m_pHull, 1);
    w.m_pSpare = DynamicObjectCreateNew();
    AddCar(w);
    w.m_pTank = DynamicObjectTankCreateNew();
    DynamicObjectTankInitialise(w.m_pTank);
    DynamicObjectSetPosition(w.m_pTank, -8.0f, 1.0f, 6.0f);
    PhysicsAddDynamicObject(w.m_pTank, 1);
}

void EndWorld(FaultWorld& w)
{
    DynamicObjectRelease(&w.m_pBall);
    DynamicObjectRelease(&w.m_pBox);
    DynamicObjectRelease(&w.m_pHull);
    DynamicObjectRelease(&w.m_pSpare);
    CollisionObjectComboRelease(&w.m_pCombo);
    CollisionObjectConvexRelease(&w.m_pConvex);
    StaticObjectRelease(&w.m_pStatic);
    CollisionObjectAABBMeshRelease(&w.m_pGround);
    CarTemplateRelease(&w.m_pTemplate);
    DynamicObjectCarRelease(&w.m_pCar);
    DynamicObjectTankRelease(&w.m_pTank);
    PhysicsDestroyInstance();
    KQ::Physics::DestroyInstance();
    pPhysics = nullptr;
    s_pDuringPreProcess = nullptr;
    s_pDuringPostProcess = nullptr;
}

struct FaultCase
{
    const char* pName;                  // the fault, and the seed whose run shrank to it; the calls from callbacks
                                        // are made at the first contact, or the first of the hull when the name
                                        // says so
    void (*pCalls)(FaultWorld& w);      // made after one step
    void (*pDuringPreProcess)(FaultWorld& w);
    void (*pDuringPostProcess)(FaultWorld& w);
    float fDt;                          // of the steps that follow
};

// Each row: the fault with the seed that found it, the calls after one step, those from inside the pre-process
// and the post-process callbacks, and the step that follows.
const FaultCase k_faults[] = {
    // The flat in-line impulses took NaN and infinity, which the class's impulse refuses.
    { "an angular impulse of NaN from a post-process callback (seed 3)", nullptr, nullptr,
      [](FaultWorld& w) { DynamicObjectApplyAngularImpulse(w.m_pBall, 0.5f, NAN, -2.0f); }, 1.0f / 60.0f },
    { "a linear impulse of NaN and infinity (seed 4)",
      [](FaultWorld& w) {
          const KQVec3 j(-NAN, -2.17197204f, INFINITY);
          DynamicObjectV3ApplyLinearImpulse(w.m_pBox, &j);
      },
      nullptr, nullptr, 1.0f / 60.0f },
    // The speed limit scaled a velocity whose square overflowed by 0: an infinite component became NaN (and a huge
    // one 0). With that mended, a step so long that the largest speed carries a body past the largest float made
    // frames infinite: such a step is now refused like an infinite one.
    { "a step of 1e37 s", nullptr, nullptr, nullptr, 1.0e37f },
    // A gravity multiplier that is not finite made the gravity NaN on its zero components; so did a huge one times a
    // long step.
    { "an infinite gravity multiplier", [](FaultWorld& w) { DynamicObjectSetGravityMult(w.m_pBall, INFINITY); },
      nullptr, nullptr, 1.0f / 60.0f },
    { "the largest gravity multiplier and a step of 10 s",
      [](FaultWorld& w) { DynamicObjectSetGravityMult(w.m_pBall, FLT_MAX); }, nullptr, nullptr, 10.0f },
    // A car's sub-steps grew with the step without bound: the largest float asked for two billion of them.
    { "the car stepped by the largest float (seed 7)", nullptr, nullptr, nullptr, FLT_MAX },
    { "the car stepped by a million seconds", nullptr, nullptr, nullptr, 1.0e6f },
    // A vehicle's own update, reachable through DynamicObjectUpdate with any step, sub-stepped a step of the largest
    // float: every force it applied overflowed.
    { "the tank's and the car's own updates by the largest float from a post-process callback (seed 6)", nullptr,
      nullptr,
      [](FaultWorld& w) {
          DynamicObjectUpdate(w.m_pTank, FLT_MAX);
          DynamicObjectUpdate(w.m_pCar, FLT_MAX);
      },
      0.05f },
    // The velocity setters wrote NaN and infinity, which the next step carried into the frame and the contacts.
    { "a linear velocity with a NaN from a pre-process callback (seed 1)", nullptr,
      [](FaultWorld& w) {
          KQVec3 v(1.16160822f, NAN, 2.65823245f);
          v.w = 16777216.0f;
          DynamicObjectV3SetLinearVelocity(w.m_pBall, &v);
      },
      nullptr, 0.05f },
    { "an angular velocity with a NaN on the car from a pre-process callback (seed 5)", nullptr,
      [](FaultWorld& w) { DynamicObjectSetAngularVelocity(w.m_pCar, NAN, 1.27134037f, 1000000.0f); }, nullptr,
      0.0346634351f },
    { "an infinite angular velocity from a post-process callback (seed 8)", nullptr, nullptr,
      [](FaultWorld& w) {
          const KQVec3 v(0.631445527f, 1.22453785f, INFINITY);
          DynamicObjectV3SetAngularVelocity(w.m_pBox, &v);
      },
      0.0189232975f },
    { "a linear velocity of the largest float and minus infinity from a post-process callback (seed 10)", nullptr,
      nullptr, [](FaultWorld& w) { DynamicObjectSetLinearVelocity(w.m_pBall, -FLT_MAX, 9.9999461e-41f, -INFINITY); },
      1.0f / 60.0f },
    // The joint set-ups stored NaN and infinity, which the joint's rows then carried into both bodies.
    { "a hinge of NaN and infinite limits from a pre-process callback (seed 2)", nullptr,
      [](FaultWorld& w) {
          const KQVec3 position(0.776172698f, 0.0410375074f, 0.629183412f);
          const KQVec3 axis(6.28318024f, 0.221023947f, -1.25870848f);
          PhysicsJointV3InitialiseHinge(w.m_pJoint, &position, &axis, -NAN, -INFINITY);
      },
      nullptr, 1.0f / 60.0f },
    { "a rotation constraint with a NaN limit (seed 7)",
      [](FaultWorld& w) {
          PhysicsJointInitialiseRotationConstraint(w.m_pJoint, -1.17549435e-38f, 5.35772705f, 1e-30f, -1000000.0f,
                                                   NAN, 1.46493602f, 16777216.0f, 0.156725779f, 9.99999972e-10f);
      },
      nullptr, nullptr, 1.0f / 60.0f },
    { "a slider with an infinite end from a pre-process callback (the first run of seed 2)", nullptr,
      [](FaultWorld& w) {
          PhysicsJointInitialiseSlider(w.m_pJoint, -9.9999461e-41f, 1.10452449f, 1.40129846e-45f, -INFINITY, -0.0f,
                                       9.99999997e-07f, 0.506271601f, -1000000.0f, -0.595763206f);
      },
      nullptr, 0.0295574218f },
    // A shape rebuilt from a callback while the step was testing it: the pair test read the storage the rebuild had
    // freed. While the world is busy such a rebuild now changes nothing.
    { "the hull's convex part rebuilt from a pre-process callback (seed 4)", nullptr,
      [](FaultWorld& w) {
          const KQVec3 centre(1.85171449f, 5.97979164f, 4.66781712f);
          CollisionObjectConvexV3InitialiseAsACube(w.m_pConvex, &centre, 1e-30f);
      },
      nullptr, 0.00833333377f },
    { "the hull's compound and the ground rebuilt from a pre-process callback", nullptr,
      [](FaultWorld& w) {
          CollisionObjectComboInitialiseAsASphere(w.m_pCombo, 0.0f, 0.0f, 0.0f, 0.5f);
          CollisionObjectAABBMeshAddVertex(w.m_pGround, 1.0f, 2.0f, 3.0f);
          CollisionObjectAABBMeshFinishedAddingGeometry(w.m_pGround);
      },
      nullptr, 1.0f / 60.0f },
    // A body on a capsule with an infinite end and radius took the shape's centre, which is not a number, as its
    // centre of mass, and its frame with it.
    { "a body on a capsule of infinite end and radius, added to the world (seed 3)",
      [](FaultWorld& w) {
          const KQVec3 p0(-0.0585253909f, -0.984294891f, 0.166548669f);
          const KQVec3 p1(0.937436104f, -0.0f, -INFINITY);
          DynamicObjectV3InitialiseAsACapsule(w.m_pSpare, &p0, &p1, INFINITY);
          PhysicsAddDynamicObject(w.m_pSpare, 1);
      },
      nullptr, nullptr, 0.01f },
    // Pushes so large that the change of velocity overflowed: the class's impulse, a force with its torque, and the
    // contacts and rows of the world's passes. A change that is not finite is now not made.
    { "an impulse of the largest float from a pre-process callback (seed 8)", nullptr,
      [](FaultWorld& w) {
          DynamicObjectApplyImpulse(w.m_pBall, 1.5f, -FLT_MAX, 2.78353953f, 6.28318024f, 2.2244339f, 1e-30f);
      },
      nullptr, 0.00833333377f },
    { "a force at the largest float, applied over a negative step, from a pre-process callback (seed 5)", nullptr,
      [](FaultWorld& w) {
          DynamicObjectAccumulateForceAndTorque(w.m_pBox, 9.99999997e-07f, -2.0953989f, 6.28318024f, 2.59092808f,
                                                -9.9999461e-41f, FLT_MAX);
          DynamicObjectApplyForceAndTorqueToVelocities(w.m_pBox, -2.01130986f);
      },
      nullptr, 1.0f / 60.0f },
    // Frames whose rotation is no rotation came out of the body's re-orthonormalisation as NaN.
    { "a direct frame of infinity and the largest float from a pre-process callback (seed 6)", nullptr,
      [](FaultWorld& w) {
          const KQMFrame frame(KQ::Mat33(KQVec3(0.48020196f, 1.0f, 5.77536488f), KQVec3(-INFINITY, 0.49f, -0.58f),
                                         KQVec3(3.46711922f, 1.21517801f, 1e+09f)),
                               KQVec3(-FLT_MAX, 1e+09f, -1e-30f));
          DynamicObjectSetFrameDirect(w.m_pHull, &frame);
      },
      nullptr, 0.05f },
    { "a frame whose rotation is no rotation, a row past the largest float (seed 4)",
      [](FaultWorld& w) {
          const KQMFrame frame(KQ::Mat33(KQVec3(-1.0f, -FLT_MAX, 3.95020103f), KQVec3(2.20660114f, -1.0f, 1.5f),
                                         KQVec3(3.14159012f, 3.25928211f, 0.5f)),
                               KQVec3(-1.22998047f, 1.01356781f, -2.88555908f));
          DynamicObjectSetFrame(w.m_pBox, &frame);
      },
      nullptr, nullptr, 1.0f / 30.0f },
    // A joint removed from a callback was freed while the step still held its rows and walked its body's joints.
    // Removed while the world is busy, a joint is now broken at once and given back when the busy call ends.
    { "a breakable joint's bodies' joints all removed from a post-process callback (seed 7)",
      [](FaultWorld& w) {
          PhysicsJointSetBreakable(w.m_pJoint, 1);
          PhysicsJointSetBreakForce(w.m_pJoint, 1.0e-6f);
      },
      nullptr, [](FaultWorld& w) { DynamicObjectRemoveAllJoints(w.m_pBox); }, 1.0f / 60.0f },
    { "a joint removed from a pre-process callback", nullptr,
      [](FaultWorld& w) { DynamicObjectRemoveJoint(w.m_pBall, w.m_pJoint); }, nullptr, 1.0f / 60.0f },
    // Velocities from the next frame over a denormal step overflowed.
    { "the car's velocities from its next frame over a denormal step from a post-process callback", nullptr,
      nullptr, [](FaultWorld& w) { DynamicObjectApplyVelocityFromNextFrame(w.m_pCar, 1.40129846e-45f); }, 1e-30f },
    // Vectors finite but so long that their squares overflow (past about 1.8e19): a centre of mass turned by a
    // frame, a lever crossed with a row's normal, a velocity that the car's own update squares. Such a vector is now
    // refused by the setters as NaN is.
    { "a centre offset of the largest float from a post-process callback", nullptr, nullptr,
      [](FaultWorld& w) { DynamicObjectSetCenterOffset(w.m_pBox, -FLT_MAX, FLT_MAX, 3.14159012f); }, 1.0f / 120.0f },
    { "a ball and socket to the world anchored at minus the largest float (seed 3)",
      [](FaultWorld& w) {
          KQPhysicsJoint* pJoint = DynamicObjectAddWorldJoint(w.m_pHull);
          PhysicsJointInitialiseBallAndSocket(pJoint, -FLT_MAX, -1.63200951f, 1.0f, 1.0f, 2.31363392f, 6.28318024f,
                                              -1e-30f);
      },
      nullptr, nullptr, 1.0f / 120.0f },
    { "a velocity of the largest float",
      [](FaultWorld& w) { DynamicObjectSetLinearVelocity(w.m_pCar, 2.3f, FLT_MAX, -5.2f); }, nullptr, nullptr,
      1.0f / 60.0f },
    { "an impulse of 1e30 on the car", [](FaultWorld& w) {
          DynamicObjectApplyImpulse(w.m_pCar, 1.15f, -1.2e-38f, -1.0e30f, -5.94f, 0.0f, 4.26f); },
      nullptr, nullptr, 1.0f / 60.0f },
    // The contacts of pairs outside the groups (a ghost's) were called back through a pointer read once before
    // the loop: a callback that set none left the next call going through null.
    { "the post-process callback set to none from itself, at the ghosts' contacts (seed 23)",
      [](FaultWorld& w) {
          DynamicObjectRemoveJoint(w.m_pBall, w.m_pJoint);
          for (KQDynamicObject* pBody : { w.m_pBall, w.m_pBox, w.m_pHull })
              DynamicObjectSetGhost(pBody, 1);
      },
      nullptr, [](FaultWorld&) { PhysicsSetPostProcessCollisionCallBack(nullptr); }, 1.0f / 60.0f },
    // A body outside the world that took a new shape let go of its joints at once, among them the next joint of
    // the body in the world whose joint rows were being handed over: the step then read the freed joint.
    { "the spare body, jointed to the ball, given a new shape at the ball's joint rows (seed 5045)",
      [](FaultWorld& w) {
          DynamicObjectInitialiseAsASphere(w.m_pSpare, 0.0f, 0.0f, 0.0f, 0.5f);
          KQPhysicsJoint* pJoint = DynamicObjectAddJoint(w.m_pBall, w.m_pSpare);
          PhysicsJointInitialiseBallAndSocket(pJoint, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, JointLimitDisabled());
      },
      [](FaultWorld& w) { DynamicObjectInitialiseAsABox(w.m_pSpare, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f); }, nullptr,
      1.0f / 60.0f },
    // Each of a vehicle's sub-steps adds a finite push, and a tank of the least mass under the largest gravity
    // multiplier, deriving its velocities from a next frame (so that no speed limit applies between its sub-steps),
    // added 3e36 m/s over each of 539 sub-steps: the sum overflowed. A push whose sum overflows is now not made.
    { "the tank of the least mass under the largest gravity multiplier, stepped 1.8 s (seed 6024)",
      [](FaultWorld& w) {
          DynamicObjectSetMass(w.m_pTank, 0.0f);
          DynamicObjectSetGravityMult(w.m_pTank, FLT_MAX);
          DynamicObjectSetFindVelocityFromNextFrame(w.m_pTank, 1);
      },
      nullptr, nullptr, 1.8f },
    { "a gravity with a NaN from a post-process callback (seed 9)", nullptr, nullptr,
      [](FaultWorld&) {
          const KQVec3 g(-1.51844931f, 1.5f, -NAN);
          PhysicsV3SetGravity(&g);
      },
      0.00833333377f },
};
} // namespace

TEST(FlatRandomProgramFaults, EachLeavesTheMovingBodiesFinite)
{
    for (const FaultCase& c : k_faults)
    {
        SCOPED_TRACE(c.pName);
        FaultWorld w;
        s_pWorld = &w;
        BuildWorld(w);
        PhysicsUpdate(1.0f / 60.0f);
        if (c.pCalls != nullptr)
            c.pCalls(w);
        s_pDuringPreProcess = c.pDuringPreProcess;
        s_bAtTheHull = strstr(c.pName, "hull") != nullptr;
        s_bAtAJointRow = strstr(c.pName, "joint rows") != nullptr;
        s_pDuringPostProcess = c.pDuringPostProcess;
        for (int step = 0; step < 3; ++step)
        {
            PhysicsUpdate(c.fDt);
            EXPECT_EQ(nullptr, FlatRandom::FindNonFiniteBody()) << "after step " << step;
        }
        EndWorld(w);
        s_pWorld = nullptr;
    }
}
