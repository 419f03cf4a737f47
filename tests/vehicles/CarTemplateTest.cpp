// The car template: construction and the description's defaults, parts and wheels only while initialising, the
// suspension lines in wheel order, the gear count, Zero and Finalise, starting over, and refused blocks.
#include "kq/vehicles/CarTemplate.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using KQ::CarTemplate;
using KQ::Vec3;

// The bits that Clear is expected to drop; the Clear test uses the complement to work out what
// must remain.
constexpr unsigned char k_nAllWheelBits = KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING | KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING |
                                          KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE;

// A wheel with static storage holds its defaults without any code running at load.
constexpr CarTemplate::Wheel k_constantWheel;
// Samples the float, curve pointer and flag defaults at compile time; the run-time test below
// checks the remaining fields.
static_assert(k_constantWheel.m_fRadius == 0.35f && k_constantWheel.m_fSuspensionSpringConstant == 40000.0f &&
                  k_constantWheel.m_pSlipRatioCurve == &CarTemplate::StandardSlipRatioToNormalisedTraction &&
                  k_constantWheel.m_nWheelFlags == 0,
              "a wheel description is constant-initialised");

// Follows the links from the head, so it counts the nodes that can be reached and does not rely on
// the tail. An empty list gives 0.
int CountWheels(const CarTemplate& carTemplate)
{
    int count = 0;
    for (const CarTemplate::WheelNode* pNode = carTemplate.m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext)
        ++count;
    return count;
}

// Copies only the ratios in use, so one comparison covers both their number and their values,
// whatever the capacity.
std::vector<float> GearsOf(const CarTemplate& carTemplate)
{
    return std::vector<float>(carTemplate.m_gearRatios.GetData(),
                              carTemplate.m_gearRatios.GetData() + carTemplate.m_gearRatios.GetCount());
}

// Counts by type over all parts, because the compound's pLineList names just one list even when it
// holds several. A template without a compound gives 0.
int CountLineLists(CarTemplate& carTemplate)
{
    int count = 0;
    KQ::CollisionObjectCombo* pCombo = carTemplate.m_pCollisionObjectCombo;
    for (int i = 0; pCombo && i < pCombo->GetNumCollisionObjects(); ++i)
        count += pCombo->GetCollisionObject(i)->nCollisionObjectType == KQ::COLLISION_OBJECT_TYPE_LINE_LIST;
    return count;
}

// Wheel i at one corner of a car 1.6 wide and 2.6 long, its line running 0.5 down; front wheels steer, rear
// wheels drive.
CarTemplate::Wheel CornerWheel(int i)
{
    CarTemplate::Wheel wheel;
    // Bit 0 of i picks the side and bit 1 picks front or rear, so wheel 3 stands at x = -0.8, z =
    // -1.3.
    const float x = (i & 1) ? -0.8f : 0.8f;
    const float z = (i & 2) ? -1.3f : 1.3f;
    wheel.m_v3SuspensionTop = Vec3(x, 0.0f, z);
    wheel.m_v3SuspensionBottom = Vec3(x, -0.5f, z);
    // The radius carries the index, 0.30 for wheel 0 up to 0.33 for wheel 3, so a test can tell
    // from a node which wheel it holds.
    wheel.m_fRadius = 0.3f + 0.01f * static_cast<float>(i);
    wheel.m_nWheelFlags = (i & 2) ? KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING | KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE
                                  : KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING;
    return wheel;
}

// A description begun afresh with the first count corner wheels.
void BeginWithWheels(CarTemplate& carTemplate, int count)
{
    // This must come first, because AddWheel is ignored while the template is not initialising.
    carTemplate.BeginInitialise();
    for (int i = 0; i < count; ++i)
        carTemplate.AddWheel(CornerWheel(i));
}

// The caller owns the one reference of the new sphere and must release it, even after handing the
// sphere to a template. The result may be null, so callers check it.
KQ::CollisionObjectSphere* NewSphere()
{
    KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew();
    if (pSphere)
        pSphere->Initialise(Vec3(0.0f, 0.5f, 0.0f), 1.0f);
    return pSphere;
}

// Gives each test its own template and returns the reference afterwards, so whatever a test leaves
// in the template goes back with it.
class TemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pTemplate = CarTemplate::CreateNew();
        ASSERT_NE(nullptr, m_pTemplate);
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, so the pointer may still be
        // null here.
        if (m_pTemplate)
            m_pTemplate->Release();
    }
    CarTemplate* m_pTemplate = nullptr;
};
} // namespace

// ---- wheel descriptions ------------------------------------------------------------------------------------------

TEST(CarTemplateWheel, StartsWithTheDefaultsAndZeroFourthFloats)
{
    const CarTemplate::Wheel wheel;
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), wheel.m_v3SuspensionTop, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), wheel.m_v3SuspensionBottom, 0.0f));
    // The fourth floats get their own checks because Vec3Near looks at x, y and z only.
    EXPECT_EQ(0.0f, wheel.m_v3SuspensionTop.w);
    EXPECT_EQ(0.0f, wheel.m_v3SuspensionBottom.w);
    EXPECT_EQ(0.35f, wheel.m_fRadius);
    EXPECT_EQ(4.1f, wheel.m_fInertia);
    EXPECT_EQ(4000.0f, wheel.m_fBrakeTorque);
    EXPECT_EQ(0.0f, wheel.m_fRollResistance);
    EXPECT_EQ(40000.0f, wheel.m_fSuspensionSpringConstant);
    EXPECT_EQ(9000.0f, wheel.m_fSuspensionDampingConstant);
    EXPECT_EQ(&CarTemplate::StandardSlipRatioToNormalisedTraction, wheel.m_pSlipRatioCurve);
    EXPECT_EQ(&CarTemplate::StandardSlipAngleToLateralForce, wheel.m_pSlipAngleCurve);
    EXPECT_EQ(0, wheel.m_nWheelFlags);
}

TEST(CarTemplateWheel, ClearRestoresTheDefaultsAndKeepsForeignFlagBits)
{
    // Each field is first moved off its default, so one that Clear forgets shows up as a
    // difference.
    CarTemplate::Wheel wheel;
    wheel.m_v3SuspensionTop = Vec3(5, 6, 7);
    wheel.m_v3SuspensionTop.w = 2.0f;
    wheel.m_v3SuspensionBottom = Vec3(-5, -6, -7);
    wheel.m_fRadius = 0.5f;
    wheel.m_fInertia = 1.0f;
    wheel.m_fBrakeTorque = 1.0f;
    wheel.m_fRollResistance = 3.0f;
    wheel.m_fSuspensionSpringConstant = 1.0f;
    wheel.m_fSuspensionDampingConstant = 1.0f;
    wheel.m_pSlipRatioCurve = nullptr;
    wheel.m_pSlipAngleCurve = nullptr;
    // Sets the named flags and the unnamed bits together, to see which of them Clear takes away.
    wheel.m_nWheelFlags = 0xFF;
    wheel.Clear();
    const CarTemplate::Wheel defaults;
    EXPECT_TRUE(KQTest::Vec3Near(defaults.m_v3SuspensionTop, wheel.m_v3SuspensionTop, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(defaults.m_v3SuspensionBottom, wheel.m_v3SuspensionBottom, 0.0f));
    EXPECT_EQ(2.0f, wheel.m_v3SuspensionTop.w);     // only x, y and z are defaults
    EXPECT_EQ(defaults.m_fRadius, wheel.m_fRadius);
    EXPECT_EQ(defaults.m_fInertia, wheel.m_fInertia);
    EXPECT_EQ(defaults.m_fBrakeTorque, wheel.m_fBrakeTorque);
    EXPECT_EQ(defaults.m_fRollResistance, wheel.m_fRollResistance);
    EXPECT_EQ(defaults.m_fSuspensionSpringConstant, wheel.m_fSuspensionSpringConstant);
    EXPECT_EQ(defaults.m_fSuspensionDampingConstant, wheel.m_fSuspensionDampingConstant);
    EXPECT_EQ(defaults.m_pSlipRatioCurve, wheel.m_pSlipRatioCurve);
    EXPECT_EQ(defaults.m_pSlipAngleCurve, wheel.m_pSlipAngleCurve);
    // Clear masks out the three named flags and does not store zero, so the field keeps whatever
    // else was in it.
    EXPECT_EQ(0xFF & ~k_nAllWheelBits, wheel.m_nWheelFlags);
}

// ---- construction and the description's defaults -----------------------------------------------------------------

TEST_F(TemplateTest, ANewTemplateIsEmpty)
{
    const CarTemplate& t = *m_pTemplate;
    // The creator holds the only reference, so a single Release ends the template.
    EXPECT_EQ(1, t.m_nRefCount);
    EXPECT_EQ(0, t.m_bInitialising);
    EXPECT_EQ(nullptr, t.m_pCollisionObjectCombo);
    EXPECT_EQ(nullptr, t.m_pTorqueCurve);
    // Construction leaves the numbers at zero. The usable defaults arrive only with
    // BeginInitialise.
    for (float value : { t.m_fDifferentialRatio, t.m_fMass, t.m_fTransmissionEfficiency, t.m_fTorqueMultiplier,
                         t.m_fAirResistance, t.m_fDownForce, t.m_fAntiRollFudge })
        EXPECT_EQ(0.0f, value);
    EXPECT_EQ(nullptr, t.m_wheelList.m_pHead);
    EXPECT_EQ(nullptr, t.m_wheelList.m_pTail);
    EXPECT_EQ(0, t.m_gearRatios.GetCount());
    // The directions are the exception: they are valid from construction on, and BeginInitialise
    // does not set them again.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), t.m_v3Forward, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 1, 0), t.m_v3Up, 0.0f));
}

TEST_F(TemplateTest, BeginInitialiseLoadsTheDefaultsAndKeepsTheDirections)
{
    CarTemplate& t = *m_pTemplate;
    // Set before BeginInitialise and different from the constructed directions, so a reset there
    // would be noticed.
    t.SetOrientation(Vec3(1, 0, 0), Vec3(0, 0, 1));
    t.BeginInitialise();
    EXPECT_EQ(1, t.m_bInitialising);
    ASSERT_NE(nullptr, t.m_pCollisionObjectCombo);
    // The template alone owns the new compound.
    EXPECT_EQ(1, t.m_pCollisionObjectCombo->m_nRefCount);
    EXPECT_EQ(0, t.m_pCollisionObjectCombo->GetNumCollisionObjects());
    EXPECT_EQ(4.4f, t.m_fDifferentialRatio);
    EXPECT_EQ(1500.0f, t.m_fMass);
    EXPECT_EQ(0.7f, t.m_fTransmissionEfficiency);
    EXPECT_EQ(1.0f, t.m_fTorqueMultiplier);
    EXPECT_EQ(&CarTemplate::StandardTorqueCurve, t.m_pTorqueCurve);
    EXPECT_EQ(0.8514f, t.m_fAirResistance);
    EXPECT_EQ(4.0f, t.m_fDownForce);
    EXPECT_EQ(0.0f, t.m_fAntiRollFudge);
    EXPECT_EQ(nullptr, t.m_wheelList.m_pHead);
    // The order matters, since SetNumGears cuts from the end: the negative ratio and the zero stay
    // longest, and 0.5 is the first to go.
    EXPECT_EQ((std::vector<float>{ -2.9f, 0.0f, 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f }), GearsOf(t));
    EXPECT_EQ(8, t.m_gearRatios.GetCapacity());
    EXPECT_EQ(-1, t.m_gearRatios.m_nGrowStep);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 0, 0), t.m_v3Forward, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), t.m_v3Up, 0.0f));
}

TEST_F(TemplateTest, SetOrientationStoresTheVectorsAsPassed)
{
    // A forward vector of length 2 and a zero up vector show that nothing is normalised or
    // rejected, and the fourth float is copied along with the rest.
    Vec3 forward(2, 0, 0), up(0, 0, 0);
    forward.w = 3.0f;
    m_pTemplate->SetOrientation(forward, up);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2, 0, 0), m_pTemplate->m_v3Forward, 0.0f));
    EXPECT_EQ(3.0f, m_pTemplate->m_v3Forward.w);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 0), m_pTemplate->m_v3Up, 0.0f));
}

// ---- parts and wheels ----------------------------------------------------------------------------------------------

TEST_F(TemplateTest, PartsAndWheelsAreTakenOnlyWhileInitialising)
{
    CarTemplate& t = *m_pTemplate;
    KQ::CollisionObjectSphere* pSphere = NewSphere();
    ASSERT_NE(nullptr, pSphere);
    // Before BeginInitialise all three calls do nothing: the sphere gains no reference, no wheel
    // is stored and no compound is created.
    t.AddCollisionObject(pSphere);
    t.AddWheel(CornerWheel(0));
    t.EndInitialise();
    EXPECT_EQ(1, pSphere->m_nRefCount);
    EXPECT_EQ(nullptr, t.m_wheelList.m_pHead);
    EXPECT_EQ(nullptr, t.m_pCollisionObjectCombo);

    t.BeginInitialise();
    // Now the compound takes a reference of its own, which brings the sphere to 2.
    t.AddCollisionObject(pSphere);
    // A null part is ignored, so the part count below stays at 1. The cast gives the null a part
    // type, which a bare nullptr lacks.
    t.AddCollisionObject(static_cast<KQ::CollisionObjectSphere*>(nullptr));
    t.AddWheel(CornerWheel(0));
    EXPECT_EQ(2, pSphere->m_nRefCount);
    EXPECT_EQ(1, t.m_pCollisionObjectCombo->GetNumCollisionObjects());
    EXPECT_EQ(1, CountWheels(t));

    // Finalise closes the template and lets the compound go, which in turn drops the sphere back
    // to the test's own reference.
    t.Finalise();
    t.AddCollisionObject(pSphere);
    t.AddWheel(CornerWheel(1));
    EXPECT_EQ(1, pSphere->m_nRefCount);
    // Zero covers two things: the wheel from before was removed by Finalise, and the new one was
    // refused.
    EXPECT_EQ(0, CountWheels(t));
    pSphere->Release();
}

TEST_F(TemplateTest, EachKindOfPartJoinsTheBodyCompound)
{
    CarTemplate& t = *m_pTemplate;
    t.BeginInitialise();
    KQ::CollisionObjectSphere* pSphere = NewSphere();
    KQ::CollisionObjectCylinder* pCylinder = KQ::CollisionObjectCylinder::CreateNew();
    KQ::CollisionObjectCapsule* pCapsule = KQ::CollisionObjectCapsule::CreateNew();
    KQ::CollisionObjectConvex* pConvex = KQ::CollisionObjectConvex::CreateNew();
    ASSERT_TRUE(pSphere && pCylinder && pCapsule && pConvex);
    // The shapes are given their sizes before they are added to the compound.
    pCylinder->Initialise(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f);
    pCapsule->Initialise(Vec3(0, 0, -2), Vec3(0, 0, 2), 0.5f);
    pConvex->InitialiseAsABox(2.0f, 1.0f, 4.0f);
    t.AddCollisionObject(pSphere);
    t.AddCollisionObject(pCylinder);
    t.AddCollisionObject(pCapsule);
    t.AddCollisionObject(pConvex);
    KQ::CollisionObjectCombo& combo = *t.m_pCollisionObjectCombo;
    ASSERT_EQ(4, combo.GetNumCollisionObjects());
    const KQ::CollisionObjectSimple* parts[] = { pSphere, pCylinder, pCapsule, pConvex };
    for (int i = 0; i < 4; ++i)
    {
        // Parts keep the order in which they were added, and the compound holds the same objects
        // and not copies.
        EXPECT_EQ(parts[i], combo.GetCollisionObject(i));
        EXPECT_EQ(2, parts[i]->m_nRefCount);
        // Gives up the test's reference. From here the compound alone keeps the part alive, and it
        // goes when the fixture releases the template.
        parts[i]->Release();
    }
    // Only wheels bring a line list, so a body of four solid parts has none.
    EXPECT_EQ(nullptr, combo.pLineList);
}

// Wheel i is line i, from its suspension top to its bottom; the description is a copy taken when it was added.
TEST_F(TemplateTest, EndInitialiseAddsOneLinePerWheelInOrder)
{
    CarTemplate& t = *m_pTemplate;
    t.BeginInitialise();
    // One object is reused for all the wheels, so a list that stored its address would end up with
    // identical nodes.
    CarTemplate::Wheel wheel;
    for (int i = 0; i < 3; ++i)
    {
        wheel = CornerWheel(i);
        t.AddWheel(wheel);
    }
    // Changed after the last AddWheel; the stored wheel 2 must still have its radius of 0.32, as
    // the check on the tail confirms.
    wheel.m_fRadius = 9.0f;
    t.EndInitialise();
    EXPECT_EQ(1, t.m_bInitialising);
    ASSERT_EQ(3, CountWheels(t));
    KQ::CollisionObjectCombo& combo = *t.m_pCollisionObjectCombo;
    ASSERT_EQ(1, combo.GetNumCollisionObjects());
    ASSERT_NE(nullptr, combo.pLineList);
    // The list is an ordinary part of the compound, and pLineList is a second pointer to it that
    // adds no reference.
    EXPECT_EQ(combo.GetCollisionObject(0), combo.pLineList);
    EXPECT_EQ(1, combo.pLineList->m_nRefCount);     // the compound holds the only reference
    ASSERT_EQ(3, combo.pLineList->aLines.GetCount());
    int i = 0;
    // The index moves along with the node, which ties wheel i to line i. Code that reads results
    // by line number depends on this order.
    for (const CarTemplate::WheelNode* pNode = t.m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext, ++i)
    {
        SCOPED_TRACE(i);
        const CarTemplate::Wheel expected = CornerWheel(i);
        EXPECT_EQ(expected.m_fRadius, pNode->m_wheel.m_fRadius);
        EXPECT_EQ(expected.m_nWheelFlags, pNode->m_wheel.m_nWheelFlags);
        // Zero tolerance, since the end points are copied and not computed.
        EXPECT_TRUE(KQTest::Vec3Near(expected.m_v3SuspensionTop, combo.pLineList->aLines[i].v3Start, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(expected.m_v3SuspensionBottom, combo.pLineList->aLines[i].v3End, 0.0f));
    }
    EXPECT_EQ(t.m_wheelList.m_pTail->m_wheel.m_fRadius, CornerWheel(2).m_fRadius);
}

TEST_F(TemplateTest, EndInitialiseWithoutWheelsAddsNothing)
{
    CarTemplate& t = *m_pTemplate;
    t.EndInitialise();                              // not initialising
    EXPECT_EQ(nullptr, t.m_pCollisionObjectCombo);
    t.BeginInitialise();
    t.EndInitialise();
    // With no wheels there is no empty line list either; the compound stays without parts.
    EXPECT_EQ(0, t.m_pCollisionObjectCombo->GetNumCollisionObjects());
    EXPECT_EQ(1, t.m_bInitialising);
}

// The template stays open after EndInitialise: a later wheel is described but has no line until the next
// EndInitialise, which adds a second list covering every wheel.
TEST_F(TemplateTest, AfterEndInitialiseWheelsMayStillBeAddedAndASecondCallAddsASecondList)
{
    CarTemplate& t = *m_pTemplate;
    BeginWithWheels(t, 2);
    t.EndInitialise();
    // Kept for comparison. The compound still holds this list after the second call, so the
    // pointer remains valid.
    KQ::CollisionObjectLineList* pFirst = t.m_pCollisionObjectCombo->pLineList;
    t.AddWheel(CornerWheel(2));
    EXPECT_EQ(3, CountWheels(t));
    // The first list is not extended when a wheel is added later.
    EXPECT_EQ(2, pFirst->aLines.GetCount());
    t.EndInitialise();
    // The earlier list is neither replaced nor removed. Wheels 0 and 1 now have a line in both
    // lists, so the compound carries 2 + 3 = 5 lines.
    EXPECT_EQ(2, CountLineLists(t));
    // pLineList moves on to the newest list, the one that has a line for each wheel.
    EXPECT_NE(pFirst, t.m_pCollisionObjectCombo->pLineList);
    EXPECT_EQ(3, t.m_pCollisionObjectCombo->pLineList->aLines.GetCount());
}

// ---- gears, Zero and Finalise --------------------------------------------------------------------------------------

TEST_F(TemplateTest, SetNumGearsOnlyLowersTheCount)
{
    // The requests of a case are made one after another on the same description, so a later one
    // meets the count left by the earlier one.
    struct Case { const char* pName; std::vector<int> requests; std::vector<float> gears; };
    const Case cases[] =
    {
        { "more than held",       { 10 },      { -2.9f, 0.0f, 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f } },
        { "as many as held",      { 8 },       { -2.9f, 0.0f, 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f } },
        { "three",                { 3 },       { -2.9f, 0.0f, 2.66f } },
        { "never grows again",    { 3, 6 },    { -2.9f, 0.0f, 2.66f } },
        { "none",                 { 0 },       {} },
        { "negative gives none",  { -5 },      {} },
        { "negative after three", { 3, -1 },   {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        // Starting over brings all eight ratios back, so no case depends on the one before it.
        m_pTemplate->BeginInitialise();
        for (int n : c.requests)
            m_pTemplate->SetNumGears(n);
        EXPECT_EQ(c.gears, GearsOf(*m_pTemplate));
        // Lowering the count keeps the storage; only the number of ratios in use changes.
        EXPECT_EQ(8, m_pTemplate->m_gearRatios.GetCapacity());
    }
    CarTemplate* pEmpty = CarTemplate::CreateNew();
    ASSERT_NE(nullptr, pEmpty);
    // This template never had BeginInitialise called and so holds no ratios; a negative request
    // must not push the count below zero.
    pEmpty->SetNumGears(-3);
    EXPECT_EQ(0, pEmpty->m_gearRatios.GetCount());
    pEmpty->Release();
}

TEST_F(TemplateTest, ZeroClearsTheEngineAndDragValuesOnly)
{
    CarTemplate& t = *m_pTemplate;
    BeginWithWheels(t, 1);
    // The default is already 0, so it needs another value to show that Zero leaves it alone.
    t.m_fAntiRollFudge = 0.3f;
    t.Zero();
    EXPECT_EQ(nullptr, t.m_pTorqueCurve);
    EXPECT_EQ(0.0f, t.m_fMass);
    EXPECT_EQ(0.0f, t.m_fTransmissionEfficiency);
    EXPECT_EQ(0.0f, t.m_fTorqueMultiplier);
    EXPECT_EQ(0.0f, t.m_fAirResistance);
    // The differential ratio and the down force are not touched and still hold what
    // BeginInitialise loaded.
    EXPECT_EQ(4.4f, t.m_fDifferentialRatio);
    EXPECT_EQ(4.0f, t.m_fDownForce);
    EXPECT_EQ(0.3f, t.m_fAntiRollFudge);
    // Zero neither closes the template nor removes its wheels, so a description can go on after
    // it.
    EXPECT_EQ(1, t.m_bInitialising);
    EXPECT_EQ(1, CountWheels(t));
    EXPECT_EQ(8, t.m_gearRatios.GetCount());
}

// A holder of the body shape (a car) keeps it alive through Finalise; the gear ratios stay.
TEST_F(TemplateTest, FinaliseEmptiesTheTemplateAndKeepsTheGears)
{
    CarTemplate& t = *m_pTemplate;
    BeginWithWheels(t, 2);
    t.EndInitialise();
    t.SetNumGears(5);
    KQ::CollisionObjectCombo* pCombo = t.m_pCollisionObjectCombo;
    // Stands in for the car: a second reference to the compound, taken before the template gives
    // up its own.
    ++pCombo->m_nRefCount;
    t.Finalise();
    EXPECT_EQ(0, t.m_bInitialising);
    EXPECT_EQ(nullptr, t.m_pCollisionObjectCombo);
    EXPECT_EQ(nullptr, t.m_wheelList.m_pHead);
    EXPECT_EQ(nullptr, t.m_wheelList.m_pTail);
    EXPECT_EQ(nullptr, t.m_pTorqueCurve);
    EXPECT_EQ(0.0f, t.m_fMass);
    // Finalise leaves this value in place, as Zero does, so a finalised template is not back in
    // its newly constructed state.
    EXPECT_EQ(4.4f, t.m_fDifferentialRatio);
    EXPECT_EQ((std::vector<float>{ -2.9f, 0.0f, 2.66f, 1.78f, 1.3f }), GearsOf(t));
    // Finalise took the count from 2 to 1, giving up only the template's own reference.
    EXPECT_EQ(1, pCombo->m_nRefCount);
    // The compound is released and not emptied, so another holder still finds its line list
    // inside.
    EXPECT_EQ(1, pCombo->GetNumCollisionObjects());
    pCombo->Release();
    t.Finalise();                                   // a second Finalise finds nothing to release
    EXPECT_EQ(nullptr, t.m_pCollisionObjectCombo);
}

// Starting over, after Finalise or straight from a full description, gives a fresh compound, no wheels and the
// defaults; the old compound goes back (the leak check) unless someone else holds it.
TEST_F(TemplateTest, BeginInitialiseStartsOver)
{
    CarTemplate& t = *m_pTemplate;
    // In the second pass the template is still open from the end of the first, so BeginInitialise
    // is also called twice there without a Finalise in between.
    for (bool finaliseFirst : { true, false })
    {
        SCOPED_TRACE(finaliseFirst ? "after Finalise" : "while initialising");
        t.BeginInitialise();
        KQ::CollisionObjectSphere* pSphere = NewSphere();
        ASSERT_NE(nullptr, pSphere);
        t.AddCollisionObject(pSphere);
        t.AddWheel(CornerWheel(0));
        t.EndInitialise();
        // The gears and the mass are moved off their defaults, so the checks after the restart
        // show that they were loaded again.
        t.SetNumGears(2);
        t.m_fMass = 900.0f;
        if (finaliseFirst)
            t.Finalise();
        t.BeginInitialise();
        // A count of 1 means the old compound has gone and let go of the sphere. In the second
        // pass BeginInitialise had to do this by itself.
        EXPECT_EQ(1, pSphere->m_nRefCount);
        pSphere->Release();
        EXPECT_EQ(1, t.m_bInitialising);
        EXPECT_EQ(0, t.m_pCollisionObjectCombo->GetNumCollisionObjects());
        EXPECT_EQ(0, CountWheels(t));
        EXPECT_EQ(1500.0f, t.m_fMass);
        // The count rises from 2 to 8, which SetNumGears cannot do; only a new start restores the
        // ratios.
        EXPECT_EQ(8, t.m_gearRatios.GetCount());
    }
}

// ---- refused blocks ------------------------------------------------------------------------------------------------

// A whole description built with the memory manager refusing after n blocks: whatever is refused, the template is
// consistent (no compound means nothing may be added; a line list always has a line per wheel it was built from;
// the gears are all there or none are), nothing leaks, and with enough blocks it is complete.
TEST(CarTemplateRefused, ABuildWithTooFewBlocksIsConsistentAndLeaksNothing)
{
    bool completed = false;
    // Allows one more block each time round, so the refusal falls on a later allocation, until a
    // build completes. The limit of 40 ends the loop if none ever does, and the last check then
    // fails.
    for (int allowed = 0; allowed < 40 && !completed; ++allowed)
    {
        SCOPED_TRACE(::testing::Message() << "blocks allowed " << allowed);
        // Made before the refusal starts, so the sphere's own blocks do not use up the allowance.
        KQ::CollisionObjectSphere* pSphere = NewSphere();
        ASSERT_NE(nullptr, pSphere);
        KQTest::RefusedBlocks refused(allowed);
        CarTemplate* pTemplate = CarTemplate::CreateNew();
        if (pTemplate)
        {
            BeginWithWheels(*pTemplate, 4);
            pTemplate->AddCollisionObject(pSphere);
            pTemplate->EndInitialise();
            const int wheels = CountWheels(*pTemplate);
            KQ::CollisionObjectCombo* pCombo = pTemplate->m_pCollisionObjectCombo;
            // Without a compound BeginInitialise has not opened the template, so the four AddWheel
            // calls must have been ignored.
            if (!pCombo)
            {
                EXPECT_EQ(0, pTemplate->m_bInitialising);
                EXPECT_EQ(0, wheels);
            }
            const int gears = pTemplate->m_gearRatios.GetCount();
            // The ratios are never partly there: a count between 0 and 8 would mean a table cut
            // off halfway.
            EXPECT_TRUE(gears == 0 || gears == 8) << gears;
            if (pCombo && pCombo->pLineList)
            {
                // The list need not cover four wheels, only as many as the template really holds.
                EXPECT_EQ(wheels, pCombo->pLineList->aLines.GetCount());
            }
            // Complete means two parts, the sphere and the line list, together with all four
            // wheels and all eight gears.
            completed = pCombo && pCombo->GetNumCollisionObjects() == 2 && pCombo->pLineList && wheels == 4 &&
                        gears == 8;
            // The refusal ends before the release, so the template is taken down under normal
            // conditions.
            refused.End();
            pTemplate->Release();
        }
        // Needed for the path where no template was created; on the other path this is a second
        // End.
        refused.End();
        // Whether or not the sphere was accepted, only the test's reference may be left once the
        // template is gone.
        EXPECT_EQ(1, pSphere->m_nRefCount);
        pSphere->Release();
    }
    EXPECT_TRUE(completed);
}

// A refused EndInitialise adds no part and leaves the template open, so the call can be made again.
TEST_F(TemplateTest, ARefusedEndInitialiseCanBeRepeated)
{
    CarTemplate& t = *m_pTemplate;
    // The wheels are added before any refusal, so the allowance applies to EndInitialise alone.
    BeginWithWheels(t, 2);
    // Allowances of 0, 1 and 2 blocks are all too small, so the call is cut off at different
    // points of its work.
    for (int allowed = 0; allowed < 3; ++allowed)
    {
        SCOPED_TRACE(allowed);
        KQTest::RefusedBlocks refused(allowed);
        t.EndInitialise();
        refused.End();
        // A list that could not be finished must not stay in the compound, or the next call would
        // add another beside it.
        EXPECT_EQ(0, t.m_pCollisionObjectCombo->GetNumCollisionObjects());
        EXPECT_EQ(nullptr, t.m_pCollisionObjectCombo->pLineList);
        EXPECT_EQ(1, t.m_bInitialising);
    }
    // With memory available again the same call succeeds. The wheels are still stored, so the list
    // gets both lines.
    t.EndInitialise();
    ASSERT_NE(nullptr, t.m_pCollisionObjectCombo->pLineList);
    EXPECT_EQ(2, t.m_pCollisionObjectCombo->pLineList->aLines.GetCount());
}
