// What a component costs to take from its pool and give back as the pool grows: n settings
// nodes or parameters made one after the other (a gallery's load), then all given back in a
// scrambled order (its teardown). Through a factory of the registry's kind directly, and
// through the application as the framework's code does it (`VL_CreateSettings`, disposal),
// where each give-back also asks which factory owns the component. Read the time per item:
// it stays flat as n grows when both ways are constant per component. Beside them, the same
// objects made with new and deleted, as the floor of what memory alone costs at each n.

#include "TBaseFactory.h"

#include "Parameter.h"
#include "SysComponent.h"
#include "VLApplication.h"
#include "VLBaseParameter.h"
#include "VLBaseSettings.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

using namespace VL;

namespace {

/// A fixed shuffle of 0..n-1: the order in which the components are given back.
std::vector<size_t> scrambled(size_t n)
{
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937_64(20261216u));
    return order;
}

/// From a thousand components up to about as many as a big gallery of presets holds.
void counts(benchmark::internal::Benchmark* bench)
{
    for (int64_t n : { 1000, 10000, 100000, 700000 })
        bench->Arg(n);
    bench->Unit(benchmark::kMillisecond);
}

/// A fresh factory per iteration: n instantiations grow it chunk by chunk, then n disposals.
template <class Factory> void BM_FactoryFillAndEmpty(benchmark::State& state)
{
    appInstance(); // the pools take their locks from it
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<size_t> order = scrambled(n);
    std::vector<SysComponent*> out(n);
    for (auto _ : state) {
        Factory factory;
        for (size_t i = 0; i < n; ++i)
            out[i] = factory.instantiate(nullptr);
        for (size_t i : order)
            factory.dispose(out[i]);
        benchmark::DoNotOptimize(factory.getCacheSize());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

/// The floor: the same objects made with new and deleted in the same scrambled order.
template <class T> void BM_NewAndDelete(benchmark::State& state)
{
    appInstance();
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<size_t> order = scrambled(n);
    std::vector<T*> out(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            out[i] = new T;
        for (size_t i : order)
            delete out[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

using ParameterFactory = TBaseFactory<VLBaseParameter, VLC_PARAMETER, 100, 0>;
using SettingsFactory = TBaseFactory<VLBaseSettings, VLC_SETTINGS, 30, 0>;

BENCHMARK(BM_FactoryFillAndEmpty<ParameterFactory>)->Apply(counts);
BENCHMARK(BM_FactoryFillAndEmpty<SettingsFactory>)->Apply(counts);
BENCHMARK(BM_NewAndDelete<VLBaseParameter>)->Apply(counts);
BENCHMARK(BM_NewAndDelete<VLBaseSettings>)->Apply(counts);

/// Through the application's registry. Its settings pool keeps its chunks between iterations,
/// so after the first one the nodes come from chunks that exist already.
void BM_ApplicationSettings(benchmark::State& state)
{
    appInstance();
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<size_t> order = scrambled(n);
    std::vector<Settings*> out(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            out[i] = VL_CreateSettings();
        for (size_t i : order)
            VL_DisposeComponent(out[i]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_ApplicationSettings)->Apply(counts);

} // namespace
