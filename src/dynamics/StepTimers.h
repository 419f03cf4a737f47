// StepTimers.h
//
// Where a world step spends its time, for the benchmarks only. A build configured with KQ_STEP_TIMERS times the
// step's phases: each StepPhaseTimer charges the time since the last change to the phase that was running and makes
// its own phase current until it ends, so nested phases are counted once and the phases add up to the step. In
// every other build the timer is an empty object and the step carries no clock at all.
#pragma once

namespace KQ
{
enum StepPhase : int
{
    STEP_PHASE_OTHER,               // the step outside the phases below
    STEP_PHASE_INTEGRATION,         // moving bodies advanced, velocities carried into the frames
    STEP_PHASE_GROUP_CLEAR,         // last step's groups dissolved, still pairs kept
    STEP_PHASE_COLLISION_FINDING,   // queues, index queries, pair bookkeeping, rest requests
    STEP_PHASE_NARROW_PHASE,        // the pair tests and contact intake
    STEP_PHASE_GROUP_BUILD,         // groups made from the processed pairs and classified
    STEP_PHASE_MATRIX_PATH,         // groups solved by the matrix solver
    STEP_PHASE_ITERATIVE_PATH,      // groups solved by the iterative path, fallbacks included
    STEP_PHASE_POST_PROCESS,        // contact callbacks, joint breaking, deferred work
    STEP_PHASE_COUNT
};

struct StepPhaseTimes
{
    double adSeconds[STEP_PHASE_COUNT];
    unsigned long anEntries[STEP_PHASE_COUNT];
};

#ifdef KQ_STEP_TIMERS
// The totals since the last reset, and the reset.
const StepPhaseTimes& GetStepPhaseTimes();
void ResetStepPhaseTimes();

class StepPhaseTimer
{
public:
    explicit StepPhaseTimer(StepPhase phase);
    ~StepPhaseTimer();
    StepPhaseTimer(const StepPhaseTimer&) = delete;
    StepPhaseTimer& operator=(const StepPhaseTimer&) = delete;

private:
    StepPhase m_ePrevious;
};
#else
class StepPhaseTimer
{
public:
    explicit StepPhaseTimer(StepPhase) {}
};
#endif
} // namespace KQ
