// RandFunc.h
//
// A small, fast generator of 32-bit pseudo-random numbers for reproducible jitter, not statistical quality. There is
// one state for the whole library: two counters, both 0 when the library is loaded, which only KqRandSeed resets.
#pragma once
#include "kq/Export.h"

namespace KQ
{
class KQ_API RandFunc
{
public:
    static void KqRandSeed(unsigned seed);          // both counters become seed
    // A + B + T[A & 63] + T[B & 63] modulo 2^32 from the counters before the call, which then advance.
    static unsigned KqRandInt();
};
} // namespace KQ
