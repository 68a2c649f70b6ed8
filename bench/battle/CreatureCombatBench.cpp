// One frame of the creature group's hit pipeline on a booted battle: 1,000 monsters with two hits
// each resolved by the hit intake, their numbers turned into requests, and the data-change pass,
// serially (the reference run). Target: under 1 ms a frame, and no allocation per frame after
// warm-up. Run by hand on one core:
//   taskset -c 2 build/bench/bench/battle/bench_creature_combat
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Player/DpsCalcBuffer.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/CreatureHelper.h"
#include "tests/battle/BootTables.h"
#include "tests/support/AllocationCounter.h"

namespace {

using platform::ecs::Entity;

Entity MakeCreature(platform::ecs::World& w, app::ECreatureType type, battle::ETeamId team, int32_t hp, float x) {
    platform::ecs::CommandBuffer cb(w);
    const Entity e = w.CreateEntity();
    battle::CreatureHelper::InitAsCreature(type, app::EElement::None, 7u + static_cast<uint32_t>(x * 10), team,
                                           app::FightProps{}, hp, cb, e, 10, 0, 1.5f, 2, 1, 1, Entity::Null(), 0, 1,
                                           app::ECollisionType::Dynamic_All);
    cb.AddComponent(e, platform::ecs::EntityTransform{{x, 0, 0}, {}, 1});
    cb.Playback();
    return e;
}

void BM_CreatureHitPipeline(benchmark::State& state) {
    battle::test::UseBootTables();
    battle::test::UseBootFightData();
    battle::test::BattleWorld bw;
    const battle::BattleScene scene = battle::BattleSceneLoader::Load(bw.World, bw.Engine);
    bw.Runner.RunFrame();
    auto& w = bw.World;
    const Entity hero = MakeCreature(w, app::ECreatureType::Character, battle::ETeamId::Player, 100, 0);
    w.AddComponent(hero, battle::LocalPlayerTag{1, 10});
    w.AddBuffer<battle::UIUpdateBuffer>(hero);
    w.AddBuffer<battle::DpsCalcBuffer>(hero);
    std::vector<Entity> monsters;
    for (int i = 0; i < 1000; ++i)
        monsters.push_back(MakeCreature(w, app::ECreatureType::Small, battle::ETeamId::Monster, 2000000000,
                                        static_cast<float>(i) * 0.1f));
    auto global = *battle::GlobalAspect::TryGet(w, scene.Global);
    // With numbers on, two hits a frame outpace one number a frame: every creature's number queue
    // fills to its cap during warm-up and stays there. Off, only the pipeline itself is measured.
    global.GlobalData->ShowDamageNumber = state.range(0) != 0;

    platform::ecs::SystemBase* systems[] = {bw.Frame->Find("Creature_OnHit"), bw.Frame->Find("Creature_DamageNumber"),
                                            bw.Frame->Find("Creature_DataProcess")};
    battle::DamageBuffer hit;
    hit.From = battle::EDamageFrom::Bullet;
    hit.FromParam = 1;
    hit.DamageCalc = app::EDamageCalc::RoleDamage;
    hit.DamageFactor = 1;
    hit.SourceAtk = 1;
    hit.Crit = 0.1f;
    hit.CritDamage = 1.5f;
    hit.Attacker = hero;
    uint64_t perSystem[4] = {};
    auto frame = [&] {
        for (const Entity m : monsters) {
            auto hits = w.GetBuffer<battle::DamageBuffer>(m);
            hits.Add(hit);
            hits.Add(hit);
            w.SetBufferEnabled<battle::DamageBuffer>(m, true);
        }
        for (int k = 0; k < 3; ++k) {
            const uint64_t a0 = test_support::AllocationCount();
            systems[k]->Update();
            perSystem[k] += test_support::AllocationCount() - a0;
        }
        const uint64_t a1 = test_support::AllocationCount();
        // What the number factory and the statistics system would drain.
        auto g = *battle::GlobalAspect::TryGet(w, scene.Global);
        g.DamageNumberCreateBuffer.Clear();
        w.GetBuffer<battle::DpsCalcBuffer>(hero).Clear();
        perSystem[3] += test_support::AllocationCount() - a1;
    };
    for (int i = 0; i < 8; ++i) frame();  // the first frames size the buffers and pages
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    const char* names[] = {"s12", "s14", "s16", "drain"};
    for (int k = 0; k < 4; ++k) state.counters[names[k]] = static_cast<double>(perSystem[k]) / static_cast<double>(state.iterations() + 8);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CreatureHitPipeline)->ArgName("numbers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
