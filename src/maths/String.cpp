// String.cpp
#include "kq/maths/String.h"
#include "kq/maths/MemoryMgr.h"
#include "maths/NumberText.h"
#include <string.h>

namespace KQ
{
// Holds text in a buffer of length + 1 bytes that ends in a zero. Strings of length 0 all point at
// this one shared buffer, which is never freed, so the buffer pointer is never null. Changes of
// length fill a new buffer before releasing the old one; if no block can be had, a changed string
// keeps its former text and a newly built one stays empty. Number forms go through NumberText and
// then the C string paths.
char g_szEmptyString[4] = { 0, 0, 0, 0 };

namespace
{
constexpr int k_nMaxLength = 0x7FFFFFFE;           // n + 1 bytes must still count in an int

// n + 1 bytes for a text of length n, or the shared empty buffer for 0; null when the memory manager has no block.
char* NewBuffer(int n)
{
    if (n == 0)
        return g_szEmptyString;
    return static_cast<char*>(MemoryMgr::Alloc(static_cast<unsigned>(n) + 1u, 16));
}

void FreeBuffer(char* pBuffer)
{
    if (pBuffer != g_szEmptyString)
        MemoryMgr::Free(pBuffer);
}

// The length of a C string, or -1 when it is longer than a string may be.
int TextLength(const char* pText)
{
    const size_t length = strlen(pText);
    return length > static_cast<size_t>(k_nMaxLength) ? -1 : static_cast<int>(length);
}

// The text operator+ appends for a C string: nothing for null or for a text longer than a string may be, as +=.
int AppendableLength(const char* pText)
{
    if (!pText)
        return 0;
    const int length = TextLength(pText);
    return length < 0 ? 0 : length;
}
} // namespace

String::String() : m_nLength(0), m_pBuffer(g_szEmptyString)
{
    // Restores the terminator in case something wrote into the shared buffer.
    g_szEmptyString[0] = 0;
}

// Starts as an empty string because Assign needs a valid buffer and length to replace.
String::String(const String& s) : String()
{
    Assign(s.m_pBuffer, s.m_nLength);
}

// Takes over the buffer and leaves s empty but usable; its destructor then has nothing to free.
String::String(String&& s) noexcept : m_nLength(s.m_nLength), m_pBuffer(s.m_pBuffer)
{
    s.m_nLength = 0;
    s.m_pBuffer = g_szEmptyString;
}

String::String(const char* s) : String()
{
    *this = s;
}

// n is the resulting length, not a limit: "ab" with n = 5 gives a string of length 5 whose last
// three characters are zeros. A null s gives n zeros.
String::String(const char* s, int n) : String()
{
    if (n <= 0 || n > k_nMaxLength)
        return;
    char* pBuffer = NewBuffer(n);
    if (!pBuffer)
        return;
    int copied = 0;
    if (s)
    {
        while (copied < n && s[copied] != 0)
        {
            pBuffer[copied] = s[copied];
            ++copied;
        }
    }
    memset(pBuffer + copied, 0, static_cast<size_t>(n - copied) + 1u);
    m_pBuffer = pBuffer;
    m_nLength = n;
}

String::String(int value) : String()
{
    char text[k_nIntTextSize];
    FormatInt(text, value);
    *this = text;
}

String::String(float value) : String()
{
    char text[k_nFloatTextSize];
    FormatFloat(text, value);
    *this = text;
}

String::~String()
{
    FreeBuffer(m_pBuffer);
}

// Compares up to the first zero, so a zero-padded "ab" of length 5 equals "ab".
bool String::operator==(const String& s) const
{
    return strcmp(m_pBuffer, s.m_pBuffer) == 0;
}

bool String::operator==(const char* s) const
{
    return strcmp(m_pBuffer, s ? s : "") == 0;
}

// Changes only the letters A to Z, whatever the locale. An empty string skips the loop, so the
// shared buffer is not written.
void String::ToLower()
{
    for (int i = 0; i < m_nLength; ++i)
    {
        if (m_pBuffer[i] >= 'A' && m_pBuffer[i] <= 'Z')
            m_pBuffer[i] = static_cast<char>(m_pBuffer[i] - 'A' + 'a');
    }
}

void String::ToUpper()
{
    for (int i = 0; i < m_nLength; ++i)
    {
        if (m_pBuffer[i] >= 'a' && m_pBuffer[i] <= 'z')
            m_pBuffer[i] = static_cast<char>(m_pBuffer[i] - 'a' + 'A');
    }
}

// Keeps the common front part and fills any growth with zeros. A length out of range leaves the
// string as it is.
void String::Resize(int n)
{
    if (n < 0 || n > k_nMaxLength || n == m_nLength)
        return;
    char* pBuffer = NewBuffer(n);
    if (!pBuffer)
        return;
    const int kept = n < m_nLength ? n : m_nLength;
    memcpy(pBuffer, m_pBuffer, static_cast<size_t>(kept));
    memset(pBuffer + kept, 0, static_cast<size_t>(n - kept) + 1u);
    FreeBuffer(m_pBuffer);
    m_pBuffer = pBuffer;
    m_nLength = n;
}

void String::Clear()
{
    Resize(0);
    // Resize returns at once when the length is already 0, so the first byte is reset here.
    m_pBuffer[0] = 0;
}

String& String::operator=(const String& s)
{
    if (&s != this)
        Assign(s.m_pBuffer, s.m_nLength);
    return *this;
}

String& String::operator=(String&& s) noexcept
{
    // Without this test a self-move would free the buffer and then go on using it.
    if (&s != this)
    {
        FreeBuffer(m_pBuffer);
        m_nLength = s.m_nLength;
        m_pBuffer = s.m_pBuffer;
        s.m_nLength = 0;
        s.m_pBuffer = g_szEmptyString;
    }
    return *this;
}

// Null empties the string, while a text that is too long leaves it unchanged.
String& String::operator=(const char* s)
{
    if (!s)
    {
        Clear();
        return *this;
    }
    const int length = TextLength(s);
    if (length >= 0)
        Assign(s, length);
    return *this;
}

String& String::operator+=(const String& s)
{
    AppendBytes(s.m_pBuffer, s.m_nLength);
    return *this;
}

String& String::operator+=(const char* s)
{
    if (!s)
        return *this;
    const int length = TextLength(s);
    if (length >= 0)
        AppendBytes(s, length);
    return *this;
}

String& String::operator+=(int value)
{
    char text[k_nIntTextSize];
    FormatInt(text, value);
    return *this += text;
}

String& String::operator+=(float value)
{
    char text[k_nFloatTextSize];
    FormatFloat(text, value);
    return *this += text;
}

String String::operator+(const String& s) const
{
    return Joined(m_pBuffer, m_nLength, s.m_pBuffer, s.m_nLength);
}

String String::operator+(const char* s) const
{
    // A null s goes along with length 0, and Joined does not read a side of length 0.
    return Joined(m_pBuffer, m_nLength, s, AppendableLength(s));
}

String String::operator+(int value) const
{
    char text[k_nIntTextSize];
    FormatInt(text, value);
    return *this + text;
}

String String::operator+(float value) const
{
    char text[k_nFloatTextSize];
    FormatFloat(text, value);
    return *this + text;
}

String operator+(const char* s, const String& t)
{
    return String::Joined(s, AppendableLength(s), t.m_pBuffer, t.m_nLength);
}

void String::Assign(const char* pSource, int n)
{
    if (n == m_nLength)
    {
        // Equal lengths reuse the buffer without an allocation. The source may be this very
        // buffer, which memmove allows.
        memmove(m_pBuffer, pSource, static_cast<size_t>(n));
        m_pBuffer[n] = 0;
        return;
    }
    // The new buffer is filled before the old one goes back, so the source may lie in it.
    char* pBuffer = NewBuffer(n);
    if (!pBuffer)
        return;
    memcpy(pBuffer, pSource, static_cast<size_t>(n));
    pBuffer[n] = 0;
    FreeBuffer(m_pBuffer);
    m_pBuffer = pBuffer;
    m_nLength = n;
}

String String::Joined(const char* pLeft, int n, const char* pRight, int m)
{
    String result;
    // Written as a subtraction because n + m could overflow an int.
    if (m > k_nMaxLength - n)
        m = 0;                                      // as +=, a text the string cannot hold is not appended
    char* pBuffer = NewBuffer(n + m);
    if (!pBuffer)
        return result;
    if (n > 0)
        memcpy(pBuffer, pLeft, static_cast<size_t>(n));
    if (m > 0)
        memcpy(pBuffer + n, pRight, static_cast<size_t>(m));
    pBuffer[n + m] = 0;
    result.m_pBuffer = pBuffer;
    result.m_nLength = n + m;
    return result;
}

void String::AppendBytes(const char* pSource, int n)
{
    // As in Joined, the subtraction keeps the length test from overflowing.
    if (n <= 0 || n > k_nMaxLength - m_nLength)
        return;
    const int length = m_nLength + n;
    char* pBuffer = NewBuffer(length);
    if (!pBuffer)
        return;
    // The source may be this string's own buffer: "ab" += itself reads the old buffer twice to
    // make "abab" and frees it only afterwards.
    memcpy(pBuffer, m_pBuffer, static_cast<size_t>(m_nLength));
    memcpy(pBuffer + m_nLength, pSource, static_cast<size_t>(n));
    pBuffer[length] = 0;
    FreeBuffer(m_pBuffer);
    m_pBuffer = pBuffer;
    m_nLength = length;
}
} // namespace KQ
