// One initialization phase of the bullet and effect factories with a burst queued: 1,000 bullet
// and 1,000 effect requests drained in one frame on a booted battle, serially. Target: under 10 ms
// for the pair. Run by hand on one core:
//   taskset -c 2 build/bench/bench/battle/bench_battle_factories
#include <benchmark/benchmark.h>

#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Effect/EffectProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kRequests = 1000;

struct Burst {
    battle::test::BootedBattle B;
    platform::ecs::SystemBase* Bullets;
    platform::ecs::SystemBase* Effects;
    std::vector<platform::ecs::Entity> Made;

    Burst() {
        // A looping template of the boot fixture for both kinds.
        app::TableDatabase::SetHotTableText("Bullet", "id\tResourceId\tScale\tVelocity\n1\t3\t1\t8\n");
        B.Boot();
        B.Frames(1);
        auto& w = B.World();
        battle::CreatureProperties hero;
        hero.Type = app::ECreatureType::Character;
        w.AddComponent(B.Hero, hero);
        w.AddComponent(B.Hero, battle::CreatureTag{app::ECreatureType::Character, battle::ETeamId::Player});
        w.AddComponent(B.Hero, battle::InDeadTag{});
        w.SetComponentEnabled<battle::InDeadTag>(B.Hero, false);
        w.AddBuffer<battle::BuffEntities>(B.Hero);
        Bullets = B.W.Frame->Find("FactoryBulletSystem");
        Effects = B.W.Frame->Find("FactoryEffectSystem");
    }
    void Queue() {
        battle::GlobalAspect g = B.Global();
        for (int i = 0; i < kRequests; ++i) {
            battle::BulletCreateBuffer b;
            b.BulletId = 1;
            b.ParentCreature = B.Hero;
            b.ShootPos = {static_cast<float>(i % 40), static_cast<float>(i / 40), 0};
            b.Direction = {0, 1, 0};
            g.BulletCreateBuffer.Add(b);
            battle::EffectCreateBuffer e;
            e.Uid = static_cast<uint32_t>(i + 1);
            e.ResourceId = 3;
            e.Pos = b.ShootPos;
            e.DelayDestroy = 1;
            g.EffectCreateBuffer.Add(e);
        }
    }
    void Clear() {
        auto& w = B.World();
        Made.clear();
        w.Query<const battle::BulletProperties>().ForEach([&](platform::ecs::Entity e, auto&) { Made.push_back(e); });
        w.Query<const battle::EffectProperties>().ForEach([&](platform::ecs::Entity e, auto&) { Made.push_back(e); });
        for (const auto e : Made) w.DestroyEntity(e);
        auto g = B.Global();
        g.SetEntityAlphaBuffer.Clear();
    }
};

void BM_DrainThousandBulletsAndEffects(benchmark::State& state) {
    platform::engine::LogCapture quiet;
    Burst burst;
    burst.Queue();  // a first burst sizes the queues, pages and archetypes
    burst.Bullets->Update();
    burst.Effects->Update();
    burst.Clear();
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        burst.Queue();
        state.ResumeTiming();
        const uint64_t before = test_support::AllocationCount();
        burst.Bullets->Update();
        burst.Effects->Update();
        allocations += test_support::AllocationCount() - before;
        state.PauseTiming();
        burst.Clear();
        state.ResumeTiming();
    }
    // The new entities' own buffers are allocated by the runtime when they are made.
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 2 * kRequests);
}
BENCHMARK(BM_DrainThousandBulletsAndEffects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
