// The bullet group of a booted battle: bullets orbiting and standing among monsters, every bullet
// tested for hits each frame, and the heap allocations of a steady frame of it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"
#include "tests/support/AllocationCounter.h"

namespace {

// 1 orbits, 2 stands still; neither ends nor explodes, and each hits a monster only once, so the
// monsters' hit queues stay small while every bullet still asks the physics world each frame.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tDamageCount\tHitForce\tDamageInterval\tDamageFactor\n"
    "1\t3\t1\t3\t0\t0\t0\t1000000\t1\n"
    "2\t3\t1\t0\t0\t0\t0\t1000000\t1\n";

platform::ecs::SystemBase* BulletGroup(battle::test::BulletBattle& b) {
    for (platform::ecs::SystemGroup* g : b.W.Frame->Groups())
        if (g->Name() == "BulletSystemGroup") return g;
    return nullptr;
}

void BM_BulletGroup(benchmark::State& state) {
    platform::engine::LogCapture quiet;
    battle::test::BulletBattle b(kRows);
    const int bullets = static_cast<int>(state.range(0));
    const int monsters = static_cast<int>(state.range(1));
    constexpr float kField = 40;  // side of the square the crowd stands in
    for (int i = 0; i < monsters; ++i)
        b.Monster({static_cast<float>(i % 25) * kField / 25, static_cast<float>(i / 25) * kField / 20, 0});
    for (int i = 0; i < bullets; ++i) {
        battle::BulletCreateBuffer r;
        r.BulletId = i % 2 == 0 ? 1 : 2;
        r.ParentCreature = b.Hero;
        r.Direction = {0, 1, 0};
        r.AtkValue.Atk = 10;
        r.AtkValue.Team = battle::ETeamId::Player;
        const platform::engine::float3 at{static_cast<float>(i % 50) * kField / 50,
                                          static_cast<float>(i / 50) * kField / 40, 0};
        r.ShootPos = at;
        if (r.BulletId == 1) {
            r.AroundPos = at;
            r.AroundRadiusX = 1;
            r.AroundRadiusY = 1;
        }
        b.Global().BulletCreateBuffer.Add(r);
    }
    b.Frames(3);  // built, first hits queued and taken, buffers sized
    platform::ecs::SystemBase* group = BulletGroup(b);
    if (!group) {
        state.SkipWithError("no bullet group");
        return;
    }
    group->Update();
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) group->Update();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * bullets);
}
BENCHMARK(BM_BulletGroup)->Args({2000, 500})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
