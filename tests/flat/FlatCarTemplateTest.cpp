// The flat car template: the orientation table (defaults below a squared length of 0.99 and for NaN or infinite
// vectors, normalising at 0.99 itself, no orthogonalising, gV3 left holding the up direction) against the V3 form
// that stores its vectors as they are; the gear ratios with indices outside the count; the seven scalar pairs; the
// four part forms and the wheel copied from gCarTemplateWheel; and every function given a null template.
#include "flat/FlatHandleChecks.h"
#include "flat/FlatWheelChecks.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/kqflat.h"
#include "support/Held.h"
#include <cmath>

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::CarTemplate;
using KQ::Vec3;
using KQTest::Held;

// Calls each flat template function and checks the result twice where it can: through the matching
// getter, and directly in the fields of the CarTemplate or in the globals gV3 and
// gCarTemplateWheel. The fixture tests work on m_pTemplate, which has been begun but not ended, so
// gears, parts and wheels can still be set; a second template that was never begun stands beside
// it where that state matters. Repetitive checks are tables whose rows carry inputs, expected
// values or function pointers, run by one loop. Since gV3 and the wheel register are global, tests
// mark or snapshot them before the calls they judge.
typedef FlatTest::BegunTemplate FlatCarTemplate;

// The float whose square is 0.99f exactly, in float arithmetic, as the length test computes it: on the boundary,
// which is normalised. Searched from sqrtf(0.99f) up and down a few steps.
float OnTheBoundary()
{
    // The rounded root need not square back to 0.99f, hence the search. Near 0.995 one float step
    // in x moves the square by about two float steps, so the target can be jumped over and x would
    // then swing between two neighbours for ever; the limit of eight steps ends that. A failed
    // search still returns a value, so the caller has to check the square itself.
    float x = sqrtf(0.99f);
    for (int step = 0; step < 8 && x * x != 0.99f; ++step)
        x = nextafterf(x, x * x < 0.99f ? 2.0f : 0.0f);
    return x;
}

// One row of the orientation table. The expected up serves twice, for the template's field and for
// what gV3 must hold after the call.
struct OrientationCase
{
    const char* pName;
    Vec3 v3Forward, v3Up;           // as given
    Vec3 v3ExpectedForward, v3ExpectedUp;
};

const float k_fInf = INFINITY;
const float k_fNaN = NAN;

const OrientationCase k_orientationCases[] =
{
    { "both zero", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0) },
    { "long vectors are normalised", Vec3(2, 0, 0), Vec3(0, 3, 0), Vec3(1, 0, 0), Vec3(0, 1, 0) },
    { "0.81 is short of 0.99", Vec3(0.9f, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, 1, 0) },
    { "a short up", Vec3(0, 0, -1), Vec3(0, 0.5f, 0.5f), Vec3(0, 0, -1), Vec3(0, 1, 0) },
    { "not made perpendicular", Vec3(0, 4, 0), Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0) },
    { "NaN forward", Vec3(k_fNaN, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 1), Vec3(0, 1, 0) },
    { "NaN up", Vec3(1, 0, 0), Vec3(0, k_fNaN, 5), Vec3(1, 0, 0), Vec3(0, 1, 0) },
    { "infinite forward", Vec3(k_fInf, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, 1, 0) },
    { "minus infinite up", Vec3(0, 0, 1), Vec3(0, -k_fInf, 0), Vec3(0, 0, 1), Vec3(0, 1, 0) },
};
} // namespace

TEST_F(FlatCarTemplate, SetOrientationNormalisesOrTakesTheDefaults)
{
    for (const OrientationCase& c : k_orientationCases)
    {
        SCOPED_TRACE(c.pName);
        // Every row expects the same up, (0, 1, 0), so without a fresh mark a gV3 left by the
        // previous row would satisfy the check even if this call never wrote it.
        FlatTest::Registers::Mark();
        CarTemplateSetOrientation(m_pTemplate, c.v3Forward.x, c.v3Forward.y, c.v3Forward.z, c.v3Up.x, c.v3Up.y,
                                  c.v3Up.z);
        EXPECT_TRUE(SameBits(c.v3ExpectedForward, m_pTemplate->m_v3Forward));
        EXPECT_TRUE(SameBits(c.v3ExpectedUp, m_pTemplate->m_v3Up));
        EXPECT_TRUE(SameBits(c.v3ExpectedUp, gV3));
    }

    // Exactly 0.99 is normalised: the result is a unit vector, not the default.
    const float edge = OnTheBoundary();
    // Stops the test if the search missed, since the checks below would then say nothing about the
    // boundary itself.
    ASSERT_EQ(0.99f, edge * edge);
    // Forward lies along x and up along z, away from their defaults of +z and +y. Had either been
    // replaced by its default, the component checked below would be 0 instead of 1.
    CarTemplateSetOrientation(m_pTemplate, edge, 0.0f, 0.0f, 0.0f, 0.0f, edge);
    // Scaling 0.995 to unit length may round, so the result is compared within a tolerance and not
    // bit for bit.
    EXPECT_NEAR(1.0f, m_pTemplate->m_v3Forward.x, 1e-6f);
    EXPECT_NEAR(1.0f, m_pTemplate->m_v3Up.z, 1e-6f);
    EXPECT_TRUE(SameBits(m_pTemplate->m_v3Up, gV3));
}

// The V3 form stores both vectors as they are, fourth floats too; the getters give them back, the plain form
// through gV3.
TEST_F(FlatCarTemplate, TheV3OrientationIsStoredAsGiven)
{
    // Both vectors would be changed by the plain form: forward has length 2 and would be scaled to
    // 1, and up has a squared length of about 0.01 and would become the default. The marked fourth
    // float shows whether the whole vector was copied.
    const Vec3 forward = Marked(2.0f, 0.0f, 0.0f), up = Marked(0.0f, 0.0f, 0.1f);
    CarTemplateV3SetOrientation(m_pTemplate, &forward, &up);
    EXPECT_TRUE(SameBits(forward, m_pTemplate->m_v3Forward));
    EXPECT_TRUE(SameBits(up, m_pTemplate->m_v3Up));
    FlatTest::Registers::Mark();
    float x, y, z;
    CarTemplateGetForward(m_pTemplate, &x, &y, &z);
    // The caller gets three floats only, but gV3 must match all four, so the getter has to load
    // the stored vector whole and not rebuild it from x, y and z.
    EXPECT_TRUE(x == 2.0f && y == 0.0f && z == 0.0f && SameBits(forward, gV3));
    CarTemplateGetUp(m_pTemplate, &x, &y, &z);
    EXPECT_TRUE(x == 0.0f && y == 0.0f && z == 0.1f && SameBits(up, gV3));
    Vec3 out;
    CarTemplateV3GetForward(m_pTemplate, &out);
    EXPECT_TRUE(SameBits(forward, out));
    CarTemplateV3GetUp(m_pTemplate, &out);
    EXPECT_TRUE(SameBits(up, out));
}

// Inside [0, count) a ratio is written and read; outside it nothing is written and 0 is read.
TEST_F(FlatCarTemplate, GearRatiosAreReachedOnlyInsideTheCount)
{
    ASSERT_EQ(8, CarTemplateGetNumGears(m_pTemplate));
    EXPECT_EQ(-2.9f, CarTemplateGetGearRatio(m_pTemplate, 0));
    EXPECT_EQ(2.66f, CarTemplateGetGearRatio(m_pTemplate, 2));
    // Index 7 is the last one inside a count of 8.
    CarTemplateSetGearRatio(m_pTemplate, 7, 0.45f);
    EXPECT_EQ(0.45f, CarTemplateGetGearRatio(m_pTemplate, 7));
    // Taken after the valid write above, so that the comparison after the loop covers the new 0.45
    // as well as the untouched ratios.
    float ratios[8];
    for (int i = 0; i < 8; ++i)
        ratios[i] = m_pTemplate->m_gearRatios[i];
    // The first index on each side of the range, one far beyond it and the lowest int. That last
    // one is written as a subtraction because 2147483648 does not fit in an int, so negating it
    // would not give an int constant.
    for (const int i : { -1, 8, 99, -2147483647 - 1 })
    {
        SCOPED_TRACE(i);
        CarTemplateSetGearRatio(m_pTemplate, i, 123.0f);
        EXPECT_EQ(0.0f, CarTemplateGetGearRatio(m_pTemplate, i));
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ratios[i], m_pTemplate->m_gearRatios[i]);

    // There is room for 8 ratios, so asking for 10 leaves the count at 8.
    CarTemplateSetNumGears(m_pTemplate, 10);
    EXPECT_EQ(8, CarTemplateGetNumGears(m_pTemplate));
    CarTemplateSetNumGears(m_pTemplate, 3);
    EXPECT_EQ(3, CarTemplateGetNumGears(m_pTemplate));
    // Slot 3 still exists and holds 1.78, yet it reads as 0: the limit is the current count, not
    // the size of the array.
    EXPECT_EQ(0.0f, CarTemplateGetGearRatio(m_pTemplate, 3));
    CarTemplateSetGearRatio(m_pTemplate, 3, 9.0f);
    EXPECT_EQ(1.78f, m_pTemplate->m_gearRatios[3]);      // past the count: left as it was

    // A template never begun has no gears at all.
    Held<CarTemplate> fresh(CarTemplateCreateNew());
    EXPECT_EQ(0, CarTemplateGetNumGears(fresh.Get()));
    EXPECT_EQ(0.0f, CarTemplateGetGearRatio(fresh.Get(), 0));
    // Nothing is asserted after this write; with a count of 0 it must simply return without
    // touching a ratio.
    CarTemplateSetGearRatio(fresh.Get(), 0, 1.0f);
}

TEST_F(FlatCarTemplate, EachScalarIsWrittenAndReadAtAnyTime)
{
    // Each row names the field as well as the two functions. A setter and getter that agreed on
    // the wrong field would pass a round trip, but not the look at the field itself.
    const struct
    {
        const char* pName;
        void (*pSet)(CarTemplate*, float);
        float (*pGet)(CarTemplate*);
        float CarTemplate::*pField;
    } scalars[] = {
        { "mass", CarTemplateSetMass, CarTemplateGetMass, &CarTemplate::m_fMass },
        { "differential ratio", CarTemplateSetDifferentialRatio, CarTemplateGetDifferentialRatio,
          &CarTemplate::m_fDifferentialRatio },
        { "transmission efficiency", CarTemplateSetTransmissionEfficiency, CarTemplateGetTransmissionEfficiency,
          &CarTemplate::m_fTransmissionEfficiency },
        { "torque multiplier", CarTemplateSetTorqueMultiplier, CarTemplateGetTorqueMultiplier,
          &CarTemplate::m_fTorqueMultiplier },
        { "air resistance", CarTemplateSetAirResistance, CarTemplateGetAirResistance, &CarTemplate::m_fAirResistance },
        { "down force", CarTemplateSetDownForce, CarTemplateGetDownForce, &CarTemplate::m_fDownForce },
        { "anti-roll fudge", CarTemplateSetAntiRollFudge, CarTemplateGetAntiRollFudge, &CarTemplate::m_fAntiRollFudge },
    };
    Held<CarTemplate> fresh(CarTemplateCreateNew());
    // Grows by 1.5 before each write, so no two writes share a value: mass gets 12.5 and then 14
    // on the fresh template, the next scalar 15.5 and 17. A value left in another field or
    // template therefore cannot match, and as multiples of 0.5 they are exact in float, which
    // allows equality checks.
    float value = 11.0f;
    for (const auto& s : scalars)
    {
        SCOPED_TRACE(s.pName);
        for (CarTemplate* t : { m_pTemplate, fresh.Get() })       // initialising, and never begun
        {
            value += 1.5f;
            s.pSet(t, value);
            EXPECT_EQ(value, t->*s.pField);
            EXPECT_EQ(value, s.pGet(t));
        }
    }
}

// Each part form adds its part to the body compound, which takes a reference of its own.
TEST_F(FlatCarTemplate, EachPartFormAddsItsPart)
{
    Held<KQ::CollisionObjectConvex> convex(CollisionObjectConvexCreateNew());
    Held<KQ::CollisionObjectCylinder> cylinder(CollisionObjectCylinderCreateNew());
    Held<KQ::CollisionObjectCapsule> capsule(CollisionObjectCapsuleCreateNew());
    Held<KQ::CollisionObjectSphere> sphere(CollisionObjectSphereCreateNew());
    CollisionObjectConvexInitialiseAsACube(convex.Get(), 0.0f, 0.0f, 0.0f, 1.0f);
    CollisionObjectCylinderInitialise(cylinder.Get(), 0, 0, 0, 0, 1, 0, 0.5f);
    CollisionObjectCapsuleInitialise(capsule.Get(), 0, 0, 0, 1, 0, 0, 0.5f);
    CollisionObjectSphereInitialise(sphere.Get(), 0, 0, 0, 0.5f);
    CarTemplateAddCollisionObjectConvex(m_pTemplate, convex.Get());
    CarTemplateAddCollisionObjectCylinder(m_pTemplate, cylinder.Get());
    CarTemplateAddCollisionObjectCapsule(m_pTemplate, capsule.Get());
    CarTemplateAddCollisionObjectSphere(m_pTemplate, sphere.Get());
    // A null part is skipped and takes no place in the compound, so the count below stays at 4.
    CarTemplateAddCollisionObjectSphere(m_pTemplate, nullptr);
    KQ::CollisionObjectCombo& combo = *m_pTemplate->m_pCollisionObjectCombo;
    // Fatal on failure, because the lines below index the parts. Their indices follow the order of
    // the add calls.
    ASSERT_EQ(4, combo.GetNumCollisionObjects());
    EXPECT_EQ(convex.Get(), combo.GetCollisionObject(0));
    EXPECT_EQ(cylinder.Get(), combo.GetCollisionObject(1));
    EXPECT_EQ(capsule.Get(), combo.GetCollisionObject(2));
    EXPECT_EQ(sphere.Get(), combo.GetCollisionObject(3));
    // One reference belongs to the Held above and one to the compound.
    EXPECT_EQ(2, sphere->m_nRefCount);
}

// AddWheel copies the register and leaves it; consecutive wheels need only their differences.
TEST_F(FlatCarTemplate, AddWheelCopiesTheRegister)
{
    CarTemplateWheelSetRadius(0.5f);
    CarTemplateWheelSetSuspensionTop(1.0f, 0.0f, 1.0f);
    CarTemplateAddWheel(m_pTemplate);
    // Only the top point is set again; the second wheel's radius of 0.5 comes from what the
    // register still holds.
    CarTemplateWheelSetSuspensionTop(-1.0f, 0.0f, 1.0f);
    CarTemplateAddWheel(m_pTemplate);
    EXPECT_EQ(0.5f, CarTemplateWheelGetRadius());
    const CarTemplate::WheelNode* pFirst = m_pTemplate->m_wheelList.m_pHead;
    ASSERT_TRUE(pFirst != nullptr && pFirst->m_pNext != nullptr);
    EXPECT_EQ(0.5f, pFirst->m_wheel.m_fRadius);
    EXPECT_EQ(0.5f, pFirst->m_pNext->m_wheel.m_fRadius);
    EXPECT_EQ(1.0f, pFirst->m_wheel.m_v3SuspensionTop.x);
    EXPECT_EQ(-1.0f, pFirst->m_pNext->m_wheel.m_v3SuspensionTop.x);
    CarTemplateWheelClear();
    EXPECT_EQ(0.35f, CarTemplateWheelGetRadius());

    CarTemplateEndInitialise(m_pTemplate);
    const KQ::CollisionObjectLineList* pLines = m_pTemplate->m_pCollisionObjectCombo->pLineList;
    ASSERT_NE(nullptr, pLines);
    ASSERT_EQ(2, pLines->aLines.GetCount());
    EXPECT_TRUE(SameBits(Vec3(-1.0f, 0.0f, 1.0f), pLines->aLines[1].v3Start));
}

namespace
{
// At namespace scope so that the lambdas below, which capture nothing, can take its address.
const Vec3 k_v3Input = Marked(1.0f, 2.0f, 3.0f);

// Each row returns whether the call behaved. Getters are compared with zero; setters have no
// result to inspect, so their rows return true and pass by coming back at all. Release is given a
// null address here, not the address of a null handle.
const FlatTest::NullCase k_nullTemplateCases[] =
{
    { "Release", [] { CarTemplateRelease(nullptr); return true; } },
    { "BeginInitialise", [] { CarTemplateBeginInitialise(nullptr); return true; } },
    { "EndInitialise", [] { CarTemplateEndInitialise(nullptr); return true; } },
    { "AddCollisionObjectConvex", [] { CarTemplateAddCollisionObjectConvex(nullptr, nullptr); return true; } },
    { "AddCollisionObjectCylinder", [] { CarTemplateAddCollisionObjectCylinder(nullptr, nullptr); return true; } },
    { "AddCollisionObjectCapsule", [] { CarTemplateAddCollisionObjectCapsule(nullptr, nullptr); return true; } },
    { "AddCollisionObjectSphere", [] { CarTemplateAddCollisionObjectSphere(nullptr, nullptr); return true; } },
    { "AddWheel", [] { CarTemplateAddWheel(nullptr); return true; } },
    { "SetOrientation", [] { CarTemplateSetOrientation(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetOrientation", [] { CarTemplateV3SetOrientation(nullptr, &k_v3Input, &k_v3Input); return true; } },
    { "GetForward", [] { FlatTest::Out o; CarTemplateGetForward(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetForward", [] { FlatTest::Out o; CarTemplateV3GetForward(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetUp", [] { FlatTest::Out o; CarTemplateGetUp(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetUp", [] { FlatTest::Out o; CarTemplateV3GetUp(nullptr, &o.v); return o.ZeroV3(); } },
    { "SetNumGears", [] { CarTemplateSetNumGears(nullptr, 0); return true; } },
    { "GetNumGears", [] { return CarTemplateGetNumGears(nullptr) == 0; } },
    { "SetGearRatio", [] { CarTemplateSetGearRatio(nullptr, 0, 1.0f); return true; } },
    { "GetGearRatio", [] { return CarTemplateGetGearRatio(nullptr, 0) == 0.0f; } },
    { "SetMass", [] { CarTemplateSetMass(nullptr, 1.0f); return true; } },
    { "GetMass", [] { return CarTemplateGetMass(nullptr) == 0.0f; } },
    { "SetDifferentialRatio", [] { CarTemplateSetDifferentialRatio(nullptr, 1.0f); return true; } },
    { "GetDifferentialRatio", [] { return CarTemplateGetDifferentialRatio(nullptr) == 0.0f; } },
    { "SetTransmissionEfficiency", [] { CarTemplateSetTransmissionEfficiency(nullptr, 1.0f); return true; } },
    { "GetTransmissionEfficiency", [] { return CarTemplateGetTransmissionEfficiency(nullptr) == 0.0f; } },
    { "SetTorqueMultiplier", [] { CarTemplateSetTorqueMultiplier(nullptr, 1.0f); return true; } },
    { "GetTorqueMultiplier", [] { return CarTemplateGetTorqueMultiplier(nullptr) == 0.0f; } },
    { "SetAirResistance", [] { CarTemplateSetAirResistance(nullptr, 1.0f); return true; } },
    { "GetAirResistance", [] { return CarTemplateGetAirResistance(nullptr) == 0.0f; } },
    { "SetDownForce", [] { CarTemplateSetDownForce(nullptr, 1.0f); return true; } },
    { "GetDownForce", [] { return CarTemplateGetDownForce(nullptr) == 0.0f; } },
    { "SetAntiRollFudge", [] { CarTemplateSetAntiRollFudge(nullptr, 1.0f); return true; } },
    { "GetAntiRollFudge", [] { return CarTemplateGetAntiRollFudge(nullptr) == 0.0f; } },
};
} // namespace

TEST(FlatCarTemplateHandles, ANullTemplateChangesNothingAndReportsZero)
{
    // AddWheel and its neighbours share this global, so a copy from before the calls is needed to
    // show that none of them altered it.
    const CarTemplate::Wheel wheel = gCarTemplateWheel;
    FlatTest::CheckNullCases(k_nullTemplateCases);
    EXPECT_TRUE(FlatTest::SameWheel(wheel, gCarTemplateWheel));
}
