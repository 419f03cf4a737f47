// Strings: construction, numbers, resizing, case, comparison, concatenation with its hand-over, strings that are
// their own source, the buffer rule and the shared empty buffer.
#include "maths/AllocationRecorder.h"
#include "support/RefusedBlocks.h"
#include "kq/maths/String.h"
#include <gtest/gtest.h>
#include <cstring>
#include <utility>

namespace
{
class StringTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(KQTest::StartRecordingAllocations()); }
    static size_t Allocations() { return KQTest::RecordedAllocations().size(); }
};

// Length, text, the terminator at the length, and the buffer rule: the shared empty buffer exactly when empty.
void ExpectText(const KQ::String& s, const char* pExpected)
{
    const int length = static_cast<int>(std::strlen(pExpected));
    EXPECT_EQ(length, s.GetLength());
    ASSERT_NE(nullptr, s.c_str());
    EXPECT_STREQ(pExpected, s.c_str());
    EXPECT_EQ(0, s.c_str()[s.GetLength()]);
    EXPECT_EQ(length == 0, s.c_str() == KQ::g_szEmptyString);
}
} // namespace

TEST_F(StringTest, ConstructorsMakeTheirTexts)
{
    ExpectText(KQ::String(), "");
    ExpectText(KQ::String("hello"), "hello");
    ExpectText(KQ::String(static_cast<const char*>(nullptr)), "");
    ExpectText(KQ::String(""), "");
    ExpectText(KQ::String(12), "12");
    ExpectText(KQ::String(-7), "-7");
    ExpectText(KQ::String(1.5f), "1.500000");
    ExpectText(KQ::String("abcdef", 3), "abc");
    ExpectText(KQ::String("abc", 0), "");
    ExpectText(KQ::String("abc", -2), "");
    KQ::String twelve(12);
    twelve += "ab";
    ExpectText(twelve, "12ab");
}

// A string n bytes long owns exactly n + 1 bytes; an empty one owns none.
TEST_F(StringTest, ABufferIsOneByteLongerThanTheText)
{
    const KQ::String hello("hello");
    ASSERT_EQ(1u, Allocations());
    EXPECT_EQ(6u, KQTest::RecordedAllocations()[0].nSize);
    EXPECT_EQ(16u, KQTest::RecordedAllocations()[0].nAlign);
    const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    {
        const KQ::String empty;
        const KQ::String copy(empty);
        KQ::String assigned("x");
        assigned = empty;
        ExpectText(copy, "");
        ExpectText(assigned, "");
    }
    EXPECT_EQ(outstanding, KQ::MemoryMgr::GetNumAllocationsUnFreed());   // nothing held, nothing freed twice
    EXPECT_EQ(2u, Allocations());                                        // only the "x"
}

// The count keeps its length with the text stopping at the source's terminator; zeros fill up to the length.
TEST_F(StringTest, APointerAndACountGiveThatLength)
{
    const KQ::String s("abc", 5);
    EXPECT_EQ(5, s.GetLength());
    EXPECT_STREQ("abc", s.c_str());
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(0, s.c_str()[i]);
    ASSERT_EQ(1u, Allocations());
    EXPECT_EQ(6u, KQTest::RecordedAllocations()[0].nSize);

    const KQ::String none(nullptr, 3);
    EXPECT_EQ(3, none.GetLength());
    EXPECT_STREQ("", none.c_str());
    const KQ::String copy(s);                           // a copy keeps the length
    EXPECT_EQ(5, copy.GetLength());
    EXPECT_TRUE(copy == s);
}

TEST_F(StringTest, ResizeKeepsThePrefixAndTerminatesAtTheNewLength)
{
    KQ::String shorter("hello");
    shorter.Resize(2);
    ExpectText(shorter, "he");

    KQ::String longer("hello");
    longer.Resize(8);
    EXPECT_EQ(8, longer.GetLength());
    EXPECT_EQ(0, std::memcmp(longer.c_str(), "hello", 5));
    EXPECT_EQ(0, longer.c_str()[8]);

    KQ::String same("hello");
    KQTest::RecordedAllocations().clear();
    same.Resize(5);                                     // the same length: nothing happens
    same.Resize(-1);                                    // refused
    EXPECT_EQ(0u, Allocations());
    ExpectText(same, "hello");
    same.Resize(0);
    ExpectText(same, "");
    same.Clear();
    ExpectText(same, "");
    KQ::String cleared("abc");
    cleared.Clear();
    ExpectText(cleared, "");
}

TEST_F(StringTest, CaseChangesOnlyLetters)
{
    KQ::String upper("a1b");
    upper.ToUpper();
    ExpectText(upper, "A1B");
    KQ::String lower("Hello, World! \xc4\xe9 [Z]");
    lower.ToLower();
    ExpectText(lower, "hello, world! \xc4\xe9 [z]");
    lower.ToUpper();
    ExpectText(lower, "HELLO, WORLD! \xc4\xe9 [Z]");
    KQ::String empty;
    empty.ToUpper();
    ExpectText(empty, "");
}

TEST_F(StringTest, ComparisonIsByText)
{
    const KQ::String abc("abc");
    EXPECT_TRUE(abc == KQ::String("abc"));
    EXPECT_TRUE(abc == "abc");
    EXPECT_FALSE(abc != "abc");
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc != KQ::String("ab"));
    EXPECT_TRUE(abc != static_cast<const char*>(nullptr));
    EXPECT_TRUE(KQ::String() == static_cast<const char*>(nullptr));   // null counts as the empty text
    EXPECT_TRUE(KQ::String() == "");
}

TEST_F(StringTest, AssignmentAndAppendingTakeEveryKindOfSource)
{
    KQ::String s;
    s = "abc";
    ExpectText(s, "abc");
    s = KQ::String("xy");
    ExpectText(s, "xy");
    s += KQ::String("z");
    s += "!";
    s += 42;
    s += 0.5f;
    ExpectText(s, "xyz!420.500000");
    s += "";
    s += static_cast<const char*>(nullptr);             // appends nothing
    ExpectText(s, "xyz!420.500000");
    s = static_cast<const char*>(nullptr);              // clears
    ExpectText(s, "");
    const KQ::String other("copy me");
    s = other;
    ExpectText(s, "copy me");
    ExpectText(other, "copy me");
    EXPECT_NE(other.c_str(), s.c_str());
}

TEST_F(StringTest, ConcatenationBuildsTheWholeText)
{
    const KQ::String a("ab");
    const KQ::String b("cd");
    const KQ::String c("ef");
    ExpectText(a + b, "abcd");
    ExpectText(a + b + c, "abcdef");
    ExpectText(a + "xy", "abxy");
    ExpectText(a + 3, "ab3");
    ExpectText(a + 1.5f, "ab1.500000");
    ExpectText("x" + a, "xab");
    ExpectText(static_cast<const char*>(nullptr) + a, "ab");
    ExpectText(KQ::String() + KQ::String(), "");
    KQ::String third("12");
    third += a + b;                                     // the whole concatenated text is appended
    ExpectText(third, "12abcd");
    ExpectText(a, "ab");                                // operands are left alone
    ExpectText(b, "cd");
}

// The result of operator+ is an ordinary string of positive length, whether it is built in place or moved: every
// later operation sees its real length, and a copy of it is a copy.
TEST_F(StringTest, AConcatenationResultIsAnOrdinaryString)
{
    const KQ::String a("ab");
    const KQ::String b("cd");
    KQ::String s = a + b;
    ExpectText(s, "abcd");
    s.ToUpper();
    ExpectText(s, "ABCD");
    s.Resize(6);
    EXPECT_EQ(6, s.GetLength());
    EXPECT_STREQ("ABCD", s.c_str());
    s.Resize(3);
    ExpectText(s, "ABC");

    KQ::String t = a + b;
    KQ::String u(t);
    ExpectText(t, "abcd");
    ExpectText(u, "abcd");
    EXPECT_NE(t.c_str(), u.c_str());
    u += "!";
    ExpectText(t, "abcd");

    KQ::String v;
    v = a + b + a;
    ExpectText(v, "abcdab");
}

// Receiving the result of operator+ copies nothing: constructing or assigning from it costs no block beyond
// what building it costs.
TEST_F(StringTest, ReceivingAConcatenationCopiesNothing)
{
    const KQ::String a("left");
    const KQ::String b("right");
    KQTest::RecordedAllocations().clear();
    (void)(a + b);
    const size_t toBuild = Allocations();
    KQTest::RecordedAllocations().clear();
    KQ::String constructed = a + b;
    EXPECT_EQ(toBuild, Allocations());
    KQTest::RecordedAllocations().clear();
    KQ::String assigned("old text");
    KQTest::RecordedAllocations().clear();
    assigned = a + b;
    EXPECT_EQ(toBuild, Allocations());
    ExpectText(constructed, "leftright");
    ExpectText(assigned, "leftright");
}

// Every form of operator+ makes its result in one block, so the result is the whole text or, without a block, the
// empty string: never the left operand alone.
TEST_F(StringTest, AConcatenationIsMadeInOneBlockAndIsWholeOrEmpty)
{
    const KQ::String a("ab");
    const KQ::String b("cd");
    KQTest::RecordedAllocations().clear();
    ExpectText(a + b, "abcd");
    ExpectText(a + "xy", "abxy");
    ExpectText(a + 3, "ab3");
    ExpectText(a + 1.5f, "ab1.500000");
    ExpectText("x" + a, "xab");
    EXPECT_EQ(5u, Allocations());

    KQTest::RefusedBlocks refused(0);
    ExpectText(a + b, "");
    ExpectText(a + "xy", "");
    ExpectText(a + 3, "");
    ExpectText("x" + a, "");
    refused.End();
    ExpectText(a, "ab");
}

// A moved-from string is empty and still usable: it holds the shared empty buffer, never null.
TEST_F(StringTest, AMovedFromStringIsEmpty)
{
    KQ::String source("moving");
    const char* pBuffer = source.c_str();
    KQ::String target(std::move(source));
    EXPECT_EQ(pBuffer, target.c_str());
    ExpectText(source, "");
    source += "again";
    ExpectText(source, "again");
    KQ::String other("x");
    other = std::move(target);
    ExpectText(other, "moving");
    ExpectText(target, "");
    KQ::String& alias = other;
    other = std::move(alias);                           // moving into itself keeps the text
    ExpectText(other, "moving");
}

// A string may be its own source; the sanitizer build reads freed memory here unless the source is captured before
// the buffer changes.
struct SelfCase
{
    const char* pName;
    void (*pOperation)(KQ::String& s);
    const char* pExpected;
};
const SelfCase k_selfCases[] =
{
    { "s += s",              [](KQ::String& s) { s += s; },                "hellohello" },
    { "s += s.c_str()",      [](KQ::String& s) { s += s.c_str(); },        "hellohello" },
    { "s += s.c_str() + 3",  [](KQ::String& s) { s += s.c_str() + 3; },    "hellolo" },
    { "s = s",               [](KQ::String& s) { KQ::String& t = s; s = t; }, "hello" },
    { "s = s.c_str()",       [](KQ::String& s) { s = s.c_str(); },         "hello" },
    { "s = s.c_str() + 1",   [](KQ::String& s) { s = s.c_str() + 1; },     "ello" },
    { "s = s.c_str() + 5",   [](KQ::String& s) { s = s.c_str() + 5; },     "" },
    { "s = s + s",           [](KQ::String& s) { s = s + s; },             "hellohello" },
    { "s += s + s",          [](KQ::String& s) { s += s + s; },            "hellohellohello" },
};

TEST_F(StringTest, AStringMayBeItsOwnSource)
{
    for (const SelfCase& c : k_selfCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::String s("hello");
        c.pOperation(s);
        ExpectText(s, c.pExpected);
    }
}

// Without blocks an operation changes nothing (a constructor gives the empty string); nothing is written through a
// null buffer.
TEST_F(StringTest, WithoutABlockAStringIsLeftAsItWas)
{
    const int failedBefore = KQTest::GetFailedAllocCount();
    KQ::String kept("keep");
    KQTest::FailAllocationsAfter(0);
    const KQ::String made("made");
    kept += "more";
    kept.Resize(10);
    kept = "other";
    KQ::String copy(kept);
    KQTest::StopFailingAllocations();
    ExpectText(made, "");
    ExpectText(kept, "keep");
    ExpectText(copy, "");
    EXPECT_EQ(failedBefore + 5, KQTest::GetFailedAllocCount());
    KQTest::SquareRefusedAllocations(failedBefore);
}
