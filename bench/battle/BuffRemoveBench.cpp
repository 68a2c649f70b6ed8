// One frame of the buff time-out scan over 10,000 live timed buffs of which none is due, serially
// (the default: jobs on the main thread), so every frame does the same work. Target: under 0.1 ms
// a frame with no allocation. Run by hand on one core:
//   taskset -c 2 build-rel/bench/battle/bench_buff_remove
#include <benchmark/benchmark.h>

#include "battle/Buff/BuffRemoveSystem.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/ecs/World.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int Buffs = 10000;

void BM_BuffRemoveScan(benchmark::State& state) {
    using namespace battle;
    platform::ecs::World world;
    world.SetTime({0, 0.02f});
    GlobalData data;
    data.Time = 1;
    world.CreateEntity(GlobalInitialized{}, data);
    for (int i = 0; i < Buffs; ++i) {
        const auto b = world.CreateEntity(BuffTimeProperty{0, 1e9f});
        world.AddBuffer<BuffUpdateBuffer>(b);
        world.SetBufferEnabled<BuffUpdateBuffer>(b, false);
    }
    auto& remove = world.CreateSystem<BuffRemoveSystem>();
    remove.Update();  // the first frame sizes the command buffer
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) remove.Update();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * Buffs);
}
BENCHMARK(BM_BuffRemoveScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
