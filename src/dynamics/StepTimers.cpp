// StepTimers.cpp
//
// The phase clock of a KQ_STEP_TIMERS build (see StepTimers.h). One process-wide current phase: the world steps on
// one thread.
#include "dynamics/StepTimers.h"
#include <chrono>

namespace KQ
{
namespace
{
typedef std::chrono::steady_clock Clock;

StepPhaseTimes s_times = {};
StepPhase s_eCurrent = STEP_PHASE_COUNT;      // outside a step: charged to nothing
Clock::time_point s_lastChange;

// The time since the last change goes to the phase that ran it; the new phase runs from now.
void ChangePhase(StepPhase next)
{
    const Clock::time_point now = Clock::now();
    if (s_eCurrent != STEP_PHASE_COUNT)
        s_times.adSeconds[s_eCurrent] += std::chrono::duration<double>(now - s_lastChange).count();
    s_lastChange = now;
    s_eCurrent = next;
}
} // namespace

const StepPhaseTimes& GetStepPhaseTimes()
{
    return s_times;
}

void ResetStepPhaseTimes()
{
    s_times = StepPhaseTimes();
    s_eCurrent = STEP_PHASE_COUNT;
    s_lastChange = Clock::now();
}

StepPhaseTimer::StepPhaseTimer(StepPhase phase) : m_ePrevious(s_eCurrent)
{
    ++s_times.anEntries[phase];
    ChangePhase(phase);
}

StepPhaseTimer::~StepPhaseTimer()
{
    ChangePhase(m_ePrevious);
}
} // namespace KQ
