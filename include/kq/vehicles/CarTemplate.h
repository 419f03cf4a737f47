// CarTemplate.h
//
// The reusable description of a car: a body compound of simple parts plus one suspension line per wheel, the engine
// and drive-train values, the car-local forward and up directions and the wheel descriptions in order of addition.
// A car copies what it needs when it is initialised from the template, which may then be released or reused. The
// host edits the values directly; the three standard curves are the ones templates and wheels start with.
#pragma once
#include "kq/maths/Array.h"
#include "kq/maths/List.h"
#include "kq/maths/RefCount.h"
#include "kq/maths/Vec3.h"

namespace KQ
{
class CollisionObjectCapsule;
class CollisionObjectCombo;
class CollisionObjectConvex;
class CollisionObjectCylinder;
class CollisionObjectSphere;

// Bits of CarTemplate::Wheel::m_nWheelFlags.
enum CarTemplateWheelFlag : unsigned int
{
    CAR_TEMPLATE_WHEEL_FLAG_STEERING = 0x1,
    CAR_TEMPLATE_WHEEL_FLAG_DRIVING = 0x2,
    CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE = 0x4
};

class KQ_API CarTemplate : public RefCount
{
public:
    typedef float (*TorqueCurve)(float engineAngularVelocity);          // rad/s in, torque out
    typedef float (*SlipRatioCurve)(float slipRatio);
    typedef float (*SlipAngleCurve)(float slipAngle, float slipRatio);

    // One wheel as the host describes it, in car space. Constant-initialised, so that a wheel with static storage
    // holds the defaults before any load-time code runs.
    struct KQ_API Wheel
    {
        // Every field zero, then the defaults of Clear.
        constexpr Wheel()
            : m_v3SuspensionTop(), m_v3SuspensionBottom(), m_fRadius(0.0f), m_fInertia(0.0f), m_fBrakeTorque(0.0f),
              m_fRollResistance(0.0f), m_fSuspensionSpringConstant(0.0f), m_fSuspensionDampingConstant(0.0f),
              m_pSlipRatioCurve(nullptr), m_pSlipAngleCurve(nullptr), m_nWheelFlags(0)
        {
            Clear();
        }

        // The defaults: x, y and z of both points (their fourth floats are left), the standard curves, and the
        // steering, driving and hand-brake bits cleared with any other bit of the flags kept.
        constexpr void Clear()
        {
            m_v3SuspensionTop.x = 0.0f;
            m_v3SuspensionTop.y = 0.0f;
            m_v3SuspensionTop.z = 1.0f;
            m_v3SuspensionBottom.x = 0.0f;
            m_v3SuspensionBottom.y = -1.0f;
            m_v3SuspensionBottom.z = 0.0f;
            m_fRadius = 0.35f;
            m_fInertia = 4.1f;
            m_fBrakeTorque = 4000.0f;
            m_fRollResistance = 0.0f;
            m_fSuspensionSpringConstant = 40000.0f;
            m_fSuspensionDampingConstant = 9000.0f;
            m_pSlipRatioCurve = &StandardSlipRatioToNormalisedTraction;
            m_pSlipAngleCurve = &StandardSlipAngleToLateralForce;
            m_nWheelFlags = static_cast<unsigned char>(
                m_nWheelFlags & ~(CAR_TEMPLATE_WHEEL_FLAG_STEERING | CAR_TEMPLATE_WHEEL_FLAG_DRIVING |
                                  CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE));
        }

        Vec3 m_v3SuspensionTop;                     // the probe line runs from the top to the bottom
        Vec3 m_v3SuspensionBottom;                  // the car places the wheel centre at full extension from it
        float m_fRadius;
        float m_fInertia;                           // moment of inertia about the axle
        float m_fBrakeTorque;                       // at full brake
        float m_fRollResistance;
        float m_fSuspensionSpringConstant;
        float m_fSuspensionDampingConstant;
        SlipRatioCurve m_pSlipRatioCurve;           // longitudinal tyre curve
        SlipAngleCurve m_pSlipAngleCurve;           // lateral tyre curve
        unsigned char m_nWheelFlags;                // CarTemplateWheelFlag bits
    };

    // A node of the wheel list: a copy of the description and the next node. Each is a block of its own from the
    // memory manager, which the list gives back.
    struct WheelNode
    {
        Wheel m_wheel;
        WheelNode* m_pNext;
    };

    static CarTemplate* CreateNew();                // count 1; null when the memory manager has no block
    CarTemplate();                                  // engine values zero, no shape, forward +z, up +y
    ~CarTemplate() override;                        // Finalise, then the gear buffer is given back

    // Starts a description: after a Finalise when a body shape is held, a new empty compound, the default engine
    // values and the eight default gear ratios (none when no block comes back). Forward and up are kept. Without
    // a block for the compound the template stays empty and is not initialising.
    void BeginInitialise();
    // Each adds the part to the body compound, which takes its own reference, while the template is initialising;
    // otherwise, or for a null part, nothing.
    void AddCollisionObject(CollisionObjectSphere* part);
    void AddCollisionObject(CollisionObjectCylinder* part);
    void AddCollisionObject(CollisionObjectCapsule* part);
    void AddCollisionObject(CollisionObjectConvex* part);
    // Appends a copy of the description while initialising; otherwise, or without a block for it, nothing.
    void AddWheel(const Wheel& wheel);
    // While initialising and with at least one wheel, adds one line-list part to the compound: line i from wheel
    // i's suspension top to its bottom. The template stays initialising, so a second call adds a second list. When
    // a block is refused no part is added.
    void EndInitialise();

    void SetOrientation(const Vec3& forward, const Vec3& up);  // stored as passed, not normalised
    // Lowers the gear count to n (0 for a negative n); a count at or below n is kept.
    void SetNumGears(int n);
    // No torque curve; mass, transmission efficiency, torque multiplier and air resistance 0.
    void Zero();
    // Not initialising, no wheels, the body shape released, then Zero. The gear ratios are kept.
    void Finalise();

    static float StandardTorqueCurve(float engineAngularVelocity);
    static float StandardSlipRatioToNormalisedTraction(float slipRatio);
    static float StandardSlipAngleToLateralForce(float slipAngle, float slipRatio);

    unsigned char m_bInitialising;                  // parts and wheels may be added
    CollisionObjectCombo* m_pCollisionObjectCombo;  // the body shape, one reference; null when none
    float m_fDifferentialRatio;                     // final drive
    float m_fMass;
    float m_fTransmissionEfficiency;                // share of the engine torque that reaches the wheels
    float m_fTorqueMultiplier;                      // scales the torque curve
    TorqueCurve m_pTorqueCurve;
    float m_fAirResistance;                         // drag coefficient
    float m_fDownForce;                             // down-force coefficient
    float m_fAntiRollFudge;                         // share of each suspension force also pushed along up
    List<WheelNode> m_wheelList;                    // in order of addition
    Array<float, false> m_gearRatios;               // 0 reverse, 1 neutral, 2 and up forward; the count is the gears
    Vec3 m_v3Forward;                               // car space
    Vec3 m_v3Up;                                    // car space
};

// The wheel description is also the flat interface's register: two points, six floats, two curves and the flags.
static_assert(sizeof(CarTemplate::Wheel) == (56 + 2 * sizeof(void*) + 1 + 15) / 16 * 16, "Wheel layout");
} // namespace KQ
