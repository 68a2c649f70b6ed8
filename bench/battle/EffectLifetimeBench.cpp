// One frame of the effect lifetime and frame systems over 20,000 effects: every effect timed,
// bound to a creature and on a flip-book, 200 creatures each with 100 child effects and a list of
// 8 uids that match none of them, serially (the default: jobs on the main thread). Nothing ends
// during the run, so every frame does the same work. Target: under 2 ms a frame, with no allocation
// beyond the systems' command buffers. Run by hand on one core:
//   taskset -c 2 build/bench/bench/battle/bench_battle_effects
#include <benchmark/benchmark.h>

#include <climits>
#include <vector>

#include "battle/Common/MaterialFrame.h"
#include "battle/Common/XChild.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Effect/EffectDelayDestroy.h"
#include "battle/Effect/EffectDestroyWithEntity.h"
#include "battle/Effect/EffectDestroyWithEntitySystem.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Effect/Effect_DelayDestroy.h"
#include "battle/Effect/Effect_DestroyByUid.h"
#include "battle/Effect/Effect_UpdateFrame.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int Creatures = 200;
constexpr int EffectsPerCreature = 100;
constexpr int UidsPerList = 8;

void BM_EffectLifetimes(benchmark::State& state) {
    using namespace battle;
    platform::ecs::World world;
    world.SetTime({0, 0.02f});
    const auto global = world.CreateEntity();
    world.AddComponent(global, GlobalInitialized{});
    world.AddBuffer<EntityDestroyBuffer>(global);
    uint32_t uid = 1;
    for (int c = 0; c < Creatures; ++c) {
        const auto creature = world.CreateEntity(platform::ecs::EntityTransform{});
        world.AddBuffer<XChild>(creature);
        world.AddBuffer<DestroyEffectChild>(creature);
        for (int i = 0; i < EffectsPerCreature; ++i) {
            // Looping at every other effect, so half the books step each frame and half are passed.
            const bool loop = i % 2 == 0;
            const auto e = world.CreateEntity(
                EffectProperties{uid++, 1, true, EffectMaterial{0, INT_MAX, 60, loop, true, 0}}, MaterialFrame{0},
                EffectDelayDestroy{1e9f, 0}, EffectDestroyWithEntity{creature}, platform::ecs::EntityTransform{});
            world.GetBuffer<XChild>(creature).Add({e});
        }
        for (int k = 0; k < UidsPerList; ++k) world.GetBuffer<DestroyEffectChild>(creature).Add({1000000u + uid + k});
    }
    auto& delay = world.CreateSystem<Effect_DelayDestroy>();
    auto& bound = world.CreateSystem<EffectDestroyWithEntitySystem>();
    auto& frames = world.CreateSystem<Effect_UpdateFrame>();
    auto& byUid = world.CreateSystem<Effect_DestroyByUid>();
    auto frame = [&] {
        delay.Update();
        bound.Update();
        frames.Update();
        byUid.Update();
    };
    frame();  // the first frame sizes the command buffers' pages
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * Creatures * EffectsPerCreature);
}
BENCHMARK(BM_EffectLifetimes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
