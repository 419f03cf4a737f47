// Euler angles: the composition order against principal rotations, round trips on both sides of the gimbal,
// the continuous update and the y wrap.
#include "support/Near.h"
#include "kq/maths/EulerAngles.h"
#include <random>

namespace
{
const float k_fHalfPi = 1.5707963f;

// P_Z(z)·P_X(x)·P_Y(y), built from the principal rotations alone.
KQ::Mat33 Composed(const KQ::EulerAngles& e)
{
    KQ::Mat33 m = KQ::k_m33Identity;
    m.PreRotate(KQ::Mat33::AXIS_Y, e.y);
    m.PreRotate(KQ::Mat33::AXIS_X, e.x);
    m.PreRotate(KQ::Mat33::AXIS_Z, e.z);
    return m;
}

float Wrapped(float a)                                     // into (-pi, pi]
{
    while (a > 3.14159265f)
        a -= 6.2831853f;
    while (a <= -3.14159265f)
        a += 6.2831853f;
    return a;
}
} // namespace

TEST(EulerAngles, MatrixIsZThenXThenYFromTheLeft)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    for (int trial = 0; trial < 100; ++trial)
    {
        const KQ::EulerAngles e(angle(random), angle(random), angle(random));
        KQ::Mat33 m;
        m.Initialise(e);
        EXPECT_TRUE(KQTest::Mat33Near(Composed(e), m, 1e-5f));
        EXPECT_TRUE(KQTest::Mat33Near(m, e.GetAsMat33(), 0.0f));
    }
}

struct EulerCase { const char* pName; KQ::EulerAngles in; KQ::EulerAngles expected; };
const EulerCase k_eulerCases[] =
{
    { "general",                 { 0.3f, 0.5f, 0.7f },       { 0.3f, 0.5f, 0.7f } },
    { "negative",                { -0.4f, -2.0f, 2.5f },     { -0.4f, -2.0f, 2.5f } },
    { "near the upper gimbal",   { k_fHalfPi - 0.02f, 0.3f, 0.2f }, { k_fHalfPi - 0.02f, 0.3f, 0.2f } },
    { "near the lower gimbal",   { -k_fHalfPi + 0.02f, 0.3f, 0.2f }, { -k_fHalfPi + 0.02f, 0.3f, 0.2f } },
    // At the gimbal only one turn about the vertical is left: y comes back 0 and z carries y + z (x = +pi/2)
    // or z - y (x = -pi/2).
    { "upper gimbal",            { k_fHalfPi, 0.4f, 0.3f },  { k_fHalfPi, 0.0f, 0.7f } },
    { "upper gimbal, wrapped",   { k_fHalfPi, 2.0f, 2.0f },  { k_fHalfPi, 0.0f, 4.0f - 6.2831853f } },
    { "lower gimbal",            { -k_fHalfPi, 0.4f, 0.3f }, { -k_fHalfPi, 0.0f, -0.1f } },
    { "lower gimbal, wrapped",   { -k_fHalfPi, -2.0f, 2.0f }, { -k_fHalfPi, 0.0f, 4.0f - 6.2831853f } },
};

TEST(EulerAngles, RoundTripThroughTheMatrix)
{
    for (const EulerCase& c : k_eulerCases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::Mat33 m = c.in.GetAsMat33();
        KQ::EulerAngles back;
        back.Initialise(m);
        EXPECT_NEAR(c.expected.x, back.x, 2e-3f);
        EXPECT_NEAR(c.expected.y, back.y, 2e-3f);
        EXPECT_NEAR(Wrapped(c.expected.z), back.z, 2e-3f);
        EXPECT_TRUE(KQTest::Mat33Near(m, back.GetAsMat33(), 2e-3f));          // on both sides of the gimbal
    }
}

// Away from the gimbal, every rotation comes back as a triple that rebuilds it.
TEST(EulerAngles, RandomRotationsRebuild)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<float> angle(-3.14f, 3.14f);
    for (int trial = 0; trial < 500; ++trial)
    {
        const KQ::EulerAngles e(angle(random), angle(random), angle(random));
        if (fabsf(cosf(e.x)) < 0.1f)       // near the gimbal z is found from small differences
            continue;
        const KQ::Mat33 m = e.GetAsMat33();
        KQ::EulerAngles back;
        back.Initialise(m);
        EXPECT_LE(fabsf(back.x), k_fHalfPi + 1e-4f);
        EXPECT_TRUE(KQTest::Mat33Near(m, back.GetAsMat33(), 1e-4f));
    }
}

struct UpdateCase { const char* pName; KQ::EulerAngles current; KQ::EulerAngles target; KQ::EulerAngles expected; };
const UpdateCase k_updateCases[] =
{
    { "a whole turn away",   { 0, 0, 0 },        { 6.28318f + 0.1f, 0, 0 }, { 0.1f, 0, 0 } },
    { "across the wrap",     { 3.0f, 0, 0 },     { -3.0f, 0, 0 },            { 6.28318f - 3.0f, 0, 0 } },
    { "second triple nearer",{ 3.0f, 3.0f, 3.0f }, { 0.1f, 0.1f, 0.1f },     { 3.04159f, 3.24159f, 3.24159f } },
    // Both triples equally near: the second (pi - x, pi + y, pi + z), shifted by whole turns, is taken.
    { "tie",                 { 0, 0, 0 },        { 1.570795f, 1.570795f, 1.570795f }, { 1.570795f, -1.570795f, -1.570795f } },
};

TEST(EulerAngles, UpdateToTakesTheNearestEquivalentTriple)
{
    for (const UpdateCase& c : k_updateCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::EulerAngles e = c.current;
        e.UpdateTo(c.target);
        EXPECT_NEAR(c.expected.x, e.x, 1e-4f);
        EXPECT_NEAR(c.expected.y, e.y, 1e-4f);
        EXPECT_NEAR(c.expected.z, e.z, 1e-4f);
        EXPECT_TRUE(KQTest::Mat33Near(c.target.GetAsMat33(), e.GetAsMat33(), 1e-4f));   // the same rotation
    }
}

TEST(EulerAngles, WrapYRotationHasNoNegativeCorrection)
{
    KQ::EulerAngles e(1.0f, 4.0f, 2.0f);
    e.WrapYRotation();
    EXPECT_NEAR(-2.28318f, e.y, 1e-5f);
    EXPECT_EQ(1.0f, e.x);
    e.y = -4.0f;
    e.WrapYRotation();
    EXPECT_NEAR(-4.0f, e.y, 1e-5f);
}
