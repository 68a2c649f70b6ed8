// One frame of contact damage on a booted battle: 1,000 monsters crowding a disc of radius 9
// around the hero (the nearest reach him) and 200 hero-team summons among the inner ones, each
// finding its monsters with a sphere overlap. open=1: every target is open to contact again before
// each frame, so every frame hits in full (the worst case); open=0: the cool-downs run their
// course with the countdown system, as in a battle.
// Serial (the reference run). Target: under 0.5 ms a frame, and no allocation per frame after
// warm-up. Run by hand on one core:
//   taskset -c 2 build-rel/bench/battle/bench_contact_damage
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PlayerProperties.h"
#include "app/Utility/MathHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "tests/battle/BootTables.h"
#include "tests/support/AllocationCounter.h"

namespace {

using platform::ecs::Entity;
using platform::engine::float3;

Entity MakeCreature(platform::ecs::World& w, const battle::SharedColliders& colliders, app::ECreatureType type,
                    battle::ETeamId team, float3 pos, uint32_t seed) {
    platform::ecs::CommandBuffer cb(w);
    const Entity e = w.CreateEntity();
    battle::CreatureHelper::InitAsCreature(type, app::EElement::None, seed, team, app::FightProps{}, 1000000, cb, e,
                                           10, 0, 1.5f, 2, 1, 1, Entity::Null(), 0, 1,
                                           app::ECollisionType::Dynamic_All);
    cb.AddComponent(e, platform::ecs::EntityTransform{pos, {}, 1});
    if (type != app::ECreatureType::Character) {
        cb.AddComponent(e, platform::physics::BodyCollider{colliders.Sphere_Creature});
        battle::PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, cb, 1, 0);
    }
    cb.Playback();
    return e;
}

void Arm(platform::ecs::World& w, Entity e, float interval) {
    w.AddComponent(e, battle::CollisionDamage{app::EDamageCalc::RoleDamage, 1, interval, 0.6f, 0});
    w.SetComponentEnabled<battle::CollisionDamage>(e, true);
}

void BM_ContactDamage(benchmark::State& state) {
    battle::test::UseBootTables();
    battle::test::UseBootFightData();
    battle::test::BattleWorld bw;
    // The physics step the game adds to the fixed-step group.
    bw.Runner.Steps().FixedStep->Add(bw.World.CreateSystem<platform::physics::PhysicsStepSystem>());
    const battle::BattleScene scene = battle::BattleSceneLoader::Load(bw.World, bw.Engine);
    bw.Runner.RunFrame();
    auto& w = bw.World;
    const battle::SharedColliders colliders = battle::BuildSharedColliders();
    const Entity hero = MakeCreature(w, colliders, app::ECreatureType::Character, battle::ETeamId::Player, {}, 1);
    w.AddComponent(hero, battle::LocalPlayerTag{1, 10});
    w.AddComponent(hero, battle::PlayerProperties{});
    std::vector<Entity> all{hero};
    app::RandomSeed place{0x1234567u, 0};
    for (int i = 0; i < 1000; ++i) {
        // Evenly over the disc's area.
        const float3 at = app::MathHelper::Angle2Forward(place.NextFloat() * 360.0f) * (9.0f * std::sqrt(place.NextFloat()));
        const Entity m = MakeCreature(w, colliders, app::ECreatureType::Small, battle::ETeamId::Monster, at,
                                      100u + static_cast<uint32_t>(i));
        battle::MonsterProperties props{};
        props.Id = 1001;
        w.AddComponent(m, props);
        Arm(w, m, 0.5f);
        all.push_back(m);
    }
    for (int i = 0; i < 200; ++i) {
        const float3 at = app::MathHelper::RandomRangePos(place, {}, 0.5f, 4.0f);
        const Entity s = MakeCreature(w, colliders, app::ECreatureType::Servant, battle::ETeamId::Player, at,
                                      5000u + static_cast<uint32_t>(i));
        Arm(w, s, 0.5f);
        all.push_back(s);
    }
    bw.Runner.RunFrame();  // the bodies enter the physics world

    platform::ecs::SystemBase* contact = bw.Frame->Find("Creature_CollisionDamage");
    platform::ecs::SystemBase* countdown = bw.Frame->Find("Creature_CollisionDamageCD");
    const bool open = state.range(0) != 0;
    auto reset = [&] {
        for (const Entity e : all) {
            if (open) w.SetComponentEnabled<battle::CollisionDamageCdTag>(e, false);
            w.GetBuffer<battle::DamageBuffer>(e).Clear();
        }
        auto g = *battle::GlobalAspect::TryGet(w, scene.Global);
        g.CreateBuffData.Clear();
    };
    int64_t hits = 0;
    for (int i = 0; i < 8; ++i) {  // the first frames size the buffers and pages
        countdown->Update();
        contact->Update();
        reset();
    }
    auto frame = [&] {
        countdown->Update();
        contact->Update();
        state.PauseTiming();
        for (const Entity e : all) hits += w.GetBuffer<battle::DamageBuffer>(e).Length();
        reset();
        state.ResumeTiming();
    };
    hits = 0;
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["hits/frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ContactDamage)->ArgName("open")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
