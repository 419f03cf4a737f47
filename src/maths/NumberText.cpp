// NumberText.cpp
#include "maths/NumberText.h"
#include <stdio.h>
#include <string.h>

namespace KQ
{
// Prints numbers with snprintf into fixed buffers and puts a full stop into the float text.
void FormatInt(char (&text)[k_nIntTextSize], int value)
{
    snprintf(text, sizeof(text), "%d", value);
}

void FormatFloat(char (&text)[k_nFloatTextSize], float value)
{
    // Even the largest float, with 39 integer digits, fits along with its sign, decimals and
    // terminator.
    snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    UseFullStopAsDecimalPoint(text);
}

void UseFullStopAsDecimalPoint(char* pText)
{
    // "%f" gives [-]digits, the decimal point, then exactly six digits.
    char* pPoint = pText;
    if (*pPoint == '-')
        ++pPoint;
    if (*pPoint < '0' || *pPoint > '9')
        return;
    while (*pPoint >= '0' && *pPoint <= '9')
        ++pPoint;
    const size_t pointLength = strlen(pPoint);
    if (pointLength <= 6)
        return;
    // A two-byte separator before "500000" leaves 8 bytes, so this is 2; the move takes six digits
    // and the terminator.
    const size_t separatorLength = pointLength - 6;
    *pPoint = '.';
    if (separatorLength > 1)
        memmove(pPoint + 1, pPoint + separatorLength, 7);
}
} // namespace KQ
