// One frame of the creature group's buff-driven members on a booted battle, serially: 1,000
// monsters, each with an aging shield, a damage-over-time buff that ticks every 25th frame, an
// interval buff and an element stack below its count, through the shield timer, the interval
// buffs, the ticks and the element upgrades. The ticks and requests are drained each frame the way
// the hit intake and the buff factory would. Reports allocations per frame after warm-up. Run by
// hand on one core:
//   taskset -c 2 build-rel/bench/battle/bench_buff_to_buff
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/CreatureHelper.h"
#include "tests/battle/BootTables.h"
#include "tests/support/AllocationCounter.h"

namespace {

using platform::ecs::Entity;

Entity MakeCreature(platform::ecs::World& w, app::ECreatureType type, battle::ETeamId team, float x) {
    platform::ecs::CommandBuffer cb(w);
    const Entity e = w.CreateEntity();
    battle::CreatureHelper::InitAsCreature(type, app::EElement::None, 7u + static_cast<uint32_t>(x * 10), team,
                                           app::FightProps{}, 1000, cb, e, 10, 0, 1.5f, 2, 1, 1, Entity::Null(), 0, 1,
                                           app::ECollisionType::Dynamic_All);
    cb.AddComponent(e, platform::ecs::EntityTransform{{x, 0, 0}, {}, 1});
    cb.Playback();
    return e;
}

Entity AddBuff(platform::ecs::World& w, Entity master, Entity attacker, int32_t id, app::BuffType type) {
    battle::BuffTag tag;
    tag.BuffId = id;
    tag.BuffType = type;
    battle::BuffProperties p;
    p.BuffId = id;
    p.Attacker = attacker;
    p.Master = master;
    p.Layer = 1;
    const Entity b = w.CreateEntity(tag, p);
    w.AddBuffer<battle::BuffUpdateBuffer>(b);
    w.SetBufferEnabled<battle::BuffUpdateBuffer>(b, false);
    w.GetBuffer<battle::BuffEntities>(master).Add({b});
    return b;
}

void BM_BuffDrivenMembers(benchmark::State& state) {
    using namespace battle;
    test::UseBootTables();
    test::UseBootFightData();
    test::BattleWorld bw;
    const BattleScene scene = BattleSceneLoader::Load(bw.World, bw.Engine);
    bw.Runner.RunFrame();
    auto& w = bw.World;
    w.SetTime({0, 0.02f});
    const Entity hero = MakeCreature(w, app::ECreatureType::Character, ETeamId::Player, 0);
    w.AddComponent(hero, LocalPlayerTag{1, 10});
    ElementConfig fire;
    fire.Id = app::EElement::Fire;
    fire.BuffId = 501;
    fire.NeedLayer = 3;
    fire.AdvBuffId = 502;
    w.GetComponent<CacheProperties>(scene.Cache).ElementConfig =
        std::make_shared<const CacheElementConfig>(CacheElementConfig{{fire}});
    std::vector<Entity> monsters;
    for (int i = 0; i < 1000; ++i) {
        const Entity m = MakeCreature(w, app::ECreatureType::Small, ETeamId::Monster, static_cast<float>(i) * 0.1f);
        monsters.push_back(m);
        w.GetBuffer<ShieldBuffer>(m).Add(ShieldBuffer{1, 100, 100, 0, 0, 0, 1e9f, 0});
        const Entity dot = AddBuff(w, m, hero, 500, app::BuffType::Poison);
        BuffDotDamage d;
        d.Interval = 0.5f;
        d.AtkValue = AtkValue(10, 0, 1.5f, ETeamId::Player);
        d.Attacker = hero;
        d.DamageFactor = 0.2f;
        d.BuffType = app::BuffType::Poison;
        d.Timer = static_cast<float>(i % 25) * 0.02f;  // the ticks spread over the frames
        w.AddComponent(dot, d);
        const Entity interval = AddBuff(w, m, hero, 503, app::BuffType::Lighting);
        w.AddComponent(interval, BuffIntervalAddBuff{1e9f, 1e9f, 504, hero});
        AddBuff(w, m, hero, 501, app::BuffType::Damage);
    }
    platform::ecs::SystemBase* systems[] = {bw.Frame->Find("Creature_Shield"), bw.Frame->Find("Creature_BuffIntervalAddBuff"),
                                            bw.Frame->Find("Creature_DotDamage"), bw.Frame->Find("Creature_ElementBuff")};
    uint64_t ticks = 0;
    auto frame = [&] {
        for (auto* s : systems) s->Update();
        for (const Entity m : monsters) {
            auto hits = w.GetBuffer<DamageBuffer>(m);
            ticks += static_cast<uint64_t>(hits.Length());
            hits.Clear();
            w.SetBufferEnabled<DamageBuffer>(m, false);
        }
        GlobalAspect::TryGet(w, scene.Global)->CreateBuffData.Clear();
    };
    for (int i = 0; i < 30; ++i) frame();  // a whole tick period sizes the buffers and pages
    ticks = 0;
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["ticks/frame"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BuffDrivenMembers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
