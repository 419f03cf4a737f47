// DynamicObjectTank.h
//
// A tracked vehicle with a fixed body: a box of half extent (1.3, 0.5, 2.2) about its origin and ten probe lines,
// five under each track, whose nearest hits the world records between steps. Inside the world's step its Update
// runs sub-steps of 1/300 s in which every touching line springs the hull up and its track pulls along the tank's
// forward axis (+z) and holds it against sliding sideways; then it hands the world a start frame and velocities like
// any body. Two inputs drive the two track speeds, which persist from step to step.
//
// Track A runs under x = -1.2 (the odd lines), track B under x = +1.2 (the even ones). Standing still, the traction
// and side force switch with the signs of tiny speeds, so a tank at rest chatters and never passes the rest test.
#pragma once
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
class KQ_API DynamicObjectTank : public DynamicObject
{
public:
    static constexpr int k_nNumLines = 10;
    static constexpr float k_fSubStepLength = 0.0033333334f;       // s: 300 sub-steps a second
    static constexpr float k_fInputDeadBand = 0.005f;              // smaller inputs idle their track
    static constexpr float k_fTrackAcceleration = 30.0f;           // track speed per unit input per second
    static constexpr float k_fIdleDecay = 30.0f;                   // track speed per second towards 0
    static constexpr float k_fDrag = 10.0f;                        // force per speed squared
    static constexpr float k_fSuspensionStiffness = 9000.0f;       // force at full compression
    static constexpr float k_fSuspensionDamping = 7200.0f;         // per unit normal speed, clamped to ±1
    static constexpr float k_fTractionLoadFactor = 1.5f;           // traction gain min(2/h, 1.5·F)
    static constexpr float k_fTrackReaction = 0.033333335f;        // share of the traction taken off the track speed

    static DynamicObjectTank* CreateNew();  // in no world, without a shape; null when no block comes back
    DynamicObjectTank();                    // inputs and track speeds 0
    ~DynamicObjectTank() override;          // Finalise

    // Inputs and track speeds 0, and the body on a new compound of the box and the ten lines, at density 10
    // (mass 114.4). Outside a world, a tank holding a shape is finalised first; inside one nothing changes. A
    // refused block leaves the tank without a shape, which the world will not take.
    void Initialise();
    // Stored for the following updates; a value that is not finite is stored as 0. A resting tank is not woken.
    void UpdateControls(float inputA, float inputB);
    // Both inputs 0; the track speeds are kept.
    void ClearControls();
    // See DynamicObject::Update.
    void Update(float dt) override;
    // DynamicObject::Finalise; the inputs and track speeds stay.
    void Finalise();

    float m_fInputA;                        // track A, under x = -1.2
    float m_fInputB;                        // track B, under x = +1.2
    float m_fTrackSpeedA;
    float m_fTrackSpeedB;

private:
    // Parts of Update: gravity, the track speeds' change and drag of one sub-step of length h into the accumulators,
    // with the idle tracks decaying; then the lines' forces, true when a line touched.
    void ApplySubStepForces(float h, bool idleA, bool idleB);
    bool ApplyLineForces(float h);
};

// On both builds the tank's first fields take the tail padding after the body's last field.
static_assert(sizeof(DynamicObjectTank) == (sizeof(void*) == 8 ? 960 : 880), "tank layout");
} // namespace KQ
