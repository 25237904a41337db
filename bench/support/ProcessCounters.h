#pragma once
// The process's own counters, read before and after what a benchmark times: CPU time of all
// its threads, minor page faults, peak resident memory.

#include <sys/resource.h>

#include <ctime>

namespace VL::Bench {

/// The CPU seconds of every thread of the process so far.
inline double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The process's minor page faults so far (first touches of fresh pages among them).
inline double minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

/// The process's peak resident memory so far, in megabytes.
inline double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace VL::Bench
