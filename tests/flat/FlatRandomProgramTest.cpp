// The random program over the flat interface (RandomProgram.h): a few seeds of a few thousand calls each, every one
// of which must leave every moving body finite after each step and give back every block at the end. Environment
// variables replay one run:
//   KQ_RANDOM_SEED=n     only seed n          KQ_RANDOM_CALLS=n   calls per seed
//   KQ_RANDOM_KEEP=a,b-c only those calls     KQ_RANDOM_TRACE=1   print each call before it is made
//   KQ_RANDOM_QUIET=a,b.k  callbacks of call a, and callback k of call b, make no calls
//   KQ_RANDOM_SHRINK=1   shrink the seed's failing run to a short list of calls (RandomShrink.cpp) and print it
#include "flat/RandomProgram.h"
#include "flat/RandomShrink.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
const uint64_t k_seeds[] = { 1, 2, 3, 4 };
constexpr int k_nCalls = 2500;

const char* Environment(const char* pName)
{
    const char* pValue = getenv(pName);
    return pValue != nullptr && pValue[0] != '\0' ? pValue : nullptr;
}

int CallsPerSeed()
{
    const char* pCalls = Environment("KQ_RANDOM_CALLS");
    return pCalls != nullptr ? atoi(pCalls) : k_nCalls;
}

void Report(uint64_t seed, const FlatRandom::Tally& t, double seconds)
{
    std::printf("seed %llu: %d calls, %d steps (%d bad), %d moving bodies checked; callbacks: pair %d, pre %d, "
                "post %d, broken joint %d, moving %d, resting %d, box query %d; %.2f s\n",
                static_cast<unsigned long long>(seed), t.m_nCalls, t.m_nSteps, t.m_nBadSteps, t.m_nMovingChecked,
                t.m_nCallbacks[FlatRandom::CALLER_PAIR_TEST], t.m_nCallbacks[FlatRandom::CALLER_PRE_PROCESS],
                t.m_nCallbacks[FlatRandom::CALLER_POST_PROCESS], t.m_nCallbacks[FlatRandom::CALLER_BROKEN_JOINT],
                t.m_nCallbacks[FlatRandom::CALLER_MOVING], t.m_nCallbacks[FlatRandom::CALLER_RESTING],
                t.m_nCallbacks[FlatRandom::CALLER_BOX_QUERY], seconds);
    std::fflush(stdout);
}
} // namespace

TEST(FlatRandomProgram, KeepsEveryMovingBodyFiniteAndGivesBackEveryBlock)
{
    std::vector<uint64_t> seeds(std::begin(k_seeds), std::end(k_seeds));
    if (const char* pSeed = Environment("KQ_RANDOM_SEED"))
        seeds.assign(1, strtoull(pSeed, nullptr, 10));
    const int numCalls = CallsPerSeed();
    const char* pKeep = Environment("KQ_RANDOM_KEEP");
    const std::vector<int> keep = FlatRandom::ParseCallList(pKeep != nullptr ? pKeep : "");
    const char* pQuiet = Environment("KQ_RANDOM_QUIET");
    const std::vector<int> quiet = FlatRandom::ParseQuietList(pQuiet != nullptr ? pQuiet : "");
    const bool trace = Environment("KQ_RANDOM_TRACE") != nullptr;
    if (Environment("KQ_RANDOM_SHRINK") != nullptr)
    {
        const FlatRandom::Shrunk shrunk = FlatRandom::Shrink(seeds[0], numCalls);
        std::printf("seed %llu shrinks to KQ_RANDOM_KEEP=%s KQ_RANDOM_QUIET=%s\n",
                    static_cast<unsigned long long>(seeds[0]), FlatRandom::FormatCallList(shrunk.m_calls).c_str(),
                    FlatRandom::FormatQuietList(shrunk.m_quiet).c_str());
        return;
    }

    FlatRandom::Tally total = FlatRandom::Tally();
    for (uint64_t seed : seeds)
    {
        std::printf("seed %llu: %d calls\n", static_cast<unsigned long long>(seed), numCalls);   // for a crash
        std::fflush(stdout);
        FlatRandom::Program program;
        const auto start = std::chrono::steady_clock::now();
        const bool passed = program.Run(seed, numCalls, pKeep != nullptr ? &keep : nullptr, &quiet, trace);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        Report(seed, program.GetTally(), seconds.count());
        ASSERT_TRUE(passed) << program.Failure();
        const FlatRandom::Tally& t = program.GetTally();
        total.m_nSteps += t.m_nSteps;
        total.m_nBadSteps += t.m_nBadSteps;
        total.m_nMovingChecked += t.m_nMovingChecked;
        for (int i = 0; i < FlatRandom::CALLER_COUNT; ++i)
            total.m_nCallbacks[i] += t.m_nCallbacks[i];
    }
    if (pKeep != nullptr || numCalls < k_nCalls)
        return;
    // The runs reached what they are meant to: steps good and bad with bodies moving, and every callback.
    EXPECT_GT(total.m_nSteps - total.m_nBadSteps, 100 * static_cast<int>(seeds.size()));
    EXPECT_GT(total.m_nBadSteps, 10 * static_cast<int>(seeds.size()));
    EXPECT_GT(total.m_nMovingChecked, 1000 * static_cast<int>(seeds.size()));
    for (int i = FlatRandom::CALLER_PAIR_TEST; i < FlatRandom::CALLER_COUNT; ++i)
        EXPECT_GT(total.m_nCallbacks[i], 0) << "callback kind " << i;
}
