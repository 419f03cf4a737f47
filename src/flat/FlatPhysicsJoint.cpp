// FlatPhysicsJoint.cpp
//
// The flat joint set-ups: each converts its floats and calls the joint's set-up of the same name. Orientations
// arrive as Euler angles (radians) and become rotations through Mat33::Initialise; minimum and maximum angles are
// Euler angles as they stand.
#include "flat/FlatHandleRules.h"
#include "kq/dynamics/PhysicsJoint.h"
#include <float.h>

using KQ::EulerAngles;
using KQ::Vec3;

namespace
{
// Turns three Euler angles in radians into a rotation matrix for the set-ups that need a full
// frame of axes. Degrees must be converted by the caller. The matrix comes back by value, so as an
// argument it lives until the set-up call ends. Three zero angles give the identity rotation.
KQ::Mat33 Orientation(float ax, float ay, float az)
{
    KQ::Mat33 orientation;
    orientation.Initialise(EulerAngles(ax, ay, az));
    return orientation;
}
} // namespace

// The floats are grouped in threes, position first and then the centre direction. The direction is
// not normalised here, and maxAngle goes on without a range check.
void PhysicsJointInitialiseBallAndSocket(KQ::PhysicsJoint* joint, float px, float py, float pz, float dx, float dy,
                                         float dz, float maxAngle)
{
    if (joint != nullptr)
        joint->InitialiseBallAndSocket(Vec3(px, py, pz), Vec3(dx, dy, dz), maxAngle);
}

// Both vectors are dereferenced only once the joint is known to be there: with a null joint they
// are never read, with a real one they must be valid.
void PhysicsJointV3InitialiseBallAndSocket(KQ::PhysicsJoint* joint, const KQ::Vec3* position,
                                           const KQ::Vec3* centreDirection, float maxAngle)
{
    if (joint != nullptr)
        joint->InitialiseBallAndSocket(*position, *centreDirection, maxAngle);
}

// Here ax, ay and az are the components of the hinge axis, not angles, so they bypass Orientation
// although that helper uses the same parameter names.
void PhysicsJointInitialiseHinge(KQ::PhysicsJoint* joint, float px, float py, float pz, float ax, float ay, float az,
                                 float minAngle, float maxAngle)
{
    if (joint != nullptr)
        joint->InitialiseHinge(Vec3(px, py, pz), Vec3(ax, ay, az), minAngle, maxAngle);
}

// The order of minAngle and maxAngle is not checked; they are passed on as given.
void PhysicsJointV3InitialiseHinge(KQ::PhysicsJoint* joint, const KQ::Vec3* position, const KQ::Vec3* axis,
                                   float minAngle, float maxAngle)
{
    if (joint != nullptr)
        joint->InitialiseHinge(*position, *axis, minAngle, maxAngle);
}

// The second group of floats is an orientation and goes through Orientation, unlike the plain ball
// and socket, whose second group is a direction vector.
void PhysicsJointInitialiseLimitedBallAndSocket(KQ::PhysicsJoint* joint, float px, float py, float pz, float ox,
                                                float oy, float oz, float a, float b)
{
    if (joint != nullptr)
        joint->InitialiseLimitedBallAndSocket(Vec3(px, py, pz), Orientation(ox, oy, oz), a, b);
}

void PhysicsJointV3InitialiseLimitedBallAndSocket(KQ::PhysicsJoint* joint, const KQ::Vec3* position, float ox,
                                                  float oy, float oz, float a, float b)
{
    if (joint != nullptr)
        joint->InitialiseLimitedBallAndSocket(*position, Orientation(ox, oy, oz), a, b);
}

// The limits come in pairs, a minimum and maximum for each axis in turn, whereas the rotation and
// Euler constraints take three minima and then three maxima. Limits of ±0.5 about x alone are
// (-0.5, 0.5, 0, 0, 0, 0) here and (-0.5, 0, 0, 0.5, 0, 0) there. All are floats, so the compiler
// cannot catch a mix-up.
void PhysicsJointInitialiseSquareSocket(KQ::PhysicsJoint* joint, float px, float py, float pz, float ox, float oy,
                                        float oz, float minX, float maxX, float minY, float maxY, float minZ,
                                        float maxZ)
{
    if (joint != nullptr)
        joint->InitialiseSquareSocket(Vec3(px, py, pz), Orientation(ox, oy, oz), minX, maxX, minY, maxY, minZ, maxZ);
}

void PhysicsJointV3InitialiseSquareSocket(KQ::PhysicsJoint* joint, const KQ::Vec3* position, float ox, float oy,
                                          float oz, float minX, float maxX, float minY, float maxY, float minZ,
                                          float maxZ)
{
    if (joint != nullptr)
        joint->InitialiseSquareSocket(*position, Orientation(ox, oy, oz), minX, maxX, minY, maxY, minZ, maxZ);
}

// The nine floats are three points: one on object A, then slider positions 0 and 1. Keep that
// order, since the two positions have separate getters.
void PhysicsJointInitialiseSlider(KQ::PhysicsJoint* joint, float ax, float ay, float az, float x0, float y0,
                                  float z0, float x1, float y1, float z1)
{
    if (joint != nullptr)
        joint->InitialiseSlider(Vec3(ax, ay, az), Vec3(x0, y0, z0), Vec3(x1, y1, z1));
}

void PhysicsJointV3InitialiseSlider(KQ::PhysicsJoint* joint, const KQ::Vec3* pointOnA,
                                    const KQ::Vec3* sliderPosition0, const KQ::Vec3* sliderPosition1)
{
    if (joint != nullptr)
        joint->InitialiseSlider(*pointOnA, *sliderPosition0, *sliderPosition1);
}

// There is no position argument: only an orientation and the two sets of angles, all minima before
// all maxima. The limits stay EulerAngles and are not turned into matrices.
void PhysicsJointInitialiseRotationConstraint(KQ::PhysicsJoint* joint, float ox, float oy, float oz, float minX,
                                              float minY, float minZ, float maxX, float maxY, float maxZ)
{
    if (joint != nullptr)
        joint->InitialiseRotationConstraint(Orientation(ox, oy, oz), EulerAngles(minX, minY, minZ),
                                            EulerAngles(maxX, maxY, maxZ));
}

void PhysicsJointInitialiseVectorConstraint(KQ::PhysicsJoint* joint, float dx, float dy, float dz, float maxAngle)
{
    if (joint != nullptr)
        joint->InitialiseVectorConstraint(Vec3(dx, dy, dz), maxAngle);
}

void PhysicsJointV3InitialiseVectorConstraint(KQ::PhysicsJoint* joint, const KQ::Vec3* direction, float maxAngle)
{
    if (joint != nullptr)
        joint->InitialiseVectorConstraint(*direction, maxAngle);
}

// The rotation constraint's arguments with a position in front, and the limits in the same order,
// minima first.
void PhysicsJointInitialiseEulerConstraint(KQ::PhysicsJoint* joint, float px, float py, float pz, float ox, float oy,
                                           float oz, float minX, float minY, float minZ, float maxX, float maxY,
                                           float maxZ)
{
    if (joint != nullptr)
        joint->InitialiseEulerConstraint(Vec3(px, py, pz), Orientation(ox, oy, oz), EulerAngles(minX, minY, minZ),
                                         EulerAngles(maxX, maxY, maxZ));
}

// Only the position is a vector pointer in this form; the orientation and the limits are still
// separate floats.
void PhysicsJointV3InitialiseEulerConstraint(KQ::PhysicsJoint* joint, const KQ::Vec3* position, float ox, float oy,
                                             float oz, float minX, float minY, float minZ, float maxX, float maxY,
                                             float maxZ)
{
    if (joint != nullptr)
        joint->InitialiseEulerConstraint(*position, Orientation(ox, oy, oz), EulerAngles(minX, minY, minZ),
                                         EulerAngles(maxX, maxY, maxZ));
}

// The largest finite float (bits 0x7F7FFFFF): an angle no joint reaches, so a limit of it never acts.
float JointLimitDisabled()
{
    // Being finite, it gives 0 when multiplied by 0, where an infinity would give NaN.
    return FLT_MAX;
}
