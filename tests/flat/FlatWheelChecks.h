// FlatWheelChecks.h
//
// For the tests of the car template and the wheel description register: a field-by-field comparison of two wheel
// descriptions (padding left out, fourth floats in), a scope that keeps gCarTemplateWheel as it was for the tests
// that follow, and a fixture holding a template that has been begun.
#pragma once
#include "flat/FlatTestValues.h"
#include "kq/kqflat.h"

namespace FlatTest
{
inline ::testing::AssertionResult SameWheel(const KQ::CarTemplate::Wheel& expected,
                                            const KQ::CarTemplate::Wheel& actual)
{
    if (!SameBits(expected.m_v3SuspensionTop, actual.m_v3SuspensionTop) ||
        !SameBits(expected.m_v3SuspensionBottom, actual.m_v3SuspensionBottom))
        return ::testing::AssertionFailure() << "suspension points differ";
    const float e[6] = { expected.m_fRadius, expected.m_fInertia, expected.m_fBrakeTorque, expected.m_fRollResistance,
                         expected.m_fSuspensionSpringConstant, expected.m_fSuspensionDampingConstant };
    const float a[6] = { actual.m_fRadius, actual.m_fInertia, actual.m_fBrakeTorque, actual.m_fRollResistance,
                         actual.m_fSuspensionSpringConstant, actual.m_fSuspensionDampingConstant };
    for (int i = 0; i < 6; ++i)
    {
        if (BitsOf(e[i]) != BitsOf(a[i]))
            return ::testing::AssertionFailure() << "scalar " << i << ": expected " << e[i] << ", got " << a[i];
    }
    if (expected.m_pSlipRatioCurve != actual.m_pSlipRatioCurve ||
        expected.m_pSlipAngleCurve != actual.m_pSlipAngleCurve)
        return ::testing::AssertionFailure() << "curves differ";
    if (expected.m_nWheelFlags != actual.m_nWheelFlags)
        return ::testing::AssertionFailure() << "flags " << int(actual.m_nWheelFlags) << ", expected "
                                             << int(expected.m_nWheelFlags);
    return ::testing::AssertionSuccess();
}

// The register is process-wide and the test listener does not restore it: a test that edits it keeps one of these.
class KeptWheelRegister
{
public:
    KeptWheelRegister() : m_saved(gCarTemplateWheel) {}
    ~KeptWheelRegister() { gCarTemplateWheel = m_saved; }
    KeptWheelRegister(const KeptWheelRegister&) = delete;
    KeptWheelRegister& operator=(const KeptWheelRegister&) = delete;

private:
    KQ::CarTemplate::Wheel m_saved;
};

// A template made and begun through the flat calls, released at the end; the wheel register is kept around it.
class BegunTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pTemplate = CarTemplateCreateNew();
        ASSERT_NE(nullptr, m_pTemplate);
        CarTemplateBeginInitialise(m_pTemplate);
    }
    void TearDown() override { CarTemplateRelease(&m_pTemplate); }

    KeptWheelRegister m_keptWheel;
    KQ::CarTemplate* m_pTemplate = nullptr;
};
} // namespace FlatTest
