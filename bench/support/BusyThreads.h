#pragma once
// A background load for benchmarks that measure how a render answers while other work wants
// the processors: busy threads at normal priority, on every processor of the mask.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace VL::Bench {

/// `threads` busy threads while it lives.
class BusyThreads {
public:
    explicit BusyThreads(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 1000; ++k)
                        x = x * 6364136223846793005ull + 1442695040888963407ull;
                benchmark::DoNotOptimize(x);
            });
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;
    ~BusyThreads()
    {
        m_stop.store(true);
        for (std::thread& t : m_threads)
            t.join();
    }

    /// The busy threads VL_BENCH_LOAD asks for (0 without it).
    static int fromEnvironment()
    {
        const char* text = std::getenv("VL_BENCH_LOAD");
        const int n = text != nullptr ? std::atoi(text) : 0;
        return n > 0 ? n : 0;
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

} // namespace VL::Bench
