// The impulse kernels between two bodies: conservation laws over random contacts, then the gates, the cache, the
// cone and the movability rules one by one.
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/dynamics/DynamicObject.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
namespace Optimized = KQ::Optimized;

constexpr unsigned int k_nLayerFrozen = DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN;

struct Totals
{
    KQ::Vec3 v3Momentum;
    KQ::Vec3 v3AngularMomentum;     // about the world origin
    float fEnergy;
};

Totals Measure(const DynamicObject& a, const DynamicObject& b)
{
    Totals totals{ {}, {}, 0.0f };
    for (const DynamicObject* pBody : { &a, &b })
    {
        const KQ::Vec3& v = pBody->m_v3LinearVelocity;
        const KQ::Vec3& w = pBody->m_v3AngularVelocity;
        const KQ::Vec3 spin = w * pBody->m_m33WorldInertia;
        totals.v3Momentum += v * pBody->m_fMass;
        totals.v3AngularMomentum += spin + Cross(pBody->m_v3CenterOfMass, v * pBody->m_fMass);
        totals.fEnergy += 0.5f * (pBody->m_fMass * Dot(v, v) + Dot(spin, w));
    }
    return totals;
}

// Two moving boxes of different sizes and masses, turned, for contacts between them.
class ImpulseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_a = DynamicObject::CreateNew();
        m_b = DynamicObject::CreateNew();
        m_a->InitialiseAsAnOrientedBox(KQ::AABB(KQ::Vec3(), KQ::Vec3(1.0f, 0.5f, 0.25f)),
                                       KQ::MFrame(KQTest::Turn(KQ::Vec3(1, 1, 0), 0.4f), KQ::Vec3()));
        m_b->InitialiseAsABox(KQ::AABB(KQ::Vec3(), KQ::Vec3(2.0f, 1.0f, 1.5f)));
        m_b->SetMass(37.0f);
        m_a->SetFrame(KQ::MFrame(KQTest::Turn(KQ::Vec3(0, 1, 2), 1.1f), KQ::Vec3(0, 1, 0)));
        m_b->SetFrame(KQ::MFrame(KQTest::Turn(KQ::Vec3(3, 0, 1), 0.6f), KQ::Vec3(0.5f, -1, 0.2f)));
        ASSERT_NE(nullptr, m_world.Get());
        m_world->AddDynamicObject(m_a, true);
        m_world->AddDynamicObject(m_b, true);
        ASSERT_NE(nullptr, m_a->m_pMovingListNode);
        ASSERT_NE(nullptr, m_b->m_pMovingListNode);
    }
    void TearDown() override
    {
        m_a->Release();
        m_b->Release();
    }

    // A contact at the point, the normal pointing from B towards A, between the two bodies.
    Collision Contact(const KQ::Vec3& point, const KQ::Vec3& normal, float friction) const
    {
        Collision c;
        c.v3Position = point;
        c.v3Normal = normal;
        c.pObjectA = m_a;
        c.pObjectB = m_b;
        c.fFrictionCoefficient = friction;
        return c;
    }

    // Velocities at the contact point relative to B: normal and tangential parts.
    float NormalSpeed(const Collision& c) const
    {
        return Dot(c.v3Normal, RelativeVelocity(c));
    }
    KQ::Vec3 RelativeVelocity(const Collision& c) const
    {
        return m_a->GetVelocityAtWorldPosition(c.v3Position) - m_b->GetVelocityAtWorldPosition(c.v3Position);
    }
    KQ::Vec3 Sliding(const Collision& c) const
    {
        const KQ::Vec3 u = RelativeVelocity(c);
        return u - c.v3Normal * Dot(c.v3Normal, u);
    }

    void SetVelocities(const KQ::Vec3& va, const KQ::Vec3& wa, const KQ::Vec3& vb, const KQ::Vec3& wb)
    {
        m_a->m_v3LinearVelocity = va;
        m_a->m_v3AngularVelocity = wa;
        m_b->m_v3LinearVelocity = vb;
        m_b->m_v3AngularVelocity = wb;
    }

    KQTest::TestWorld m_world;          // both bodies moving in it, so that impulses reach them
    DynamicObject* m_a = nullptr;
    DynamicObject* m_b = nullptr;
};

// ---- Conservation --------------------------------------------------------------------------------------------------

enum Kernel
{
    KERNEL_SLIDING,             // DoCollision with a small friction coefficient
    KERNEL_STICKING,            // DoCollision with a large one
    KERNEL_RIGID,               // DoCollision on a rigid-friction contact
    KERNEL_FRICTION,            // DoFriction for a given normal impulse
    KERNEL_PROPAGATED,          // DoCollisionPropagated with scales below 1
    KERNEL_FRICTION_PROPAGATED  // DoFrictionPropagated, whatever the sign of s
};

struct KernelCase
{
    const char* pName;
    Kernel eKernel;
    float fFriction;
};

const KernelCase k_kernelCases[] =
{
    { "sliding", KERNEL_SLIDING, 0.05f },
    { "sticking", KERNEL_STICKING, 50.0f },
    { "rigid", KERNEL_RIGID, 0.05f },
    { "friction alone", KERNEL_FRICTION, 0.3f },
    { "propagated", KERNEL_PROPAGATED, 0.5f },
    { "rigid propagated", KERNEL_FRICTION_PROPAGATED, 0.5f },
};

void RunKernel(const KernelCase& kernel, Collision& c, float s)
{
    switch (kernel.eKernel)
    {
    case KERNEL_SLIDING:
    case KERNEL_STICKING:
        Optimized::DoCollision(s, c);
        break;
    case KERNEL_RIGID:
        c.nFlags |= KQ::COLLISION_FLAG_RIGID_FRICTION;
        Optimized::DoCollision(s, c);
        break;
    case KERNEL_FRICTION:
        Optimized::DoFriction(-s * 20.0f, c);
        break;
    case KERNEL_PROPAGATED:
        Optimized::DoCollisionPropagated(s, 0.7f, 0.5f, c);
        break;
    case KERNEL_FRICTION_PROPAGATED:
        c.nFlags |= KQ::COLLISION_FLAG_RIGID_FRICTION;
        Optimized::DoFrictionPropagated(s, 0.8f, c);
        break;
    }
}

// With no restitution and no correction an impulse between two free bodies is internal: it keeps the linear
// momentum, the angular momentum about any point (at angular scale 1), and adds no energy.
TEST_F(ImpulseTest, RandomContactsKeepMomentumAndAddNoEnergy)
{
    for (const KernelCase& kernel : k_kernelCases)
    {
        SCOPED_TRACE(kernel.pName);
        KQTest::RandomMotion random(77u);
        int acted = 0;
        for (int trial = 0; trial < 200; ++trial)
        {
            SCOPED_TRACE(trial);
            SetVelocities(random.InBox(3.0f), random.InBox(2.0f), random.InBox(3.0f), random.InBox(2.0f));
            Collision c = Contact(random.InBox(1.0f), random.Direction(), kernel.fFriction);
            float s = Optimized::GetTargetSeparatingSpeed(1.0f / 60.0f, c);
            if (s > 0.0f && kernel.eKernel != KERNEL_FRICTION_PROPAGATED)
            {
                // All velocities negated: the same contact, now closing.
                SetVelocities(-m_a->m_v3LinearVelocity, -m_a->m_v3AngularVelocity, -m_b->m_v3LinearVelocity,
                              -m_b->m_v3AngularVelocity);
                s = -s;
            }
            const Totals before = Measure(*m_a, *m_b);
            RunKernel(kernel, c, s);
            const Totals after = Measure(*m_a, *m_b);
            const float scale = 1.0f + before.fEnergy;
            EXPECT_TRUE(KQTest::Vec3Near(before.v3Momentum, after.v3Momentum, 1.0e-4f * scale));
            EXPECT_TRUE(KQTest::Vec3Near(before.v3AngularMomentum, after.v3AngularMomentum, 1.0e-4f * scale));
            EXPECT_LE(after.fEnergy, before.fEnergy * (1.0f + 1.0e-5f) + 1.0e-5f);
            if (after.fEnergy < before.fEnergy * (1.0f - 1.0e-4f))
                ++acted;
        }
        EXPECT_GT(acted, 150);
    }
}

// ---- Normal impulses -----------------------------------------------------------------------------------------------

// Against a B that does not move, a full impulse leaves A's relative normal speed at correction·weight - restitution.
TEST_F(ImpulseTest, AClosingContactAgainstAFixedBodyReachesItsTargetSpeed)
{
    struct TargetCase { const char* pName; unsigned int nFlags; float fWeight; float fExpected; };
    const TargetCase cases[] =
    {
        { "plain", 0, 0.25f, 0.3f - 0.2f },
        { "scaled correction", KQ::COLLISION_FLAG_SCALED_CORRECTION, 0.25f, 0.3f * 0.25f - 0.2f },
    };
    for (const TargetCase& t : cases)
    {
        SCOPED_TRACE(t.pName);
        KQ::g_fTargetSpeedCorrectionScale = t.fWeight;
        const KQ::Vec3 wb(0.3f, 0, 0);
        SetVelocities(KQ::Vec3(0, -2, 0.5f), KQ::Vec3(1, 0, 0), KQ::Vec3(0, 1, 0), wb);
        Collision c = Contact(KQ::Vec3(0.3f, 0.2f, 0.1f), KQ::k_v3UnitY, 0.5f);
        c.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP | KQ::COLLISION_FLAG_NO_FRICTION | t.nFlags;
        c.fCorrectionSpeed = 0.3f;
        c.fRestitution = 0.2f;
        const float s = Optimized::GetTargetSeparatingSpeed(0.0f, c);
        ASSERT_LT(s, 0.0f);
        Optimized::DoCollision(s, c);
        EXPECT_NEAR(t.fExpected, NormalSpeed(c), 1.0e-5f);
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 1, 0), m_b->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(wb, m_b->m_v3AngularVelocity, 0.0f));
        EXPECT_EQ(0.0f, m_b->m_fImpulseSum);
        EXPECT_GT(c.fImpulse, 0.0f);
        EXPECT_EQ(c.fImpulse, m_a->m_fImpulseSum);
        m_a->m_fImpulseSum = 0.0f;
    }
}

TEST_F(ImpulseTest, ASeparatingContactIsLeftAloneUnlessBilateral)
{
    SetVelocities(KQ::Vec3(0, 1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision c = Contact(KQ::Vec3(0, 0, 0), KQ::k_v3UnitY, 0.5f);
    c.nFlags = KQ::COLLISION_FLAG_NO_FRICTION;
    const float s = Optimized::GetTargetSeparatingSpeed(0.0f, c);
    ASSERT_GT(s, 0.0f);
    Optimized::DoCollision(s, c);
    Optimized::DoCollisionPropagated(s, 1.0f, 1.0f, c);
    EXPECT_EQ(0.0f, c.fImpulse);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 1, 0), m_a->m_v3LinearVelocity, 0.0f));
    c.nFlags |= KQ::COLLISION_FLAG_BILATERAL;
    Optimized::DoCollision(s, c);
    EXPECT_NEAR(0.0f, NormalSpeed(c), 1.0e-5f);                   // pulled back together
    EXPECT_LT(m_a->m_v3LinearVelocity.y, 1.0f);
    EXPECT_GT(c.fImpulse, 0.0f);                                  // |j| added whatever its sign
}

TEST_F(ImpulseTest, ADiscardedContactIsLeftAloneByEveryKernel)
{
    SetVelocities(KQ::Vec3(0, -1, 0.5f), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision c = Contact(KQ::Vec3(), KQ::k_v3UnitY, 0.5f);
    c.nFlags = KQ::COLLISION_FLAG_DISCARD | KQ::COLLISION_FLAG_BILATERAL;
    Optimized::DoCollision(-1.0f, c);
    Optimized::DoCollisionPropagated(-1.0f, 1.0f, 1.0f, c);
    EXPECT_FALSE(Optimized::DoFriction(10.0f, c));
    Optimized::DoFrictionPropagated(-1.0f, 1.0f, c);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, -1, 0.5f), m_a->m_v3LinearVelocity, 0.0f));
    EXPECT_EQ(0.0f, c.fImpulse);
    EXPECT_EQ(KQ::COLLISION_FLAG_DISCARD | KQ::COLLISION_FLAG_BILATERAL, c.nFlags);
}

// The cache keeps the scale it was filled with; the push uses the scale of the call.
TEST_F(ImpulseTest, TheResponseCacheKeepsItsAngularScale)
{
    Collision c = Contact(KQ::Vec3(0.7f, 0.3f, -0.2f), KQ::Vec3(0, 1, 0), 0.5f);
    c.nFlags = KQ::COLLISION_FLAG_NO_FRICTION;
    SetVelocities(KQ::Vec3(0, -1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Optimized::DoCollision(-1.0f, c);
    const float cachedA = c.fNormalResponseA;
    const float cachedB = c.fNormalResponseB;
    ASSERT_GT(cachedA, m_a->m_fInverseMass);
    ASSERT_GT(cachedB, m_b->m_fInverseMass);
    KQ::g_fAngularImpulseScale = 0.25f;
    SetVelocities(KQ::Vec3(), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    const float impulseBefore = c.fImpulse;
    Optimized::DoCollision(-1.0f, c);
    EXPECT_EQ(cachedA, c.fNormalResponseA);
    EXPECT_EQ(cachedB, c.fNormalResponseB);
    // j = s / (cached kA + kB); A's angular change is -j·a_A·0.25.
    const float j = -1.0f / (cachedA + cachedB);
    EXPECT_NEAR(-j, c.fImpulse - impulseBefore, 1.0e-6f);
    const KQ::Vec3 cachedAngular(c.fAngularResponseA[0], c.fAngularResponseA[1], c.fAngularResponseA[2]);
    EXPECT_TRUE(KQTest::Vec3Near(cachedAngular * (-j * 0.25f), m_a->m_v3AngularVelocity, 1.0e-6f));
}

// ---- Friction ------------------------------------------------------------------------------------------------------

TEST_F(ImpulseTest, SlidingSlowerThanTheStickingSpeedOnlyMarksTheContact)
{
    // The smaller bounding radius is A's; 0.001 of it is the sticking speed.
    const float slow = 0.5e-3f * m_a->m_fRadius;
    SetVelocities(KQ::Vec3(slow, -1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision c = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, 0.5f);
    c.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;
    Optimized::DoCollision(Optimized::GetTargetSeparatingSpeed(0.0f, c), c);
    EXPECT_NE(0u, c.nFlags & KQ::COLLISION_FLAG_STICKING);
    EXPECT_NEAR(slow, Sliding(c).x, 1.0e-6f);                    // no friction impulse
}

// With the stopping impulse beyond mu·|j| the contact slides: the tangential impulse is the cone's and the contact
// is not marked; once marked, a later call stops any sliding up to the radius whatever the cone.
TEST_F(ImpulseTest, TheConeLimitsFrictionUntilTheContactSticks)
{
    const float mu = 0.1f;
    SetVelocities(KQ::Vec3(2, -1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision c = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, mu);
    c.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;
    const float s = Optimized::GetTargetSeparatingSpeed(0.0f, c);
    Optimized::DoCollision(s, c);
    EXPECT_EQ(0u, c.nFlags & KQ::COLLISION_FLAG_STICKING);
    // The lever is zero, so A's linear momentum shows both impulses: -j along n, -mu·|j| along the sliding.
    const float j = c.fImpulse;
    EXPECT_NEAR(2.0f - mu * j * m_a->m_fInverseMass, m_a->m_v3LinearVelocity.x, 1.0e-5f);
    EXPECT_NEAR((1.0f + mu) * j, m_a->m_fImpulseSum, 1.0e-4f);

    c.nFlags |= KQ::COLLISION_FLAG_STICKING;
    m_a->m_v3LinearVelocity = KQ::Vec3(0.5f * m_a->m_fRadius, -1, 0);
    Optimized::DoCollision(Optimized::GetTargetSeparatingSpeed(0.0f, c), c);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), Sliding(c), 1.0e-5f));
}

TEST_F(ImpulseTest, FrictionNeedsTheRestSpeedImpulse)
{
    const float restImpulse = m_a->m_fMass * KQ::g_fRestSpeed;      // A is the lighter body
    ASSERT_LT(m_a->m_fMass, m_b->m_fMass);
    // Only A moves, at its centre of mass, so that the stopping impulse stops the sliding exactly.
    SetVelocities(KQ::Vec3(0.5f, 0, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision c = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, 1.0f);
    c.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;
    EXPECT_FALSE(Optimized::DoFriction(0.5f * restImpulse, c));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.5f, 0, 0), m_a->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(Optimized::DoFriction(2.0f * restImpulse * 1.0e6f, c));
    EXPECT_NE(0u, c.nFlags & KQ::COLLISION_FLAG_STICKING);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), Sliding(c), 1.0e-5f));

    // In DoCollision a normal impulse weaker than the rest-speed one carries no friction: a slow slide is not
    // even marked sticking.
    Collision weak = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, 1.0f);
    weak.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;
    SetVelocities(KQ::Vec3(1.0e-6f, 0, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Optimized::DoCollision(-0.1f * restImpulse * m_a->m_fInverseMass, weak);
    EXPECT_EQ(0u, weak.nFlags & KQ::COLLISION_FLAG_STICKING);
    Optimized::DoCollision(-10.0f * restImpulse * m_a->m_fInverseMass, weak);
    EXPECT_NE(0u, weak.nFlags & KQ::COLLISION_FLAG_STICKING);
}

TEST_F(ImpulseTest, DoFrictionAnswersWhetherTheContactSticks)
{
    struct FrictionCase { const char* pName; unsigned int nFlags; float fNormal; float fMu; bool bSticks; };
    const FrictionCase cases[] =
    {
        { "within the cone", 0, 100.0f, 1.0f, true },
        { "beyond the cone", 0, 1.0f, 0.01f, false },
        { "rigid: no cone", KQ::COLLISION_FLAG_RIGID_FRICTION, 1.0f, 0.01f, false },
        { "angular only", KQ::COLLISION_FLAG_ANGULAR_ONLY, 100.0f, 1.0f, false },
        { "no friction", KQ::COLLISION_FLAG_NO_FRICTION, 100.0f, 1.0f, false },
        { "no compression", 0, 0.0f, 1.0f, false },
    };
    for (const FrictionCase& f : cases)
    {
        SCOPED_TRACE(f.pName);
        SetVelocities(KQ::Vec3(0, 0, 1), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
        Collision c = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, f.fMu);
        c.nFlags = f.nFlags;
        EXPECT_EQ(f.bSticks, Optimized::DoFriction(f.fNormal, c));
    }
}

// ---- Movability ----------------------------------------------------------------------------------------------------

TEST_F(ImpulseTest, PropagatedKernelsMoveOnlyTheSidesThatMayMove)
{
    struct SideCase { const char* pName; unsigned int nFlagsA; unsigned int nFlagsB; unsigned int nContact;
                      bool bMovesA; bool bMovesB; };
    const SideCase cases[] =
    {
        { "both", 0, 0, 0, true, true },
        { "A layer-frozen", k_nLayerFrozen, 0, 0, false, true },
        { "B layer-frozen", 0, k_nLayerFrozen, 0, true, false },
        { "B fixed this step", 0, 0, KQ::COLLISION_FLAG_B_FIXED_THIS_STEP, true, false },
        { "A of infinite mass", DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS, 0, 0, false, true },
        { "neither", k_nLayerFrozen, k_nLayerFrozen, 0, false, false },
    };
    const unsigned int moving = DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
    for (int kernel = 0; kernel < 2; ++kernel)
    {
        for (const SideCase& side : cases)
        {
            SCOPED_TRACE(side.pName);
            SCOPED_TRACE(kernel == 0 ? "DoCollisionPropagated" : "DoFrictionPropagated");
            m_a->m_nFlags = moving | side.nFlagsA;
            m_b->m_nFlags = moving | side.nFlagsB;
            SetVelocities(KQ::Vec3(0.3f, -1, 0), KQ::Vec3(), KQ::Vec3(0, 1, 0), KQ::Vec3());
            Collision c = Contact(KQ::Vec3(0.2f, 0, 0.1f), KQ::k_v3UnitY, 0.5f);
            c.nFlags = side.nContact;
            const float s = Optimized::GetTargetSeparatingSpeed(0.0f, c);
            if (kernel == 0)
                Optimized::DoCollisionPropagated(s, 1.0f, 1.0f, c);
            else
                Optimized::DoFrictionPropagated(s, 1.0f, c);
            EXPECT_EQ(side.bMovesA, m_a->m_v3LinearVelocity.y != -1.0f);
            EXPECT_EQ(side.bMovesB, m_b->m_v3LinearVelocity.y != 1.0f);
            EXPECT_EQ(side.bMovesA || side.bMovesB, c.fImpulse > 0.0f);
        }
    }
    // Sequential kernels always move A and read the layer bit of neither side.
    m_a->m_nFlags = moving | k_nLayerFrozen;
    m_b->m_nFlags = moving | k_nLayerFrozen;
    SetVelocities(KQ::Vec3(0, -1, 0), KQ::Vec3(), KQ::Vec3(0, 1, 0), KQ::Vec3());
    Collision c = Contact(KQ::Vec3(), KQ::k_v3UnitY, 0.5f);
    Optimized::DoCollision(Optimized::GetTargetSeparatingSpeed(0.0f, c), c);
    EXPECT_GT(m_a->m_v3LinearVelocity.y, -1.0f);
    EXPECT_LT(m_b->m_v3LinearVelocity.y, 1.0f);
}

// The scales multiply the normal impulse and the friction impulse; a friction scale of 0 still marks sticking.
TEST_F(ImpulseTest, PropagatedScalesShareTheImpulses)
{
    SetVelocities(KQ::Vec3(0, -1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision full = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, 0.5f);
    full.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;
    Optimized::DoCollisionPropagated(-1.0f, 1.0f, 1.0f, full);
    const float fullImpulse = full.fImpulse;
    // Sliding at 0.05 needs 0.05·m along the sliding, within the cone of 0.5·0.25·m: marked, and pushed by 0.
    SetVelocities(KQ::Vec3(0.05f, -1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision part = full;
    part.fImpulse = 0.0f;
    part.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;
    Optimized::DoCollisionPropagated(-1.0f, 0.25f, 0.0f, part);
    EXPECT_NEAR(0.25f * fullImpulse, part.fImpulse, 1.0e-5f);
    EXPECT_NE(0u, part.nFlags & KQ::COLLISION_FLAG_STICKING);
    EXPECT_EQ(0.05f, m_a->m_v3LinearVelocity.x);
}

TEST_F(ImpulseTest, ARigidPropagatedContactPushesWhateverTheSignOfS)
{
    SetVelocities(KQ::Vec3(0, 1, 0), KQ::Vec3(), KQ::Vec3(), KQ::Vec3());
    Collision c = Contact(m_a->m_v3CenterOfMass, KQ::k_v3UnitY, 0.0f);
    c.nFlags = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP | KQ::COLLISION_FLAG_RIGID_FRICTION;
    Optimized::DoFrictionPropagated(1.0f, 0.5f, c);
    EXPECT_NEAR(0.5f, m_a->m_v3LinearVelocity.y, 1.0e-6f);
    EXPECT_NEAR(0.5f * m_a->m_fMass, c.fImpulse, 1.0e-4f);
}

// ---- Angular-only rows ---------------------------------------------------------------------------------------------

TEST_F(ImpulseTest, AnAngularOnlyRowTurnsAndTakesMinusJ)
{
    m_a->m_v3AngularVelocity = KQ::Vec3(0, 0, 1);
    m_b->m_v3AngularVelocity = KQ::Vec3(0.5f, 0, 0);
    m_a->m_v3LinearVelocity = KQ::Vec3(1, 2, 3);
    Collision c = Contact(m_a->m_v3CenterOfMass + KQ::Vec3(1, 0, 0), KQ::k_v3UnitY, 0.5f);
    c.nFlags = KQ::COLLISION_FLAG_ANGULAR_ONLY;
    const KQ::Vec3 eA = Cross(c.v3Position - m_a->m_v3CenterOfMass, c.v3Normal);
    const KQ::Vec3 eB = Cross(c.v3Position - m_b->m_v3CenterOfMass, c.v3Normal);
    const float d = Dot(eA, eA * m_a->m_m33InverseWorldInertia) + Dot(eB, eB * m_b->m_m33InverseWorldInertia);
    KQ::g_fAngularImpulseScale = 0.5f;                  // not read by angular rows
    Optimized::DoCollision(-2.0f, c);
    const float j = -2.0f / d;
    EXPECT_NEAR(-j, c.fImpulse, 1.0e-5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 1) - eA * m_a->m_m33InverseWorldInertia * j,
                                 m_a->m_v3AngularVelocity, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.5f, 0, 0) + eB * m_b->m_m33InverseWorldInertia * j,
                                 m_b->m_v3AngularVelocity, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 2, 3), m_a->m_v3LinearVelocity, 0.0f));
    EXPECT_EQ(0.0f, m_a->m_fImpulseSum);
    EXPECT_EQ(0.0f, c.fNormalResponseA);                // the cache is not used
}

// Levers along the normal give D = 0: the row changes nothing rather than dividing by it.
TEST_F(ImpulseTest, AnAngularOnlyRowWithLeversAlongItsNormalChangesNothing)
{
    const KQ::Vec3 normal = GetNormalised(m_a->m_v3CenterOfMass - m_b->m_v3CenterOfMass);
    Collision c = Contact(m_a->m_v3CenterOfMass, normal, 0.5f);
    c.nFlags = KQ::COLLISION_FLAG_ANGULAR_ONLY | KQ::COLLISION_FLAG_BILATERAL;
    m_a->m_v3AngularVelocity = KQ::Vec3(0, 0, 1);
    Optimized::DoCollision(-1.0f, c);
    Optimized::DoCollisionPropagated(-1.0f, 1.0f, 1.0f, c);
    Optimized::DoFrictionPropagated(-1.0f, 1.0f, c);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 1), m_a->m_v3AngularVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_b->m_v3AngularVelocity, 0.0f));
    EXPECT_EQ(0.0f, c.fImpulse);
    EXPECT_TRUE(std::isfinite(m_a->m_v3AngularVelocity.x));
}
} // namespace
