// The number texts of strings: "%d" and "%f" as the "C" locale writes them, whatever LC_NUMERIC the host set.
#include "maths/NumberText.h"
#include "kq/String.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <clocale>
#include <climits>
#include <cstring>
#include <string>

namespace
{
struct PointCase
{
    const char* pName;
    const char* pText;
    const char* pExpected;
};
const PointCase k_pointCases[] =
{
    { "comma",                    "1,500000",                 "1.500000" },
    { "negative with comma",      "-12,250000",               "-12.250000" },
    { "two-byte separator",       "3\xd9\xab" "141593",       "3.141593" },
    { "three-byte separator",     "-0\xe2\x80\xa4" "500000",  "-0.500000" },
    { "already a full stop",      "1.500000",                 "1.500000" },
    { "infinity",                 "inf",                      "inf" },
    { "negative infinity",        "-inf",                     "-inf" },
    { "not a number",             "-nan",                     "-nan" },
};

struct FloatCase
{
    float fValue;
    const char* pExpected;
};
const FloatCase k_floatCases[] =
{
    { 1.5f,       "1.500000" },
    { -0.25f,     "-0.250000" },
    { 0.0f,       "0.000000" },
    { -0.0f,      "-0.000000" },
    { 1.0e-7f,    "0.000000" },
    { 123456.75f, "123456.750000" },
    { FLT_MAX,    "340282346638528859811704183484516925440.000000" },
    { -FLT_MAX,   "-340282346638528859811704183484516925440.000000" },
};
} // namespace

TEST(NumberText, AnyLocaleDecimalPointBecomesAFullStop)
{
    for (const PointCase& c : k_pointCases)
    {
        SCOPED_TRACE(c.pName);
        char text[64];
        std::strcpy(text, c.pText);
        KQ::UseFullStopAsDecimalPoint(text);
        EXPECT_STREQ(c.pExpected, text);
    }
}

TEST(NumberText, FloatsAndIntsAreWrittenAsInTheCLocale)
{
    for (const FloatCase& c : k_floatCases)
    {
        char text[KQ::k_nFloatTextSize];
        KQ::FormatFloat(text, c.fValue);
        EXPECT_STREQ(c.pExpected, text);
    }
    char text[KQ::k_nIntTextSize];
    KQ::FormatInt(text, INT_MIN);
    EXPECT_STREQ("-2147483648", text);
    KQ::FormatInt(text, 0);
    EXPECT_STREQ("0", text);
}

// Runs where the machine has a locale with a decimal comma; the library itself never sets a locale.
TEST(NumberText, AStringIgnoresTheHostsDecimalComma)
{
    const char* const names[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" };
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* pFound = nullptr;
    for (const char* pName : names)
    {
        if (std::setlocale(LC_NUMERIC, pName))
        {
            pFound = pName;
            break;
        }
    }
    if (!pFound)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    const std::string probeText = probe;
    const KQ::String text(1.5f);
    KQ::String sum("x=");
    sum += -2.25f;
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ("1,5", probeText) << pFound << " has no decimal comma";
    EXPECT_STREQ("1.500000", text.c_str());
    EXPECT_STREQ("x=-2.250000", sum.c_str());
}
