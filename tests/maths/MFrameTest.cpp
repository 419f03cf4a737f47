// Frames: point mapping, composition order, relative frames and inverse against point round trips and
// hand-computed values; the OpenGL and Direct3D layouts; mirroring in a plane.
#include "support/Near.h"
#include "kq/maths/EulerAngles.h"
#include <random>

namespace
{
KQ::MFrame Frame(const KQ::EulerAngles& angles, const KQ::Vec3& translation)
{
    KQ::MFrame f;
    f.m_m33Rotation.Initialise(angles);
    f.m_v3Translation = translation;
    return f;
}
} // namespace

TEST(MFrame, MapsPointsAsRotationThenTranslation)
{
    // A quarter turn about z takes x to y; then the translation.
    KQ::MFrame f;
    f.m_m33Rotation.Initialise(KQ::k_v3UnitZ, 1.5707963f);
    f.m_v3Translation = KQ::Vec3(10, 20, 30);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(10, 21, 30), KQ::k_v3UnitX * f, 1e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3UnitX, KQ::Vec3(10, 21, 30) / f, 1e-6f));
}

TEST(MFrame, CompositionAppliesTheLeftFrameFirst)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 100; ++trial)
    {
        const KQ::MFrame f = Frame(KQ::EulerAngles(unit(random), unit(random) * 3, unit(random) * 3),
                                   KQ::Vec3(unit(random), unit(random), unit(random)) * 5);
        const KQ::MFrame g = Frame(KQ::EulerAngles(unit(random), unit(random) * 3, unit(random) * 3),
                                   KQ::Vec3(unit(random), unit(random), unit(random)) * 5);
        const KQ::Vec3 p = KQ::Vec3(unit(random), unit(random), unit(random)) * 3;
        EXPECT_TRUE(KQTest::Vec3Near((p * f) * g, p * (f * g), 1e-4f));
        EXPECT_TRUE(KQTest::Vec3Near((p * f) / g, p * (f / g), 1e-4f));     // F in G's space
        EXPECT_TRUE(KQTest::Vec3Near(p, (p * f) * f.GetInverse(), 1e-4f));
        EXPECT_TRUE(KQTest::FrameNear(f, (f / g) * g, 1e-4f));
        const KQ::MFrame identity = f * f.GetInverse();
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, identity.m_m33Rotation, 1e-5f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, identity.m_v3Translation, 1e-5f));
    }
}

TEST(MFrame, InverseOfAHandBuiltFrame)
{
    KQ::MFrame f;
    f.m_m33Rotation.Initialise(KQ::k_v3UnitZ, 1.5707963f);    // x -> y, y -> -x
    f.m_v3Translation = KQ::Vec3(1, 2, 3);
    const KQ::MFrame inverse = f.GetInverse();
    // -t·Rᵀ: t·Rᵀ = (t·row0, t·row1, t·row2) = (2, -1, 3).
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-2, 1, -3), inverse.m_v3Translation, 1e-6f));
    EXPECT_TRUE(KQTest::Mat33Near(f.m_m33Rotation.GetTranspose(), inverse.m_m33Rotation, 0.0f));
    EXPECT_EQ(0.0f, inverse.m_v3Translation.w);
}

TEST(MFrame, OpenGlAndDirect3DLayoutsRoundTrip)
{
    KQ::MFrame f = Frame(KQ::EulerAngles(0.3f, 0.5f, 0.7f), KQ::Vec3(4, 5, 6));
    float gl[16];
    for (float& element : gl)
        element = -1.0f;
    f.GetOpenGlMatrix(gl);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.m_m33Rotation[i].x, gl[i * 4 + 0]);
        EXPECT_EQ(f.m_m33Rotation[i].y, gl[i * 4 + 1]);
        EXPECT_EQ(f.m_m33Rotation[i].z, gl[i * 4 + 2]);
        EXPECT_EQ(0.0f, gl[i * 4 + 3]);
    }
    EXPECT_EQ(4.0f, gl[12]);
    EXPECT_EQ(5.0f, gl[13]);
    EXPECT_EQ(6.0f, gl[14]);
    EXPECT_EQ(1.0f, gl[15]);

    gl[3] = gl[7] = gl[11] = gl[15] = 42.0f;                   // the pad elements are not read
    KQ::MFrame back;
    back.InitialiseFromOpenGlMatrix(gl);
    EXPECT_TRUE(KQTest::FrameNear(f, back, 0.0f));

    D3DXMATRIX d3d;
    f.GetAsD3DMatrix(&d3d);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 4 == 3 && i != 15 ? 0.0f : (i == 15 ? 1.0f : d3d.m[i]), d3d.m[i]);
    KQ::MFrame fromD3d;
    fromD3d.Initialise(&d3d);
    EXPECT_TRUE(KQTest::FrameNear(f, fromD3d, 0.0f));
}

TEST(MFrame, MirrorReflectsTheTranslationAndKeepsARotation)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 100; ++trial)
    {
        KQ::Vec3 normal(unit(random), unit(random), unit(random));
        if (normal.GetMagnitude() < 0.1f)
            continue;
        normal.Normalise();
        const KQ::Vec3 point = KQ::Vec3(unit(random), unit(random), unit(random)) * 4;
        KQ::MFrame f = Frame(KQ::EulerAngles(unit(random), unit(random) * 3, unit(random) * 3),
                             KQ::Vec3(unit(random), unit(random), unit(random)) * 5);
        const KQ::Vec3 t = f.m_v3Translation;
        f.Mirror(normal, point);
        // The mirror image of t: the same distance on the other side of the plane, on the same normal line.
        const float before = KQ::Dot(t - point, normal);
        const float after = KQ::Dot(f.m_v3Translation - point, normal);
        EXPECT_NEAR(-before, after, 1e-4f);
        EXPECT_TRUE(KQTest::Vec3Near(t - normal * before, f.m_v3Translation - normal * after, 1e-4f));
        EXPECT_TRUE(KQTest::IsRotation(f.m_m33Rotation, 1e-4f));
    }

    // The identity mirrored in the ground plane: the auxiliary axis is x, row 0 measures a turn of -pi/2 about
    // the normal, and A·Iᵀ·A is the half turn about y.
    KQ::MFrame f;
    f.SetIdentity();
    f.m_v3Translation = KQ::Vec3(1, 2, 3);
    f.Mirror(KQ::k_v3UnitY, KQ::k_v3Zero);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, -2, 3), f.m_v3Translation, 1e-6f));
    KQ::Mat33 halfTurn;
    halfTurn.Initialise(KQ::k_v3UnitY, 3.14159265f);
    EXPECT_TRUE(KQTest::Mat33Near(halfTurn, f.m_m33Rotation, 1e-6f));
}
