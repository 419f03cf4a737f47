// Vec3 and Vec2: the fourth float's rules, products against hand-computed values, layout.
#include "support/Near.h"
#include "kq/maths/Vec2.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
// The three-float constructor leaves w at 0, so w is written afterwards to make a vector whose
// fourth float differs from a cleared one.
KQ::Vec3 WithFourth(float x, float y, float z, float w)
{
    KQ::Vec3 v(x, y, z);
    v.w = w;
    return v;
}
} // namespace

TEST(Vec3, ConstructorsZeroTheFourthFloatAndCopiesCarryIt)
{
    EXPECT_EQ(0.0f, KQ::Vec3().w);
    EXPECT_EQ(0.0f, KQ::Vec3(1, 2, 3).w);
    const KQ::Vec3 marked = WithFourth(1, 2, 3, 7);
    const KQ::Vec3 copy = marked;
    EXPECT_EQ(7.0f, copy.w);
    static_assert(std::is_trivially_copyable<KQ::Vec3>::value, "vectors are copied as bytes into records");
}

TEST(Vec3, WholeResultsWriteZeroAndInPlaceFormsKeepTheFourthFloat)
{
    const KQ::Vec3 a = WithFourth(1, 2, 3, 7);
    const KQ::Vec3 b = WithFourth(4, 5, 6, 7);
    EXPECT_EQ(0.0f, (a + b).w);
    EXPECT_EQ(0.0f, (a - b).w);
    EXPECT_EQ(0.0f, (-a).w);
    EXPECT_EQ(0.0f, (a * 2.0f).w);
    EXPECT_EQ(0.0f, KQ::Cross(a, b).w);

    // The in-place forms run as a chain on one vector: (5, 7, 9), (4, 5, 6), (8, 10, 12), then
    // unit length, then (1, 1, 1). The w read at the end is still the 7 copied from a.
    KQ::Vec3 c = a;
    c += b;
    c -= a;
    c *= 2.0f;
    c.Normalise();
    c.Set(1, 1, 1);
    EXPECT_EQ(7.0f, c.w);
}

TEST(Vec3, ProductsMatchHandComputedValues)
{
    const KQ::Vec3 a(1, 2, 3);
    const KQ::Vec3 b(4, 5, 6);
    // 1*4 + 2*5 + 3*6 = 32, and the cross product is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6,
    // -3). Small whole numbers are exact in float, so the tolerance can be 0.
    EXPECT_EQ(32.0f, KQ::Dot(a, b));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-3, 6, -3), KQ::Cross(a, b), 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3UnitZ, KQ::Cross(KQ::k_v3UnitX, KQ::k_v3UnitY), 0.0f));
    EXPECT_EQ(14.0f, a.GetMagnitudeSqrd());
    EXPECT_FLOAT_EQ(sqrtf(27.0f), KQ::Distance(a, b));
    EXPECT_EQ(27.0f, KQ::DistanceSqrd(a, b));

    // The length is 5, giving 3/5 and 4/5, which float cannot hold exactly; hence the small
    // tolerance.
    KQ::Vec3 n(3, 0, 4);
    n.Normalise();
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.6f, 0.0f, 0.8f), n, 1.0e-7f));
    KQ::Vec3 zero;
    zero.Normalise();
    EXPECT_FALSE(std::isfinite(zero.x));                 // no guard: a zero vector becomes non-finite
}

TEST(Vec3, ConstantsHoldTheirValues)
{
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 0), KQ::k_v3Zero, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 0, 0), KQ::k_v3UnitX, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 1, 0), KQ::k_v3UnitY, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 1), KQ::k_v3UnitZ, 0.0f));
    EXPECT_EQ(0.0f, KQ::k_v3UnitX.w);

    // The angle constants sit a little below pi on purpose; their bits are part of the behaviour.
    uint32_t pi, twoPi;
    // Comparing bits catches a change in the last place. The second constant is exactly twice the
    // first, so just the exponent differs, by 0x00800000.
    memcpy(&pi, &KQ::k_fPI, 4);
    memcpy(&twoPi, &KQ::k_f2PI, 4);
    EXPECT_EQ(0x40490FD0u, pi);
    EXPECT_EQ(0x40C90FD0u, twoPi);
}

TEST(Vec2, IsTwoFloats)
{
    const KQ::Vec2 v = KQ::Vec2(1, 2) + KQ::Vec2(3, 4) * 2.0f;
    EXPECT_EQ(7.0f, v.x);
    EXPECT_EQ(10.0f, v.y);
}
