#pragma once
// The process's own counters, read before and after what a benchmark times: CPU time of all
// its threads, minor page faults, peak resident memory, and the machine's load beside them.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

/// A field of /proc/self/status in megabytes ("VmRSS:", "VmHWM:"), or 0.
inline double statusMegabytes(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, field, n) == 0) {
            kb = std::atof(line + n);
            break;
        }
    std::fclose(f);
    return kb / 1024.0;
}

/// Resets the peak resident size (VmHWM) to the current one; false where the kernel cannot.
inline bool resetResidentPeak()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

/// The machine's load average over the last minute (runnable and waiting tasks), or -1.
inline double loadAverage()
{
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f == nullptr)
        return -1;
    double load = -1;
    if (std::fscanf(f, "%lf", &load) != 1)
        load = -1;
    std::fclose(f);
    return load;
}

} // namespace VL::Bench
