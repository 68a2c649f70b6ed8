// The monster group of a booted battle over many monsters walking straight at the hero, and the
// heap allocations of a steady frame of it.
#include <benchmark/benchmark.h>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Monster/MonsterBattle.h"
#include "tests/support/AllocationCounter.h"

namespace {

platform::ecs::SystemBase* MonsterGroup(battle::test::MonsterBattle& b) {
    for (platform::ecs::SystemGroup* g : b.W.Frame->Groups())
        if (g->Name() == "MonsterSystemGroup") return g;
    return nullptr;
}

void BM_MonsterGroupDirect(benchmark::State& state) {
    platform::engine::LogCapture quiet;
    battle::test::MonsterBattle b;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        battle::test::MonsterBattle::Order order;
        order.Id = 12;  // Direct, no born effect, no lifetime
        order.Pos = {static_cast<float>(i % 100) * 0.5f + 20, static_cast<float>(i / 100) * 0.5f, 0};
        b.Make(order);
    }
    b.Frames(3);  // set up, queues drained, buffers sized
    platform::ecs::SystemBase* group = MonsterGroup(b);
    if (!group) {
        state.SkipWithError("no monster group");
        return;
    }
    group->Update();
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) group->Update();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MonsterGroupDirect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
