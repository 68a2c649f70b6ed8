// The skill group of a booted battle over 1,000 interval skills on 500 creatures, serial, and the
// heap allocations of its steady frames; the trigger pass alone as well.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/SkillBattle.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Row = std::map<std::string, std::string>;

// Fires at once and then every period at the nearest enemy: a steady trickle of casts. Run
// without the rest of the frame, an end action's requests would pile up unserved, so the row has
// none; each cast still goes through every pass and tells the owner's skills.
Row Interval(const char* id, const char* period) {
    return {{"id", id}, {"CastCount", "1"}, {"TriggerMethod", "Interval"}, {"TriggerParam1", period},
            {"TargetMethod", "NearEnemy"}, {"TargetParam1", "6"}, {"CastMethod", "Imminently"}};
}

platform::ecs::SystemBase* Find(battle::test::SkillBattle& b, std::string_view name) {
    for (platform::ecs::SystemGroup* g : b.W.Frame->Groups()) {
        if (g->Name() == name) return g;
        for (platform::ecs::SystemBase* s : g->Children())
            if (s->Name() == name) return s;
    }
    return nullptr;
}

struct Crowd {
    battle::test::SkillBattle B;
    Crowd(const char* periodA, const char* periodB) : B({Interval("3051", periodA), Interval("3052", periodB)}) {
        B.World().SetWorkerCount(0);
        for (int i = 0; i < 500; ++i) {
            const platform::ecs::Entity m =
                B.Monster({static_cast<float>(i % 25) * 1.5f - 18, static_cast<float>(i / 25) * 1.5f - 15, 0});
            B.Learn(m, 3051);
            B.Learn(m, 3052);
        }
        B.Frames(1001);  // one skill a frame, then queues drained and buffers sized
    }
};

void Measure(benchmark::State& state, std::string_view name, const char* periodA, const char* periodB) {
    platform::engine::LogCapture quiet;
    Crowd crowd(periodA, periodB);
    platform::ecs::SystemBase* system = Find(crowd.B, name);
    if (!system) {
        state.SkipWithError("system not found");
        return;
    }
    system->Update();
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) system->Update();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SkillGroup(benchmark::State& state) { Measure(state, "SkillSystemGroup", "0.5", "0.7"); }
// Alone, the pass's tags would pile up unread; with periods longer than the run the timers only
// count down, which is the pass's every frame for timed members between firings.
void BM_SkillTriggerPass(benchmark::State& state) { Measure(state, "SkillTriggerSystem", "100000", "100000"); }
BENCHMARK(BM_SkillGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkillTriggerPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
