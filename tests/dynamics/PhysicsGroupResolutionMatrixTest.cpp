// The matrix path on hand-built groups: the masses the solver is given, solved contacts checked against momentum
// and the impulse that stops them, the refusal of a result that more than doubles the energy, and the target speed
// of a row with its scaled-correction rules.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "dynamics/GroupTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::Vec3;
using KQTest::EndFinding;
using KQTest::SolverProbe;
using KQTest::TestWorld;
using KQTest::Touch;

class MatrixPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_world->m_pGlobals->m_nPass = 0;
    }

    DynamicObject* Body(const Vec3& position, float mass, bool moving = true)
    {
        DynamicObject* pBody = m_world.AddSphere(position, moving);
        pBody->SetMass(mass);
        return pBody;
    }

    // Loads, solves and applies the group of the body; false when the solve or the application failed.
    bool Solve(DynamicObject& body)
    {
        EndFinding(*m_world);
        CollisionGroup* pGroup = body.m_pCollisionGroup;
        EXPECT_NE(nullptr, pGroup);
        if (!pGroup)
            return false;
        m_world->BuildMatrix(*pGroup);
        m_world->CalculateSeparatingSpeeds(m_world->m_pGlobals->m_fDt, *pGroup, 0);
        return m_world->SolveMatrix() && m_world->ApplySeparatingImpulses(*pGroup);
    }

    TestWorld m_world;
};

// Masses within a ratio of 50 keep their ratio (scaled so that √2 is their geometric mean); a wider spread is
// compressed to span exactly 50, with √2 still the geometric mean of the extremes.
TEST_F(MatrixPath, TheSolverSeesMassesWithinARatioOfFifty)
{
    struct MassCase { const char* pName; std::initializer_list<float> masses; std::initializer_list<float> seen; };
    const MassCase cases[] =
    {
        { "1 and 1000", { 1.0f, 1000.0f }, { 0.2f, 10.0f } },
        { "1 and 2", { 1.0f, 2.0f }, { 1.0f, 2.0f } },
        { "equal", { 5.0f, 5.0f }, { 1.4142135f, 1.4142135f } },
        { "1, 10 and 1e6", { 1.0f, 10.0f, 1.0e6f }, { 0.2f, 0.2f * powf(10.0f, std::log(50.0f) / std::log(1.0e6f)), 10.0f } },
    };
    for (const MassCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        TestWorld world;
        SolverProbe probe(*world);
        std::vector<DynamicObject*> bodies;
        for (float mass : c.masses)
        {
            bodies.push_back(world.AddSphere(Vec3(0, static_cast<float>(bodies.size()), 0), true));
            bodies.back()->SetMass(mass);
        }
        for (size_t i = 1; i < bodies.size(); ++i)
            Touch(*world, *bodies[i], *bodies[i - 1], Vec3(0, static_cast<float>(i) - 0.5f, 0), KQ::k_v3UnitY);
        EndFinding(*world);
        ASSERT_NE(nullptr, bodies[0]->m_pCollisionGroup);
        world->BuildMatrix(*bodies[0]->m_pCollisionGroup);
        ASSERT_EQ(static_cast<int>(bodies.size()), probe.GetNumObjects());
        size_t i = 0;
        for (float seen : c.seen)
        {
            const DynamicObject& body = *bodies[i++];
            EXPECT_NEAR(seen, probe.GetMass(body.m_nSolverIndex), 2.0e-5f * seen) << "mass " << body.m_fMass;
        }
    }
}

// Two free bodies closing head-on come out with one common normal speed, momentum kept; the contact records the
// impulse in real mass units.
TEST_F(MatrixPath, ATwoBodyContactStopsTheApproachAndKeepsMomentum)
{
    DynamicObject* pA = Body(Vec3(0, 1, 0), 1.0f);
    DynamicObject* pB = Body(Vec3(0, 0, 0), 3.0f);
    pA->m_v3LinearVelocity = Vec3(0.5f, -1.0f, 0);
    pB->m_v3LinearVelocity = Vec3(0, 1.0f, 0);
    Collision* pContact = Touch(*m_world, *pA, *pB, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    ASSERT_TRUE(Solve(*pA));
    EXPECT_NEAR(0.5f, pA->m_v3LinearVelocity.y, 1.0e-5f);
    EXPECT_NEAR(0.5f, pB->m_v3LinearVelocity.y, 1.0e-5f);
    EXPECT_NEAR(2.0f, pA->m_v3LinearVelocity.y + 3.0f * pB->m_v3LinearVelocity.y, 1.0e-5f);
    EXPECT_EQ(0.5f, pA->m_v3LinearVelocity.x);      // no friction on this path
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pA->m_v3AngularVelocity, 1.0e-6f));
    EXPECT_NEAR(1.5f, pContact->fImpulse, 1.0e-5f);
    EXPECT_NEAR(1.5f, pA->m_fImpulseSum, 1.0e-5f);
    EXPECT_NEAR(1.5f, pB->m_fImpulseSum, 1.0e-5f);
    EXPECT_EQ(1.0f, KQ::g_fAngularImpulseScale);
}

// A body falling onto a resting one, which is fixed for the step: only the falling body moves, and an off-centre
// contact turns it as an impulse at that point does.
TEST_F(MatrixPath, AContactAgainstARestingBodyMovesOnlyTheFreeSide)
{
    DynamicObject* pA = Body(Vec3(0, 1, 0), 2.0f);
    DynamicObject* pB = Body(Vec3(0, 0, 0), 2.0f, false);
    pA->m_v3LinearVelocity = Vec3(0, -2.0f, 0);
    const Vec3 point(0.2f, 0.5f, 0);
    Collision* pContact = Touch(*m_world, *pA, *pB, point, KQ::k_v3UnitY);
    ASSERT_TRUE(Solve(*pA));
    EXPECT_TRUE(pContact->nFlags & KQ::COLLISION_FLAG_B_FIXED_THIS_STEP);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pB->m_v3LinearVelocity, 0.0f));
    EXPECT_NEAR(0.0f, pA->GetVelocityAtWorldPosition(point).y, 1.0e-5f);
    // The impulse J = j·n at the point gives Δv = J/m and Δw = I⁻¹((p - c) × J), whatever j is.
    const float j = pContact->fImpulse;
    EXPECT_GT(j, 0.0f);
    EXPECT_NEAR(-2.0f + j / 2.0f, pA->m_v3LinearVelocity.y, 1.0e-5f);
    const Vec3 dw = KQ::Cross(point - pA->m_v3CenterOfMass, Vec3(0, j, 0)) * pA->m_m33InverseWorldInertia;
    EXPECT_TRUE(KQTest::Vec3Near(dw, pA->m_v3AngularVelocity, 1.0e-4f));
}

// Against a fixed side the before-energy of a nearly still body is little more than its radius margin,
// m·(1.2·r)²/2 in solver units: a result whose speed squared exceeds twice (1.2·r)² is refused and the velocities are put back, unless the group
// holds a moving immovable body.
TEST_F(MatrixPath, AResultThatMoreThanDoublesTheEnergyIsRefused)
{
    struct EnergyCase { const char* pName; float fSpeed; bool bFixedObjectMoving; bool bApplied; };   // of the limit
    const EnergyCase cases[] =
    {
        { "just within", 0.98f, false, true },
        { "just beyond", 1.02f, false, false },
        { "well beyond, a moving immovable in the group", 3.0f, true, true },
    };
    for (const EnergyCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        TestWorld world;
        world->m_pGlobals->m_nPass = 0;
        DynamicObject* pA = world.AddSphere(Vec3(0, 1, 0), true);
        DynamicObject* pB = world.AddSphere(Vec3(0, 0, 0), false);
        // The restitution term is added to the target: -speed asks for a separating speed of `speed`.
        const float speed = c.fSpeed * sqrtf(2.0f) * 1.2f * pA->m_fRadius;
        Collision* pContact = Touch(*world, *pA, *pB, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
        pContact->fRestitution = -speed;
        EndFinding(*world);
        CollisionGroup& group = *pA->m_pCollisionGroup;
        group.m_bFixedObjectMoving = c.bFixedObjectMoving ? 1 : 0;
        // The y speed stays separate from the energy of the x and spin, which are tiny against the margin.
        pA->m_v3LinearVelocity = Vec3(0.01f, 0, 0);
        pA->m_v3AngularVelocity = Vec3(0, 0.01f, 0);
        world->BuildMatrix(group);
        world->CalculateSeparatingSpeeds(1.0f / 60.0f, group, 0);
        ASSERT_TRUE(world->SolveMatrix());
        EXPECT_EQ(c.bApplied, world->ApplySeparatingImpulses(group));
        if (c.bApplied)
        {
            EXPECT_NEAR(speed, pA->m_v3LinearVelocity.y, 1.0e-4f);
            EXPECT_GT(pContact->fImpulse, 0.0f);
        }
        else
        {
            EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.01f, 0, 0), pA->m_v3LinearVelocity, 0.0f));
            EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0.01f, 0), pA->m_v3AngularVelocity, 0.0f));
            EXPECT_EQ(0.0f, pContact->fImpulse);
            EXPECT_EQ(0.0f, pA->m_fImpulseSum);
        }
    }
}

// A chained contact is one constraint of several rows: two points of a box edge on the ground stop it without
// turning it, each point taking half the impulse.
TEST_F(MatrixPath, ChainedPointsAreRowsOfOneConstraint)
{
    DynamicObject* pA = Body(Vec3(0, 0.5f, 0), 1.0f);
    DynamicObject* pB = Body(Vec3(0, -0.5f, 0), 1.0f, false);
    pA->m_v3LinearVelocity = Vec3(0, -1.0f, 0);
    KQ::DynamicObjectPair* pPair = pA->GetPair(*pB, true);
    Collision* pContact = KQTest::StoreContact(*m_world, *pPair, Vec3(-0.5f, 0, 0), KQ::k_v3UnitY, 0,
                                               { Vec3(0.5f, 0, 0) });
    ASSERT_TRUE(Solve(*pA));
    EXPECT_NEAR(0.0f, pA->m_v3LinearVelocity.y, 1.0e-5f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pA->m_v3AngularVelocity, 1.0e-5f));
    ASSERT_NE(nullptr, pContact->pNext);
    EXPECT_NEAR(0.5f, pContact->fImpulse, 1.0e-4f);
    EXPECT_NEAR(0.5f, pContact->pNext->fImpulse, 1.0e-4f);
}

// No solver: nothing to load, and every solve fails.
TEST_F(MatrixPath, AWorldWithoutASolverFailsEverySolve)
{
    DynamicObject* pA = Body(Vec3(0, 1, 0), 1.0f);
    DynamicObject* pB = Body(Vec3(0, 0, 0), 1.0f, false);
    pA->m_v3LinearVelocity = Vec3(0, -1.0f, 0);
    Touch(*m_world, *pA, *pB, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    KQ::PhysicsSolver* pSolver = m_world->m_pSolver;
    m_world->m_pSolver = nullptr;
    EXPECT_FALSE(Solve(*pA));
    m_world->m_pSolver = pSolver;
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1.0f, 0), pA->m_v3LinearVelocity, 0.0f));
}

// The scaled correction's rules, with the scale at 3.5 so that each branch shows: the relative normal speed s, then
// s - c·scale + e, s - 0.1·c + e, s - c + e or s + e.
TEST(GetTargetSeparatingSpeed, ScalesTheCorrectionByWhoMovesAndWhichWayIsUp)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pMoving = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* pOther = world.AddSphere(Vec3(3, 1, 0), true);
    DynamicObject* pResting = world.AddSphere(Vec3(0, 0, 0), false);
    DynamicObject* pDisabled = world.AddSphere(Vec3(5, 0, 0), false);
    pDisabled->SetMovementDisabled(true);
    pMoving->m_v3LinearVelocity = Vec3(0, -2.0f, 0);
    KQ::g_fTargetSpeedCorrectionScale = 3.5f;
    const float c = 0.5f;
    const float e = 0.125f;
    constexpr unsigned int k_nScaled = KQ::COLLISION_FLAG_SCALED_CORRECTION;
    struct TargetCase { const char* pName; DynamicObject* pA; DynamicObject* pB; Vec3 v3Normal; unsigned int nFlags;
                        float fWeight; };
    const TargetCase cases[] =
    {
        { "unscaled", pMoving, pResting, Vec3(0, 1, 0), 0, 1.0f },
        { "both moving", pMoving, pOther, Vec3(0, -1, 0), k_nScaled, 3.5f },
        { "against a movement-disabled body", pMoving, pDisabled, Vec3(0, -1, 0), k_nScaled, 3.5f },
        { "joint row, one side resting", pMoving, pResting, Vec3(0, -1, 0), k_nScaled | KQ::COLLISION_FLAG_JOINT, 0.1f },
        { "moving A above resting B", pMoving, pResting, Vec3(0, 1, 0), k_nScaled, 3.5f },
        { "moving A below resting B", pMoving, pResting, Vec3(0, -1, 0), k_nScaled, 0.0f },
        { "resting A below moving B", pResting, pMoving, Vec3(0, -1, 0), k_nScaled, 3.5f },
        { "resting A above moving B", pResting, pMoving, Vec3(0, 1, 0), k_nScaled, 0.0f },
    };
    for (const TargetCase& t : cases)
    {
        SCOPED_TRACE(t.pName);
        Collision contact;
        contact.pObjectA = t.pA;
        contact.pObjectB = t.pB;
        contact.v3Position = Vec3(0, 0.5f, 0);
        contact.v3Normal = t.v3Normal;
        contact.nFlags = t.nFlags;
        contact.fCorrectionSpeed = c;
        contact.fRestitution = e;
        const Vec3 relative = t.pA->m_v3LinearVelocity - t.pB->m_v3LinearVelocity;
        const float s = KQ::Dot(t.v3Normal, relative);
        EXPECT_FLOAT_EQ(s - c * t.fWeight + e, KQ::GetTargetSeparatingSpeed(0.25f, contact));
    }
}
} // namespace
