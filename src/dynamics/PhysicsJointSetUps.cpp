// PhysicsJointSetUps.cpp
//
// The set-ups that give a joint its type and geometry, three levels to each family: the world form reads the two
// bodies' current frames and carries world data into their spaces (a point p to (p - t)·Rᵀ, a direction d to d·Rᵀ;
// the world side, with no body B, keeps world values), the Ex form takes body-space data with the joint's world
// frame M and the two rotations and stores M·R_Aᵀ and M·R_Bᵀ, and the ResetAsType form stores body-space data and
// one orientation for both sides as given.
//
// A set-up whose data are not all finite (their vectors measurable) leaves the joint as it was. Every other set-up
// writes the type and the whole flag word, 0: the joint is no longer broken, and solid sides, no-collision and
// breakable are cleared too, so the host sets them after the set-up. It zeroes the current angles
// (the slider's are kept), leaves every field it does not name, and ends by invalidating the pairs of both bodies,
// whose stored contacts were found with the joint as it was.
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/DynamicObject.h"
#include "collision/ShapeMaths.h"
#include "maths/SmallestAxis.h"

namespace KQ
{
namespace
{
constexpr float k_fLeastSquareLimit = 0.01f;     // a square socket opens at least this far either side of 0, radians
constexpr float k_fLeastHingeCross = 1.0e-6f;    // |u × v| below this gives no hinge frame: the identity serves

enum AngleReset
{
    ANGLES_ZEROED,
    ANGLES_KEPT
};

// The current frame of a body; the identity for the world, which is what a joint without body B is fixed to.
MFrame FrameOf(const DynamicObject* pBody)
{
    return pBody ? pBody->m_frame : MFrame(k_m33Identity, Vec3());
}

// Set-up data that are not all finite, their vectors measurable (ShapeMaths.h), leave the joint as it was: its rows
// would carry NaN into both bodies. The world forms check what they carried into the bodies' spaces.
bool IsFiniteRotation(const Mat33& m)
{
    return IsMeasurable(m[0]) && IsMeasurable(m[1]) && IsMeasurable(m[2]);
}

bool IsFiniteAngles(const EulerAngles& angles)
{
    return std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z);
}

void Retype(PhysicsJoint& joint, PhysicsJoint::Type type, AngleReset angles)
{
    joint.m_nType = static_cast<unsigned short>(type);
    joint.m_nFlags = 0;
    if (angles == ANGLES_ZEROED)
        joint.m_currentAngles = EulerAngles();
}

// What the limited, square and Euler sockets and the rotation constraint store: two anchors, an orientation in
// each body's space and the angle limits.
void StoreFramedJoint(PhysicsJoint& joint, PhysicsJoint::Type type, const Vec3& anchorA, const Vec3& anchorB,
                      const Mat33& orientationA, const Mat33& orientationB, const EulerAngles& minAngles,
                      const EulerAngles& maxAngles)
{
    if (!IsMeasurable(anchorA) || !IsMeasurable(anchorB) || !IsFiniteRotation(orientationA) ||
        !IsFiniteRotation(orientationB) || !IsFiniteAngles(minAngles) || !IsFiniteAngles(maxAngles))
        return;
    Retype(joint, type, ANGLES_ZEROED);
    joint.m_v3PosOnObjectA = anchorA;
    joint.m_v3PosOnObjectB = anchorB;
    joint.m_m33JointOrientationA = orientationA;
    joint.m_m33JointOrientationB = orientationB;
    joint.m_minAngles = minAngles;
    joint.m_maxAngles = maxAngles;
    joint.InvalidateCollisions();
}

// A limited socket's two floats: a turn of up to b either way about x, and a about y on one side only.
void StoreLimitedSocket(PhysicsJoint& joint, const Vec3& anchorA, const Vec3& anchorB, const Mat33& orientationA,
                        const Mat33& orientationB, float a, float b)
{
    StoreFramedJoint(joint, PhysicsJoint::PHYSICS_JOINT_TYPE_LIMITED_SOCKET, anchorA, anchorB, orientationA,
                     orientationB, EulerAngles(-b, a, 0.0f), EulerAngles(b, 0.0f, 0.0f));
}

// Limits closer to 0 than 0.01 are opened to 0.01, so that a square socket is never locked shut on an axis.
float OpenLowLimit(float angle)
{
    return angle > -k_fLeastSquareLimit ? -k_fLeastSquareLimit : angle;
}

float OpenHighLimit(float angle)
{
    return angle < k_fLeastSquareLimit ? k_fLeastSquareLimit : angle;
}

void StoreSquareSocket(PhysicsJoint& joint, const Vec3& anchorA, const Vec3& anchorB, const Mat33& orientationA,
                       const Mat33& orientationB, const EulerAngles& minAngles, const EulerAngles& maxAngles)
{
    StoreFramedJoint(joint, PhysicsJoint::PHYSICS_JOINT_TYPE_SQUARE_SOCKET, anchorA, anchorB, orientationA,
                     orientationB,
                     EulerAngles(OpenLowLimit(minAngles.x), OpenLowLimit(minAngles.y), OpenLowLimit(minAngles.z)),
                     EulerAngles(OpenHighLimit(maxAngles.x), OpenHighLimit(maxAngles.y), OpenHighLimit(maxAngles.z)));
}

void StoreRotationConstraint(PhysicsJoint& joint, const Mat33& orientationA, const Mat33& orientationB,
                             const EulerAngles& minAngles, const EulerAngles& maxAngles)
{
    StoreFramedJoint(joint, PhysicsJoint::PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT, Vec3(), Vec3(), orientationA,
                     orientationB, minAngles, maxAngles);
}


// A hinge turns about row 1 of its world frame, which is the axis as given; rows 0 and 2 complete it. A zero axis,
// one that is not finite, or one so long that its cross product overflows gives no frame.
bool HingeFrameAboutAxis(const Vec3& axis, Mat33& frame)
{
    if (!IsFinite(axis))
        return false;
    const Vec3 cross = Cross(axis, SmallestAxis(axis));
    const float length = cross.GetMagnitude();
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    frame.m_row[0] = cross * (1.0f / length);
    frame.m_row[1] = axis;
    frame.m_row[2] = Cross(frame.m_row[0], axis);
    return true;
}

// The hinge frame of the Ex and ResetAsType forms: row 0 normal to u and v, row 2 v as given.
Mat33 HingeFrameFromVectors(const Vec3& u, const Vec3& v)
{
    const Vec3 cross = Cross(u, v);
    const float length = cross.GetMagnitude();
    if (length < k_fLeastHingeCross)
        return k_m33Identity;
    Mat33 frame;
    frame.m_row[0] = cross * (1.0f / length);
    frame.m_row[2] = v;
    frame.m_row[1] = Cross(v, frame.m_row[0]);
    return frame;
}

// A hinge is an Euler constraint that allows only a turn about y, between min and max.
EulerAngles HingeLow(float minAngle)
{
    return EulerAngles(0.0f, minAngle, 0.0f);
}

EulerAngles HingeHigh(float maxAngle)
{
    return EulerAngles(0.0f, maxAngle, 0.0f);
}
} // namespace

// ---- Ball and socket ---------------------------------------------------------------------------------------------

// Direction B points the other way: the socket's centre direction seen from B's side.
void PhysicsJoint::InitialiseBallAndSocket(const Vec3& anchor, const Vec3& direction, float maxAngle)
{
    const MFrame frameA = FrameOf(m_pObjectA);
    const MFrame frameB = FrameOf(m_pObjectB);
    InitialiseBallAndSocketEx(anchor / frameA, anchor / frameB, direction / frameA.m_m33Rotation,
                              (-direction) / frameB.m_m33Rotation, maxAngle);
}

void PhysicsJoint::InitialiseBallAndSocketEx(const Vec3& anchorA, const Vec3& anchorB, const Vec3& directionA,
                                             const Vec3& directionB, float maxAngle)
{
    ResetAsTypeSocket(anchorA, anchorB, directionA, directionB, maxAngle);
}

void PhysicsJoint::ResetAsTypeSocket(const Vec3& anchorA, const Vec3& anchorB, const Vec3& directionA,
                                     const Vec3& directionB, float maxAngle)
{
    if (!IsMeasurable(anchorA) || !IsMeasurable(anchorB) || !IsMeasurable(directionA) ||
        !IsMeasurable(directionB) || !std::isfinite(maxAngle))
        return;
    Retype(*this, PHYSICS_JOINT_TYPE_SOCKET, ANGLES_ZEROED);
    m_v3PosOnObjectA = anchorA;
    m_v3PosOnObjectB = anchorB;
    m_v3DirectionOnObjectA = directionA;
    m_v3DirectionOnObjectB = directionB;
    m_fMaxAngle = maxAngle;
    InvalidateCollisions();
}

// ---- Limited and square sockets ----------------------------------------------------------------------------------

void PhysicsJoint::InitialiseLimitedBallAndSocket(const Vec3& anchor, const Mat33& frame, float a, float b)
{
    const MFrame frameA = FrameOf(m_pObjectA);
    const MFrame frameB = FrameOf(m_pObjectB);
    InitialiseLimitedBallAndSocketEx(anchor / frameA, anchor / frameB, frame, frameA.m_m33Rotation,
                                     frameB.m_m33Rotation, a, b);
}

void PhysicsJoint::InitialiseLimitedBallAndSocketEx(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame,
                                                    const Mat33& rotationA, const Mat33& rotationB, float a, float b)
{
    StoreLimitedSocket(*this, anchorA, anchorB, frame / rotationA, frame / rotationB, a, b);
}

void PhysicsJoint::ResetAsTypeLimitedSocket(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame, float a,
                                            float b)
{
    StoreLimitedSocket(*this, anchorA, anchorB, frame, frame, a, b);
}

void PhysicsJoint::InitialiseSquareSocket(const Vec3& anchor, const Mat33& frame, float minX, float maxX, float minY,
                                          float maxY, float minZ, float maxZ)
{
    const MFrame frameA = FrameOf(m_pObjectA);
    const MFrame frameB = FrameOf(m_pObjectB);
    InitialiseSquareSocketEx(anchor / frameA, anchor / frameB, frame, frameA.m_m33Rotation, frameB.m_m33Rotation,
                             minX, maxX, minY, maxY, minZ, maxZ);
}

void PhysicsJoint::InitialiseSquareSocketEx(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame,
                                            const Mat33& rotationA, const Mat33& rotationB, float minX, float maxX,
                                            float minY, float maxY, float minZ, float maxZ)
{
    StoreSquareSocket(*this, anchorA, anchorB, frame / rotationA, frame / rotationB, EulerAngles(minX, minY, minZ),
                      EulerAngles(maxX, maxY, maxZ));
}

void PhysicsJoint::ResetAsTypeSquareSocket(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame, float minX,
                                           float maxX, float minY, float maxY, float minZ, float maxZ)
{
    StoreSquareSocket(*this, anchorA, anchorB, frame, frame, EulerAngles(minX, minY, minZ),
                      EulerAngles(maxX, maxY, maxZ));
}

// ---- Slider ------------------------------------------------------------------------------------------------------

// The point of A slides along the segment from end 0 to end 1, both fixed in B's space.
void PhysicsJoint::InitialiseSlider(const Vec3& pointA, const Vec3& end0, const Vec3& end1)
{
    const MFrame frameB = FrameOf(m_pObjectB);
    InitialiseSliderEx(pointA / FrameOf(m_pObjectA), end0 / frameB, end1 / frameB);
}

void PhysicsJoint::InitialiseSliderEx(const Vec3& anchorA, const Vec3& end0, const Vec3& end1)
{
    ResetAsTypeSlider(anchorA, end0, end1);
}

// The segment's ends take the places of anchor B and direction A. The current angles stay: a slider's rows do not
// measure them.
void PhysicsJoint::ResetAsTypeSlider(const Vec3& anchorA, const Vec3& end0, const Vec3& end1)
{
    if (!IsMeasurable(anchorA) || !IsMeasurable(end0) || !IsMeasurable(end1))
        return;
    Retype(*this, PHYSICS_JOINT_TYPE_SLIDER, ANGLES_KEPT);
    m_v3PosOnObjectA = anchorA;
    m_v3PosOnObjectB = end0;
    m_v3DirectionOnObjectA = end1;
    InvalidateCollisions();
}

// ---- Rotation and vector constraints -----------------------------------------------------------------------------

void PhysicsJoint::InitialiseRotationConstraint(const Mat33& frame, const EulerAngles& minAngles,
                                                const EulerAngles& maxAngles)
{
    InitialiseRotationConstraintEx(frame, FrameOf(m_pObjectA).m_m33Rotation, FrameOf(m_pObjectB).m_m33Rotation,
                                   minAngles, maxAngles);
}

void PhysicsJoint::InitialiseRotationConstraintEx(const Mat33& frame, const Mat33& rotationA, const Mat33& rotationB,
                                                  const EulerAngles& minAngles, const EulerAngles& maxAngles)
{
    StoreRotationConstraint(*this, frame / rotationA, frame / rotationB, minAngles, maxAngles);
}

void PhysicsJoint::ResetAsTypeRotationConstraint(const Mat33& frame, const EulerAngles& minAngles,
                                                 const EulerAngles& maxAngles)
{
    StoreRotationConstraint(*this, frame, frame, minAngles, maxAngles);
}

// Both sides hold the same world direction, each in its own space.
void PhysicsJoint::InitialiseVectorConstraint(const Vec3& direction, float maxAngle)
{
    InitialiseVectorConstraintEx(direction / FrameOf(m_pObjectA).m_m33Rotation,
                                 direction / FrameOf(m_pObjectB).m_m33Rotation, maxAngle);
}

void PhysicsJoint::InitialiseVectorConstraintEx(const Vec3& directionA, const Vec3& directionB, float maxAngle)
{
    ResetAsTypeVectorConstraint(directionA, directionB, maxAngle);
}

void PhysicsJoint::ResetAsTypeVectorConstraint(const Vec3& directionA, const Vec3& directionB, float maxAngle)
{
    if (!IsMeasurable(directionA) || !IsMeasurable(directionB) || !std::isfinite(maxAngle))
        return;
    Retype(*this, PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT, ANGLES_ZEROED);
    m_v3PosOnObjectA = Vec3();
    m_v3PosOnObjectB = Vec3();
    m_v3DirectionOnObjectA = directionA;
    m_v3DirectionOnObjectB = directionB;
    m_fMaxAngle = maxAngle;
    InvalidateCollisions();
}

// ---- Euler constraint and hinge ----------------------------------------------------------------------------------

void PhysicsJoint::InitialiseEulerConstraint(const Vec3& anchor, const Mat33& frame, const EulerAngles& minAngles,
                                             const EulerAngles& maxAngles)
{
    const MFrame frameA = FrameOf(m_pObjectA);
    const MFrame frameB = FrameOf(m_pObjectB);
    InitialiseEulerConstraintEx(anchor / frameA, anchor / frameB, frame, frameA.m_m33Rotation, frameB.m_m33Rotation,
                                minAngles, maxAngles);
}

void PhysicsJoint::InitialiseEulerConstraintEx(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame,
                                               const Mat33& rotationA, const Mat33& rotationB,
                                               const EulerAngles& minAngles, const EulerAngles& maxAngles)
{
    StoreFramedJoint(*this, PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, anchorA, anchorB, frame / rotationA,
                     frame / rotationB, minAngles, maxAngles);
}

void PhysicsJoint::Reset(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame, const EulerAngles& minAngles,
                         const EulerAngles& maxAngles)
{
    StoreFramedJoint(*this, PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, anchorA, anchorB, frame, frame, minAngles,
                     maxAngles);
}

// An axis that gives no frame (zero or not finite) leaves the joint as it was, rather than storing rows that are
// not numbers.
void PhysicsJoint::InitialiseHinge(const Vec3& anchor, const Vec3& axis, float minAngle, float maxAngle)
{
    Mat33 frame;
    if (!HingeFrameAboutAxis(axis, frame))
        return;
    InitialiseEulerConstraint(anchor, frame, HingeLow(minAngle), HingeHigh(maxAngle));
}

void PhysicsJoint::InitialiseHingeEx(const Vec3& anchorA, const Vec3& anchorB, const Vec3& u, const Vec3& v,
                                     const Mat33& rotationA, const Mat33& rotationB, float minAngle, float maxAngle)
{
    InitialiseEulerConstraintEx(anchorA, anchorB, HingeFrameFromVectors(u, v), rotationA, rotationB,
                                HingeLow(minAngle), HingeHigh(maxAngle));
}

void PhysicsJoint::ResetAsTypeHinge(const Vec3& anchorA, const Vec3& anchorB, const Vec3& u, const Vec3& v,
                                    float minAngle, float maxAngle)
{
    Reset(anchorA, anchorB, HingeFrameFromVectors(u, v), HingeLow(minAngle), HingeHigh(maxAngle));
}
} // namespace KQ
