// Every flat body function given a null body: nothing changes, every result is zero (0, null, zero vectors,
// matrices, frames, boxes and OpenGL matrices; a missing shape's type is 8), the registers stay as they were and no
// block is taken. The other arguments are valid, so only the missing body is tested.
#include "flat/FlatHandleChecks.h"
#include "kq/kqflat.h"

namespace
{
using FlatTest::NullCase;

// The cases are lambdas with an empty capture list, so they can reach an input only if it has
// static storage; moved into the test body, this vector would no longer compile there. Its 1, 2
// and 3 are non-zero and differ, so a function that hands its input on when there is no body
// leaves (1, 2, 3) in the output, where V3Rotate, V3Transform and V3GetVelocityAtWorldPosition
// must report a zero vector. It is const because the same object serves many rows, sometimes two
// or three times in one call.
const KQ::Vec3 k_v3Input = FlatTest::Marked(1.0f, 2.0f, 3.0f);
// A turn about all three axes and a translation of (1, 2, 3), so neither part is zero or the
// identity. It is only ever read, by SetFrame, SetFrameDirect and AABBInitialiseAsAnOrientedBox;
// the frame getters write into the Out of their own case instead, so one row cannot alter the
// input of another.
const KQ::MFrame k_frameInput(KQ::EulerAngles(0.1f, 0.2f, 0.3f).GetAsMat33(), KQ::Vec3(1.0f, 2.0f, 3.0f));
// The second vector is 0.5 on each axis, below the 1, 2 and 3 of the first, so the pair cannot be
// a low and a high corner; read that way the box would be inside out and no longer a valid
// argument.
const KQ::AABB k_boxInput(KQ::Vec3(1.0f, 2.0f, 3.0f), KQ::Vec3(0.5f, 0.5f, 0.5f));
// Not const, unlike the inputs above, because it is passed as the other body of AddJoint and
// IsAllowedToCollideWith and as the pointer of SetUserData. The rows share this one object and
// nothing resets it between them, which works only as long as a call with a null body leaves its
// other arguments alone: a joint attached here by one row would still be there for the rows that
// follow.
KQ::DynamicObject s_other;      // a valid other body or user datum

// Each row pairs a function's name, less its DynamicObject prefix, with a lambda that makes the
// call and returns whether the result was right. Three kinds of row occur. A call with nothing to
// return gives true, so the row itself only shows that the call came back. A returned value is
// compared in place with 0, 0.0f or nullptr, or with 8 for the shape type. A result written
// through pointers goes into a fresh Out, whose matching Zero method decides. A new body function
// needs a row of its own here, as nothing else in the table would cover it.
const NullCase k_nullBodyCases[] =
{
    { "Release", [] { DynamicObjectRelease(nullptr); return true; } },
    { "Initialise", [] { DynamicObjectInitialise(nullptr, nullptr); return true; } },
    { "Update", [] { DynamicObjectUpdate(nullptr, 1.0f); return true; } },
    { "ApplyVelocityToNextFrame", [] { DynamicObjectApplyVelocityToNextFrame(nullptr, 1.0f); return true; } },
    { "InitialiseAsACube", [] { DynamicObjectInitialiseAsACube(nullptr, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseAsACube", [] { DynamicObjectV3InitialiseAsACube(nullptr, &k_v3Input, 1.0f); return true; } },
    { "InitialiseAsABox",
      [] { DynamicObjectInitialiseAsABox(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseAsABox", [] { DynamicObjectV3InitialiseAsABox(nullptr, &k_v3Input, &k_v3Input); return true; } },
    { "AABBInitialiseAsABox", [] { DynamicObjectAABBInitialiseAsABox(nullptr, &k_boxInput); return true; } },
    { "InitialiseAsAnOrientedCube",
      []
      {
          // Ten floats stand for what the V3 form below takes as two vectors and four floats: 3 +
          // 1 + 3 + 3 = 10. All are the same value, so this row would not notice two arguments in
          // the wrong order; it is about the missing body alone.
          DynamicObjectInitialiseAsAnOrientedCube(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
          // There is no result to look at, so true only says that the call returned. The same
          // holds for every row that ends this way.
          return true;
      } },
    { "V3InitialiseAsAnOrientedCube",
      []
      {
          // The vector before the single float and the one after it are the same object, which is
          // fine here because the function takes them by pointer and must not get as far as using
          // them. The null body has to be noticed although every other pointer is good.
          DynamicObjectV3InitialiseAsAnOrientedCube(nullptr, &k_v3Input, 1.0f, &k_v3Input, 1.0f, 1.0f, 1.0f);
          return true;
      } },
    { "InitialiseAsAnOrientedBox",
      []
      {
          // Twelve floats, two more than the oriented cube takes: the cube's single size becomes
          // three, so the count goes from 3 + 1 + 3 + 3 = 10 to 3 + 3 + 3 + 3 = 12. A row with one
          // float too few would not compile, unless the function had default arguments.
          DynamicObjectInitialiseAsAnOrientedBox(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                 1.0f, 1.0f);
          return true;
      } },
    { "V3InitialiseAsAnOrientedBox",
      []
      {
          // Three vectors and three floats, the same twelve numbers as the plain form above. One
          // vector fills all three places, so the addresses are equal as well as the values.
          DynamicObjectV3InitialiseAsAnOrientedBox(nullptr, &k_v3Input, &k_v3Input, &k_v3Input, 1.0f, 1.0f, 1.0f);
          return true;
      } },
    { "AABBInitialiseAsAnOrientedBox",
      [] { DynamicObjectAABBInitialiseAsAnOrientedBox(nullptr, &k_boxInput, &k_frameInput); return true; } },
    { "InitialiseAsASphere", [] { DynamicObjectInitialiseAsASphere(nullptr, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseAsASphere", [] { DynamicObjectV3InitialiseAsASphere(nullptr, &k_v3Input, 1.0f); return true; } },
    { "InitialiseAsACylinder",
      [] { DynamicObjectInitialiseAsACylinder(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseAsACylinder",
      [] { DynamicObjectV3InitialiseAsACylinder(nullptr, &k_v3Input, &k_v3Input, 1.0f); return true; } },
    { "InitialiseAsACapsule",
      [] { DynamicObjectInitialiseAsACapsule(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseAsACapsule",
      [] { DynamicObjectV3InitialiseAsACapsule(nullptr, &k_v3Input, &k_v3Input, 1.0f); return true; } },
    { "GetFrame", [] { FlatTest::Out o; DynamicObjectGetFrame(nullptr, &o.frame); return o.ZeroFrame(); } },
    { "GetGraphicsFrame",
      [] { FlatTest::Out o; DynamicObjectGetGraphicsFrame(nullptr, &o.frame); return o.ZeroFrame(); } },
    { "GetNextFrame", [] { FlatTest::Out o; DynamicObjectGetNextFrame(nullptr, &o.frame); return o.ZeroFrame(); } },
    { "GetPreviousFrame",
      [] { FlatTest::Out o; DynamicObjectGetPreviousFrame(nullptr, &o.frame); return o.ZeroFrame(); } },
    { "SetFrame", [] { DynamicObjectSetFrame(nullptr, &k_frameInput); return true; } },
    { "SetFrameDirect", [] { DynamicObjectSetFrameDirect(nullptr, &k_frameInput); return true; } },
    { "GetCenterOfMass", [] { FlatTest::Out o; DynamicObjectGetCenterOfMass(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetNextCenterOfMass",
      [] { FlatTest::Out o; DynamicObjectGetNextCenterOfMass(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetFrameRotation",
      [] { FlatTest::Out o; DynamicObjectGetFrameRotation(nullptr, &o.m33); return o.ZeroMat33(); } },
    { "GetNextFrameRotation",
      [] { FlatTest::Out o; DynamicObjectGetNextFrameRotation(nullptr, &o.m33); return o.ZeroMat33(); } },
    { "GetFrameRotationTransposeAsInverse",
      [] { FlatTest::Out o; DynamicObjectGetFrameRotationTransposeAsInverse(nullptr, &o.m33); return o.ZeroMat33(); } },
    { "GetFrameRotationV3X",
      [] { FlatTest::Out o; DynamicObjectGetFrameRotationV3X(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetFrameRotationV3Y",
      [] { FlatTest::Out o; DynamicObjectGetFrameRotationV3Y(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetFrameRotationV3Z",
      [] { FlatTest::Out o; DynamicObjectGetFrameRotationV3Z(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetNextFrameRotationV3X",
      [] { FlatTest::Out o; DynamicObjectGetNextFrameRotationV3X(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetNextFrameRotationV3Y",
      [] { FlatTest::Out o; DynamicObjectGetNextFrameRotationV3Y(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetNextFrameRotationV3Z",
      [] { FlatTest::Out o; DynamicObjectGetNextFrameRotationV3Z(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetWorldAABB", [] { FlatTest::Out o; DynamicObjectGetWorldAABB(nullptr, &o.box); return o.ZeroBox(); } },
    { "SetPosition", [] { DynamicObjectSetPosition(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetPosition", [] { DynamicObjectV3SetPosition(nullptr, &k_v3Input); return true; } },
    { "GetPosition",
      [] { FlatTest::Out o; DynamicObjectGetPosition(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetPosition", [] { FlatTest::Out o; DynamicObjectV3GetPosition(nullptr, &o.v); return o.ZeroV3(); } },
    { "SetRotation", [] { DynamicObjectSetRotation(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "SetRotationD", [] { DynamicObjectSetRotationD(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "GetRotation",
      [] { FlatTest::Out o; DynamicObjectGetRotation(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetRotationD",
      [] { FlatTest::Out o; DynamicObjectGetRotationD(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "Rotate",
      [] { FlatTest::Out o; DynamicObjectRotate(nullptr, 1.0f, 1.0f, 1.0f, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3Rotate", [] { FlatTest::Out o; DynamicObjectV3Rotate(nullptr, &k_v3Input, &o.v); return o.ZeroV3(); } },
    { "Transform",
      []
      {
          // Out has a member for each form a result can take: x, y and z, a vector, a matrix, a
          // frame, a box and sixteen floats. It is local to the lambda, so each case starts with
          // its own, and a zero left by an earlier row can never be taken for this row's result.
          FlatTest::Out o;
          // The point (1, 1, 1) matters here: a function that treated a missing body as one at the
          // origin with no turn would give (1, 1, 1) back, and the check for zero would fail. With
          // a zero point that mistake would pass unseen.
          DynamicObjectTransform(nullptr, 1.0f, 1.0f, 1.0f, &o.x, &o.y, &o.z);
          // The Zero method has to match the members the call wrote: ZeroPlain goes with x, y and
          // z, ZeroV3 with v, ZeroMat33 with m33, ZeroFrame with frame, ZeroBox with box and
          // ZeroM16 with m16. Asking the wrong one would judge a member that this call never
          // received.
          return o.ZeroPlain();
      } },
    { "V3Transform", [] { FlatTest::Out o; DynamicObjectV3Transform(nullptr, &k_v3Input, &o.v); return o.ZeroV3(); } },
    { "GetOpenGLMatrix", [] { FlatTest::Out o; DynamicObjectGetOpenGLMatrix(nullptr, o.m16); return o.ZeroM16(); } },
    { "GetOpenGLFrame", [] { FlatTest::Out o; DynamicObjectGetOpenGLFrame(nullptr, o.m16); return o.ZeroM16(); } },
    { "MultOpenGLMatrix", [] { DynamicObjectMultOpenGLMatrix(nullptr); return true; } },
    { "SetMass", [] { DynamicObjectSetMass(nullptr, 1.0f); return true; } },
    { "GetMass", [] { return DynamicObjectGetMass(nullptr) == 0.0f; } },
    { "GetInverseMass", [] { return DynamicObjectGetInverseMass(nullptr) == 0.0f; } },
    { "SetCenterOffset", [] { DynamicObjectSetCenterOffset(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetCenterOffset", [] { DynamicObjectV3SetCenterOffset(nullptr, &k_v3Input); return true; } },
    { "GetCenterOffset",
      [] { FlatTest::Out o; DynamicObjectGetCenterOffset(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetCenterOffset", [] { FlatTest::Out o; DynamicObjectV3GetCenterOffset(nullptr, &o.v); return o.ZeroV3(); } },
    { "SetFriction", [] { DynamicObjectSetFriction(nullptr, 1.0f); return true; } },
    { "GetFriction", [] { return DynamicObjectGetFriction(nullptr) == 0.0f; } },
    { "SetRestitution", [] { DynamicObjectSetRestitution(nullptr, 1.0f); return true; } },
    { "GetRestitution", [] { return DynamicObjectGetRestitution(nullptr) == 0.0f; } },
    { "SetGravityMult", [] { DynamicObjectSetGravityMult(nullptr, 1.0f); return true; } },
    { "GetGravityMult", [] { return DynamicObjectGetGravityMult(nullptr) == 0.0f; } },
    { "SetRestTimeMultiplier", [] { DynamicObjectSetRestTimeMultiplier(nullptr, 1.0f); return true; } },
    { "GetRestTimeMultiplier", [] { return DynamicObjectGetRestTimeMultiplier(nullptr) == 0.0f; } },
    { "SetUserData", [] { DynamicObjectSetUserData(nullptr, &s_other); return true; } },
    { "GetUserData", [] { return DynamicObjectGetUserData(nullptr) == nullptr; } },
    { "SetVisible", [] { DynamicObjectSetVisible(nullptr, 0); return true; } },
    { "IsVisible", [] { return DynamicObjectIsVisible(nullptr) == 0; } },
    { "SetRotationDisabled", [] { DynamicObjectSetRotationDisabled(nullptr, 0); return true; } },
    { "IsRotationDisabled", [] { return DynamicObjectIsRotationDisabled(nullptr) == 0; } },
    { "SetMovementDisabled", [] { DynamicObjectSetMovementDisabled(nullptr, 0); return true; } },
    { "IsMovementDisabled", [] { return DynamicObjectIsMovementDisabled(nullptr) == 0; } },
    { "SetInfiniteMass", [] { DynamicObjectSetInfiniteMass(nullptr, 0); return true; } },
    { "IsInfiniteMass", [] { return DynamicObjectIsInfiniteMass(nullptr) == 0; } },
    { "SetForceFastSolverEnabled", [] { DynamicObjectSetForceFastSolverEnabled(nullptr, 0); return true; } },
    { "IsForceFastSolverEnabled", [] { return DynamicObjectIsForceFastSolverEnabled(nullptr) == 0; } },
    { "SetAllDampingDisabled", [] { DynamicObjectSetAllDampingDisabled(nullptr, 0); return true; } },
    { "IsAllDampingDisabled", [] { return DynamicObjectIsAllDampingDisabled(nullptr) == 0; } },
    { "SetExtraStability", [] { DynamicObjectSetExtraStability(nullptr, 0); return true; } },
    { "IsExtraStability", [] { return DynamicObjectIsExtraStability(nullptr) == 0; } },
    { "SetRigidFrictionDisabled", [] { DynamicObjectSetRigidFrictionDisabled(nullptr, 0); return true; } },
    { "IsRigidFrictionDisabled", [] { return DynamicObjectIsRigidFrictionDisabled(nullptr) == 0; } },
    { "SetCollisionDisabled", [] { DynamicObjectSetCollisionDisabled(nullptr, 0); return true; } },
    { "IsCollisionDisabled", [] { return DynamicObjectIsCollisionDisabled(nullptr) == 0; } },
    { "SetUpdateDisabled", [] { DynamicObjectSetUpdateDisabled(nullptr, 0); return true; } },
    { "IsUpdateDisabled", [] { return DynamicObjectIsUpdateDisabled(nullptr) == 0; } },
    { "SetGhost", [] { DynamicObjectSetGhost(nullptr, 0); return true; } },
    { "IsGhost", [] { return DynamicObjectIsGhost(nullptr) == 0; } },
    { "SetFindVelocityFromNextFrame", [] { DynamicObjectSetFindVelocityFromNextFrame(nullptr, 0); return true; } },
    { "GetFindVelocityFromNextFrame", [] { return DynamicObjectGetFindVelocityFromNextFrame(nullptr) == 0; } },
    { "IsWorldObject", [] { return DynamicObjectIsWorldObject(nullptr) == 0; } },
    { "IsInMovingList", [] { return DynamicObjectIsInMovingList(nullptr) == 0; } },
    { "SetToMoving", [] { DynamicObjectSetToMoving(nullptr, 0); return true; } },
    { "SetToResting", [] { DynamicObjectSetToResting(nullptr); return true; } },
    { "SetLinearVelocity", [] { DynamicObjectSetLinearVelocity(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetLinearVelocity", [] { DynamicObjectV3SetLinearVelocity(nullptr, &k_v3Input); return true; } },
    { "GetLinearVelocity",
      [] { FlatTest::Out o; DynamicObjectGetLinearVelocity(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetLinearVelocity",
      [] { FlatTest::Out o; DynamicObjectV3GetLinearVelocity(nullptr, &o.v); return o.ZeroV3(); } },
    { "SetAngularVelocity", [] { DynamicObjectSetAngularVelocity(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetAngularVelocity", [] { DynamicObjectV3SetAngularVelocity(nullptr, &k_v3Input); return true; } },
    { "GetAngularVelocity",
      [] { FlatTest::Out o; DynamicObjectGetAngularVelocity(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetAngularVelocity",
      [] { FlatTest::Out o; DynamicObjectV3GetAngularVelocity(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetVelocityAtWorldPosition",
      []
      {
          FlatTest::Out o;
          // The first three floats are the world position asked about and the last three arguments
          // are where the velocity goes. With no body there is no motion at any point, so the
          // expected answer is zero whatever the position; a position other than zero also shows
          // up a function that returns it unchanged.
          DynamicObjectGetVelocityAtWorldPosition(nullptr, 1.0f, 1.0f, 1.0f, &o.x, &o.y, &o.z);
          return o.ZeroPlain();
      } },
    { "V3GetVelocityAtWorldPosition",
      []
      {
          FlatTest::Out o;
          // Input and output are separate vectors. If o.v were passed for both, a result of zero
          // could not be told from an input that was zero to start with, and the const input could
          // not be used at all.
          DynamicObjectV3GetVelocityAtWorldPosition(nullptr, &k_v3Input, &o.v);
          // ZeroV3 looks at the vector form, since this function writes o.v and never touches o.x,
          // o.y or o.z.
          return o.ZeroV3();
      } },
    { "ApplyImpulse", [] { DynamicObjectApplyImpulse(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3ApplyImpulse", [] { DynamicObjectV3ApplyImpulse(nullptr, &k_v3Input, &k_v3Input); return true; } },
    { "ApplyLinearImpulse", [] { DynamicObjectApplyLinearImpulse(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3ApplyLinearImpulse", [] { DynamicObjectV3ApplyLinearImpulse(nullptr, &k_v3Input); return true; } },
    { "ApplyAngularImpulse", [] { DynamicObjectApplyAngularImpulse(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3ApplyAngularImpulse", [] { DynamicObjectV3ApplyAngularImpulse(nullptr, &k_v3Input); return true; } },
    { "AccumulateGravity", [] { DynamicObjectAccumulateGravity(nullptr); return true; } },
    { "AccumulateForceAndTorque",
      [] { DynamicObjectAccumulateForceAndTorque(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3AccumulateForceAndTorque",
      [] { DynamicObjectV3AccumulateForceAndTorque(nullptr, &k_v3Input, &k_v3Input); return true; } },
    { "AccumulateLinearForce", [] { DynamicObjectAccumulateLinearForce(nullptr, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3AccumulateLinearForce", [] { DynamicObjectV3AccumulateLinearForce(nullptr, &k_v3Input); return true; } },
    { "ApplyForceAndTorqueToVelocities",
      [] { DynamicObjectApplyForceAndTorqueToVelocities(nullptr, 1.0f); return true; } },
    { "ClearForceAndTorque", [] { DynamicObjectClearForceAndTorque(nullptr); return true; } },
    { "AssertForceAndTorqueCleared", [] { DynamicObjectAssertForceAndTorqueCleared(nullptr); return true; } },
    { "ApplyVelocityFromNextFrame", [] { DynamicObjectApplyVelocityFromNextFrame(nullptr, 1.0f); return true; } },
    { "ApplyNextFrame", [] { DynamicObjectApplyNextFrame(nullptr); return true; } },
    { "UpdateWorldSpaceInertialTensor", [] { DynamicObjectUpdateWorldSpaceInertialTensor(nullptr); return true; } },
    { "GetNumLineCollisions", [] { return DynamicObjectGetNumLineCollisions(nullptr) == 0; } },
    { "GetLineCollision", [] { return DynamicObjectGetLineCollision(nullptr, 0) == nullptr; } },
    { "LineCollisionsGetIntersectionDepth",
      [] { return DynamicObjectLineCollisionsGetIntersectionDepth(nullptr, 0) == 0.0f; } },
    { "LineCollisionsGetAttribute", [] { return DynamicObjectLineCollisionsGetAttribute(nullptr, 0) == 0; } },
    { "LineCollisionsGetPosition",
      []
      {
          FlatTest::Out o;
          // GetNumLineCollisions reports 0 for a null body, so there is no entry to read here, yet
          // the caller still gets a defined position. The body has to be tested before the second
          // argument is used, because the list it refers to is reached through the body.
          DynamicObjectLineCollisionsGetPosition(nullptr, 0, &o.x, &o.y, &o.z);
          return o.ZeroPlain();
      } },
    { "LineCollisionsV3GetPosition",
      [] { FlatTest::Out o; DynamicObjectLineCollisionsV3GetPosition(nullptr, 0, &o.v); return o.ZeroV3(); } },
    { "LineCollisionsGetWorldPosition",
      []
      {
          FlatTest::Out o;
          // A world position cannot be worked out without a body, so zero stands for no answer and
          // not for a place. A caller cannot tell it from a real contact at the origin and has to
          // ask for the number of collisions first.
          DynamicObjectLineCollisionsGetWorldPosition(nullptr, 0, &o.x, &o.y, &o.z);
          return o.ZeroPlain();
      } },
    { "LineCollisionsV3GetWorldPosition",
      [] { FlatTest::Out o; DynamicObjectLineCollisionsV3GetWorldPosition(nullptr, 0, &o.v); return o.ZeroV3(); } },
    { "LineCollisionsGetNormal",
      []
      {
          FlatTest::Out o;
          // A zero normal has no length, so unlike a real normal it gives no direction; code that
          // divides by its length or pushes along it must rule out the null body beforehand.
          DynamicObjectLineCollisionsGetNormal(nullptr, 0, &o.x, &o.y, &o.z);
          // All three floats count towards the result, so writing only some of them as zero is not
          // enough.
          return o.ZeroPlain();
      } },
    { "LineCollisionsV3GetNormal",
      [] { FlatTest::Out o; DynamicObjectLineCollisionsV3GetNormal(nullptr, 0, &o.v); return o.ZeroV3(); } },
    { "LineCollisionsGetDynamicObject",
      [] { return DynamicObjectLineCollisionsGetDynamicObject(nullptr, 0) == nullptr; } },
    { "LineCollisionsGetCollisionObject",
      [] { return DynamicObjectLineCollisionsGetCollisionObject(nullptr, 0) == nullptr; } },
    { "LineCollisionsGetCollisionObjectType",
      [] { return DynamicObjectLineCollisionsGetCollisionObjectType(nullptr, 0) == 8; } },
    { "AdjustLineCollisionFromNextFrame",
      [] { DynamicObjectAdjustLineCollisionFromNextFrame(nullptr, 0); return true; } },
    { "ClearLineIntersections", [] { DynamicObjectClearLineIntersections(nullptr); return true; } },
    { "AddJoint", [] { return DynamicObjectAddJoint(nullptr, &s_other) == nullptr; } },
    { "AddWorldJoint", [] { return DynamicObjectAddWorldJoint(nullptr) == nullptr; } },
    { "RemoveJoint", [] { DynamicObjectRemoveJoint(nullptr, nullptr); return true; } },
    { "RemoveAllJoints", [] { DynamicObjectRemoveAllJoints(nullptr); return true; } },
    { "SetUserGroup", [] { DynamicObjectSetUserGroup(nullptr, 0); return true; } },
    { "GetUserGroup", [] { return DynamicObjectGetUserGroup(nullptr) == 0; } },
    { "SetUserGroupItemId", [] { DynamicObjectSetUserGroupItemId(nullptr, 0); return true; } },
    { "GetUserGroupItemId", [] { return DynamicObjectGetUserGroupItemId(nullptr) == 0; } },
    { "DisallowCollisionWithUserGroupItemId",
      [] { DynamicObjectDisallowCollisionWithUserGroupItemId(nullptr, 0); return true; } },
    { "AllowCollisionWithUserGroupItemId",
      [] { DynamicObjectAllowCollisionWithUserGroupItemId(nullptr, 0); return true; } },
    { "IsAllowedToCollideWith", [] { return DynamicObjectIsAllowedToCollideWith(nullptr, &s_other) == 0; } },
};
} // namespace

// A single test walks the whole table, so the rows run in one process one after the other. A
// function that reads through the null pointer would end the run there, and the rows after it
// would go unchecked until that one is put right.
TEST(FlatBodyHandles, ANullBodyChangesNothingAndReportsZero)
{
    // The array is passed without a count, so a row added to the table is picked up with no change
    // here.
    FlatTest::CheckNullCases(k_nullBodyCases);
}
