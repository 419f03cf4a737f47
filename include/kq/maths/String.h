// String.h
//
// A small string with value semantics, number formatting and concatenation. A string of length n > 0 owns exactly
// n + 1 bytes from the memory manager, terminated at n, so c_str() is always a C string; every empty string points
// at the shared g_szEmptyString, which is never freed. The result of operator+ is made in one block and reaches its
// receiver by move, so the concatenated text is not copied again; a string moved from is empty. A source may be this
// string itself or point into its buffer. When the memory manager has no block, an operation leaves the string
// unchanged (a constructor and operator+ give the empty string). Numbers are written as by "%d" and "%f" in the "C" locale, whatever locale the host set.
#pragma once
#include "kq/Export.h"

namespace KQ
{
extern KQ_API char g_szEmptyString[4];

class KQ_API String
{
public:
    String();
    String(const String& s);
    String(String&& s) noexcept;                    // takes s's buffer; s becomes empty
    String(const char* s);                          // null: the empty string
    // Length n (below 0: 0); the first characters of s up to n or its terminator, zeros after them.
    String(const char* s, int n);
    String(int value);                              // "%d"
    String(float value);                            // "%f"
    ~String();

    bool operator==(const String& s) const;         // strcmp of the buffers
    bool operator==(const char* s) const;           // null counts as the empty text
    bool operator!=(const String& s) const { return !(*this == s); }
    bool operator!=(const char* s) const { return !(*this == s); }

    void ToLower();                                 // A-Z to a-z among the first length characters
    void ToUpper();                                 // a-z to A-Z among the first length characters

    // Keeps the first min(length, n) characters; the ones up to a larger n are zeros. n below 0 changes nothing.
    void Resize(int n);
    void Clear();

    String& operator=(const String& s);
    String& operator=(String&& s) noexcept;
    String& operator=(const char* s);               // null: Clear()

    String& operator+=(const String& s);
    String& operator+=(const char* s);              // null appends nothing
    String& operator+=(int value);
    String& operator+=(float value);

    String operator+(const String& s) const;
    String operator+(const char* s) const;
    String operator+(int value) const;
    String operator+(float value) const;
    friend KQ_API String operator+(const char* s, const String& t);

    const char* c_str() const { return m_pBuffer; }
    int GetLength() const { return m_nLength; }

private:
    // The first n bytes of pSource (which may lie in this string's buffer) become the string.
    void Assign(const char* pSource, int n);
    // n bytes of pSource (which may lie in this string's buffer) appended.
    void AppendBytes(const char* pSource, int n);
    // A new string of the n bytes of pLeft followed by the m bytes of pRight (none when the sum is longer than a
    // string may be), made in one block: the whole text, or the empty string when the memory manager has none.
    static String Joined(const char* pLeft, int n, const char* pRight, int m);

    int m_nLength;                                  // never negative
    char* m_pBuffer;                                // never null
};

KQ_API String operator+(const char* s, const String& t);   // String(s) with t appended
} // namespace KQ
