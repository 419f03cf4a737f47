// KqScenePhases.h
//
// The step-cost breakdown of the kqphysics scene program: in a library built with KQ_STEP_TIMERS, the time the
// timed steps spent in each phase of the world step (mean per step) and its share of their total. The phase
// clocks cost time of their own, so the headline times come from a build without them; in such a build this adds
// only build=plain to the line.
#pragma once
#include "dynamics/StepTimers.h"
#include <cstdio>
#include <string>

namespace KQBench
{
class PhaseWatch
{
public:
#ifdef KQ_STEP_TIMERS
    void Begin() { KQ::ResetStepPhaseTimes(); }
    void End() { m_times = KQ::GetStepPhaseTimes(); }

    void Describe(int steps, std::string& fields) const
    {
        static const char* const k_apNames[KQ::STEP_PHASE_COUNT] = { "other", "integration", "group_clear",
            "finding", "narrow", "group_build", "matrix", "iterative", "post" };
        double total = 0.0;
        for (double seconds : m_times.adSeconds)
            total += seconds;
        fields += " build=timers";
        char text[96];
        for (int i = 0; i < KQ::STEP_PHASE_COUNT; ++i)
        {
            std::snprintf(text, sizeof(text), " phase_%s_us=%.1f phase_%s_share=%.3f", k_apNames[i],
                          1.0e6 * m_times.adSeconds[i] / (steps > 0 ? steps : 1), k_apNames[i],
                          total > 0.0 ? m_times.adSeconds[i] / total : 0.0);
            fields += text;
        }
    }

private:
    KQ::StepPhaseTimes m_times = {};
#else
    void Begin() {}
    void End() {}
    void Describe(int, std::string& fields) const { fields += " build=plain"; }
#endif
};
} // namespace KQBench
