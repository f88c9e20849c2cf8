#pragma once

// A subject timed against its floor in the same run of the same program, printed as counters
// of the subject's row: subject_us, floor_us and ratio. Both are timed on the process's CPU
// clock, which other programs on a busy machine disturb far less than the wall clock.
#include <benchmark/benchmark.h>

#include <ctime>

namespace nightglow::bench {

inline double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time of `count` units of work, done by `work` in one go; returns its seconds.
class Stopwatch {
public:
    template <typename Work>
    double Time(long count, Work&& work)
    {
        const double start = CpuSeconds();
        work();
        const double took = CpuSeconds() - start;
        seconds_ += took;
        units_ += count;
        return took;
    }
    double MicrosecondsPerUnit() const { return units_ > 0 ? seconds_ * 1e6 / static_cast<double>(units_) : 0.0; }

private:
    double seconds_ = 0;
    long units_ = 0;
};

inline void ReportRatio(benchmark::State& state, double subjectUs, double floorUs)
{
    state.counters["subject_us"] = subjectUs;
    state.counters["floor_us"] = floorUs;
    state.counters["ratio"] = subjectUs / floorUs;
}

} // namespace nightglow::bench
