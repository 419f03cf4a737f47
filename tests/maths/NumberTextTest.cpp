// The number texts of strings: "%d" and "%f" as the "C" locale writes them, whatever LC_NUMERIC the host set.
#include "maths/NumberText.h"
#include "kq/maths/String.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace
{
// Checks that number texts carry a full stop whatever decimal separator the C library writes. Two
// tables feed the replacement and formatting functions directly, with separators spelled out as
// bytes so that no special locale is needed. The last test switches the process to a real comma
// locale through a scoped helper and builds strings under it, skipping when no such locale can be
// had.
struct PointCase
{
    const char* pName;
    const char* pText;
    const char* pExpected;
};
// A separator of several bytes shrinks to one, so the tail must move: the 9 bytes of the third row
// become 8. Its literal is split because a hex escape would otherwise swallow the digits that
// follow. The infinity and nan rows have no separator and must come back unchanged.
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
// The sign of negative zero is kept, and 1.0e-7 rounds away at six decimals. -FLT_MAX is the
// longest row: a sign, 39 digits, the point and 6 decimals make 47 characters, or 48 bytes with
// the terminator.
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
        // The replacement edits its argument in place, so the literal is copied into a writable
        // buffer first.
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
    // The longest int text: 11 characters and a terminator need 12 bytes.
    KQ::FormatInt(text, INT_MIN);
    EXPECT_STREQ("-2147483648", text);
    KQ::FormatInt(text, 0);
    EXPECT_STREQ("0", text);
}

namespace
{
// A locale with a decimal comma: an installed one, or else one compiled with localedef into a temporary
// directory named by LOCPATH. Null when the machine has neither.
class CommaLocale
{
public:
    CommaLocale()
    {
        const char* const names[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" };
        for (const char* pName : names)
        {
            // A failed setlocale returns null and leaves the locale as it was, so trying name
            // after name does no harm.
            if (std::setlocale(LC_NUMERIC, pName))
            {
                m_pName = pName;
                return;
            }
        }
        // mkdtemp overwrites the X's with the name it chose, hence an array and not a pointer to a
        // literal.
        char directory[] = "/tmp/kqlocaleXXXXXX";
        if (!mkdtemp(directory))
            return;
        // Stored before localedef runs, so the destructor removes the directory even when
        // compiling fails.
        m_directory = directory;
        const std::string command = "localedef -i de_DE -f UTF-8 " + m_directory + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        // Must be set before the setlocale below, which looks there for the compiled locale.
        setenv("LOCPATH", m_directory.c_str(), 1);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            m_pName = "de_DE.UTF-8 (compiled for the test)";
    }

    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (!m_directory.empty())
        {
            unsetenv("LOCPATH");
            std::error_code ignored;
            // The overload with an error code reports a failed removal without throwing, which a
            // destructor must not do.
            std::filesystem::remove_all(m_directory, ignored);
        }
    }

    const char* m_pName = nullptr;

private:
    std::string m_directory;
};
} // namespace

// The library itself never sets a locale; a host may, and the texts must not change with it.
TEST(NumberText, AStringIgnoresTheHostsDecimalComma)
{
    CommaLocale locale;
    if (!locale.m_pName)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    char probe[16];
    // Proves that the C library really writes "1,5" now; without a comma in force the checks below
    // would pass without testing anything.
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ("1,5", probe) << locale.m_pName << " has no decimal comma";
    const KQ::String text(1.5f);
    KQ::String sum("x=");
    sum += -2.25f;
    EXPECT_STREQ("1.500000", text.c_str());
    EXPECT_STREQ("x=-2.250000", sum.c_str());
    EXPECT_STREQ("7", KQ::String(7).c_str());
}
