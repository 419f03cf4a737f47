// RandomShrink.h
//
// Shrinking a failing run of the random program: the calls of one seed cut down, by delta debugging (Zeller and
// Hildebrandt, Simplifying and Isolating Failure-Inducing Input, 2002), to a list that still fails and from which
// no single call can be left out; then the callbacks of each call left are made quiet where they
// can be. Each trial runs in a child process, so that a crash fails it as a failed check does; the lists replay
// with KQ_RANDOM_KEEP and KQ_RANDOM_QUIET.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

namespace FlatRandom
{
// The calls to keep, and those among them whose callbacks make no calls (KQ_RANDOM_KEEP and KQ_RANDOM_QUIET).
struct Shrunk
{
    std::vector<int> m_calls;
    std::vector<int> m_quiet;
};

Shrunk Shrink(uint64_t seed, int numCalls);

// "3,17,40-44" and back.
std::vector<int> ParseCallList(const char* pText);
std::string FormatCallList(const std::vector<int>& calls);
// "3,17.2" (every callback of call 3, and the second that call 17 set off) as QuietKey values, and back.
std::vector<int> ParseQuietList(const char* pText);
std::string FormatQuietList(const std::vector<int>& keys);
} // namespace FlatRandom
