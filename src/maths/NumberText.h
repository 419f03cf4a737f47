// NumberText.h
//
// The text of a number for KQ::String: "%d" into 128 bytes and "%f" into 64, as the "C" locale writes them. The
// library never sets a locale, but the host may have: printf's decimal point follows LC_NUMERIC, so the float text
// has whatever the locale put between the integer digits and the six decimals replaced by '.'. Digits and signs
// are the same in every locale (no grouping is asked for).
#pragma once

namespace KQ
{
constexpr int k_nIntTextSize = 128;
constexpr int k_nFloatTextSize = 64;

void FormatInt(char (&text)[k_nIntTextSize], int value);
void FormatFloat(char (&text)[k_nFloatTextSize], float value);

// Rewrites, in the text of "%f", the decimal point of any locale (one byte or several) as '.'. Texts without
// digits before the decimals ("inf", "nan") are left alone.
void UseFullStopAsDecimalPoint(char* pText);
} // namespace KQ
