// KQTest.cpp
#include "support/KQTest.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/maths/MemoryMgr.h"
#include "kq/maths/PhysicsRender.h"
#include "kq/maths/RandFunc.h"
#include <malloc.h>
#include <stdlib.h>

namespace KQTest
{
namespace
{
// The allocation hook hands out or refuses blocks according to these three shared numbers; the
// first two only grow, so callers compare readings taken before and after.
int s_nAllocCount = 0;
int s_nFailedAllocCount = 0;
int s_nSuccessesLeft = -1;               // negative: never fail
} // namespace

void* CountingAlloc(unsigned size, unsigned align)
{
    // Tested before the countdown: with 2 successes left the hook goes 2, 1, 0 and refuses the
    // third call, then stays at 0 and refuses every later one.
    if (s_nSuccessesLeft == 0)
    {
        ++s_nFailedAllocCount;
        return nullptr;
    }
    if (s_nSuccessesLeft > 0)
        --s_nSuccessesLeft;
    ++s_nAllocCount;
    return memalign(align, size);
}

void CountingFree(void* pBlock)
{
    free(pBlock);
}

int GetAllocCount()
{
    return s_nAllocCount;
}

int GetFailedAllocCount()
{
    return s_nFailedAllocCount;
}

void FailAllocationsAfter(int successes)
{
    // A negative count would mean never fail, so it is raised to 0 and the very next allocation is
    // refused.
    s_nSuccessesLeft = successes < 0 ? 0 : successes;
}

void StopFailingAllocations()
{
    s_nSuccessesLeft = -1;
}

void SquareRefusedAllocations(int failedBefore)
{
    // With 5 refusals now and 3 before, two calls are made. The refusal count itself is untouched,
    // so squaring twice from one reading frees twice.
    for (int i = s_nFailedAllocCount; i > failedBefore; --i)
        KQ::MemoryMgr::Free(nullptr);
}

bool RestoreProcessState()
{
    StopFailingAllocations();
    KQ::RandFunc::KqRandSeed(0);                        // both counters 0, as at load
    KQ::PhysicsRender::pRenderLineCallBack = nullptr;
    KQ::PhysicsRender::pRenderArrowCallBack = nullptr;
    KQ::PhysicsRender::pRenderPolygonCallBack = nullptr;
    KQ::g_fAngularImpulseScale = 1.0f;                 // the world-wide floats, at their load values
    KQ::g_fTargetSpeedCorrectionScale = 1.0f;
    KQ::g_fRestSpeed = 0.001f;
    bool restored = KQ::MemoryMgr::SetAlloc(CountingAlloc);
    // The setter stands left of && so that it runs even when an earlier one was refused.
    restored = KQ::MemoryMgr::SetFree(CountingFree) && restored;
    restored = KQ::MemoryMgr::SetDbgAlloc(nullptr) && restored;
    restored = KQ::MemoryMgr::SetDbgFree(nullptr) && restored;
    return restored;
}
} // namespace KQTest
