// PhysicsJoint.h
//
// One joint between body A, its owner, and body B, or between A and the world when B is null. A body makes it with
// DynamicObject::AddJoint, which links it on both sides; a set-up then gives it its type and geometry in the two
// bodies' spaces. The world turns it into constraint rows once per step and breaks it when it is breakable and a row
// took more than the break force. It has no reference count: its owner destroys it.
#pragma once
#include "kq/maths/EulerAngles.h"

namespace KQ
{
class DynamicObject;

class KQ_API PhysicsJoint
{
public:
    enum Type
    {
        PHYSICS_JOINT_TYPE_SOCKET = 0,
        PHYSICS_JOINT_TYPE_LIMITED_SOCKET = 1,
        PHYSICS_JOINT_TYPE_SQUARE_SOCKET = 2,
        PHYSICS_JOINT_TYPE_SLIDER = 4,
        PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT = 5,
        PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT = 6,
        PHYSICS_JOINT_TYPE_EULER_CONSTRAINT = 31      // hinges are made as this type
    };

    enum Flag
    {
        PHYSICS_JOINT_FLAG_OBJECT_A_SOLID = 0x1,        // the joint does not move body A
        PHYSICS_JOINT_FLAG_OBJECT_B_SOLID = 0x2,        // the joint does not move body B
        PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS = 0x4,
        PHYSICS_JOINT_FLAG_ORDERED = 0x8,               // in the order being built for the final pass
        PHYSICS_JOINT_FLAG_ANCHOR_A = 0x10,             // body A anchors the outward sweep
        PHYSICS_JOINT_FLAG_BREAKABLE = 0x20,
        PHYSICS_JOINT_FLAG_BROKEN = 0x40,               // not enforced
        PHYSICS_JOINT_FLAG_REMOVAL_DUE = 0x80           // removed while its world was busy: broken, and given back
                                                        // when the world's busy call ends
    };

    PhysicsJoint();                 // broken, type 0, identity orientations, everything else 0 or null
    ~PhysicsJoint();                // calls Finalise

    void Initialise(DynamicObject* pObjectA, DynamicObject* pObjectB);   // stores the two bodies
    void Finalise();                // zero anchors and current angles, no bodies
    void InvalidateCollisions();    // marks every pair of A and of B invalidated

    // World forms take world data and convert it with the bodies' current frames (without body B, that side keeps
    // world values); Ex forms take body-space anchors and directions with the world frame M and the two rotations
    // and store M·R_Aᵀ and M·R_Bᵀ; ResetAsType forms store body-space data, and M on both sides, as given. Each
    // sets the type, clears the whole flag word (broken, solid sides, no-collision and breakable: set them after),
    // zeroes the current angles (not the slider forms), leaves the fields it does not name, and invalidates the
    // pairs of both bodies; unless a datum it would store (an anchor, direction, frame, angle or limit, after the
    // world forms' conversion) is not finite, or a vector of them not measurable (its squared length past the
    // largest float), which leaves the joint as it was.
    void InitialiseBallAndSocket(const Vec3& anchor, const Vec3& direction, float maxAngle);
    void InitialiseBallAndSocketEx(const Vec3& anchorA, const Vec3& anchorB, const Vec3& directionA,
                                   const Vec3& directionB, float maxAngle);
    void ResetAsTypeSocket(const Vec3& anchorA, const Vec3& anchorB, const Vec3& directionA, const Vec3& directionB,
                           float maxAngle);
    void InitialiseLimitedBallAndSocket(const Vec3& anchor, const Mat33& frame, float a, float b);
    void InitialiseLimitedBallAndSocketEx(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame,
                                          const Mat33& rotationA, const Mat33& rotationB, float a, float b);
    void ResetAsTypeLimitedSocket(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame, float a, float b);
    void InitialiseSquareSocket(const Vec3& anchor, const Mat33& frame, float minX, float maxX, float minY,
                                float maxY, float minZ, float maxZ);
    void InitialiseSquareSocketEx(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame,
                                  const Mat33& rotationA, const Mat33& rotationB, float minX, float maxX, float minY,
                                  float maxY, float minZ, float maxZ);
    void ResetAsTypeSquareSocket(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame, float minX,
                                 float maxX, float minY, float maxY, float minZ, float maxZ);
    void InitialiseSlider(const Vec3& pointA, const Vec3& end0, const Vec3& end1);
    void InitialiseSliderEx(const Vec3& anchorA, const Vec3& end0, const Vec3& end1);
    void ResetAsTypeSlider(const Vec3& anchorA, const Vec3& end0, const Vec3& end1);
    void InitialiseRotationConstraint(const Mat33& frame, const EulerAngles& minAngles, const EulerAngles& maxAngles);
    void InitialiseRotationConstraintEx(const Mat33& frame, const Mat33& rotationA, const Mat33& rotationB,
                                        const EulerAngles& minAngles, const EulerAngles& maxAngles);
    void ResetAsTypeRotationConstraint(const Mat33& frame, const EulerAngles& minAngles,
                                       const EulerAngles& maxAngles);
    void InitialiseVectorConstraint(const Vec3& direction, float maxAngle);
    void InitialiseVectorConstraintEx(const Vec3& directionA, const Vec3& directionB, float maxAngle);
    void ResetAsTypeVectorConstraint(const Vec3& directionA, const Vec3& directionB, float maxAngle);
    void InitialiseEulerConstraint(const Vec3& anchor, const Mat33& frame, const EulerAngles& minAngles,
                                   const EulerAngles& maxAngles);
    void InitialiseEulerConstraintEx(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame,
                                     const Mat33& rotationA, const Mat33& rotationB, const EulerAngles& minAngles,
                                     const EulerAngles& maxAngles);
    void Reset(const Vec3& anchorA, const Vec3& anchorB, const Mat33& frame, const EulerAngles& minAngles,
               const EulerAngles& maxAngles);
    // A hinge is an Euler constraint turning about the axis (row 1 of its frame), limited to (0, min, 0) and
    // (0, max, 0). An axis that is zero or not finite leaves the joint unchanged. The Ex and ResetAsType forms
    // build the frame from u × v and v, the identity when |u × v| < 1e-6.
    void InitialiseHinge(const Vec3& anchor, const Vec3& axis, float minAngle, float maxAngle);
    void InitialiseHingeEx(const Vec3& anchorA, const Vec3& anchorB, const Vec3& u, const Vec3& v,
                           const Mat33& rotationA, const Mat33& rotationB, float minAngle, float maxAngle);
    void ResetAsTypeHinge(const Vec3& anchorA, const Vec3& anchorB, const Vec3& u, const Vec3& v, float minAngle,
                          float maxAngle);

    Vec3 m_v3PosOnObjectA;              // anchor in A's space
    Vec3 m_v3PosOnObjectB;              // anchor in B's space (world without B); a slider's first segment end
    Vec3 m_v3DirectionOnObjectA;        // direction in A's space; a slider's second segment end
    Vec3 m_v3DirectionOnObjectB;        // direction in B's space (world without B)
    Mat33 m_m33JointOrientationA;       // joint frame in A's space
    Mat33 m_m33JointOrientationB;       // joint frame in B's space (world without B)
    EulerAngles m_minAngles;            // radians
    EulerAngles m_maxAngles;
    EulerAngles m_currentAngles;        // last measured relative angles, kept continuous by the joint rows
    unsigned short m_nType;             // a Type
    unsigned short m_nFlags;            // Flag bits
    DynamicObject* m_pObjectA;          // the owner
    DynamicObject* m_pObjectB;          // null: the world
    float m_fMaxAngle;                  // of socket and vector constraints
    float m_fBreakForce;                // impulse above which a breakable joint breaks
    int m_nFrameStamp;                  // world frame counter when the rows were last built
    void* m_pUserData;                  // the host's
    PhysicsJoint* m_pNext;              // next joint of the owner's list
};

static_assert(sizeof(PhysicsJoint) == (sizeof(void*) == 8 ? 256 : 240), "PhysicsJoint layout");
} // namespace KQ
