// Speed of the buff sums and the damage formula on a crowded summon chain: a summon of a summon of
// the hero, each with 16 buffs, hitting a boss with 16 buffs. Every call must be allocation free.
// Run by hand on one core:
//   taskset -c 2 build/bench/bench/rules/bench_rules
#include <benchmark/benchmark.h>

#include <iterator>

#include "battle/rules/BuffHelper.h"
#include "battle/rules/DamageHelper.h"
#include "tests/battle/rules/RulesWorld.h"
#include "tests/support/AllocationCounter.h"

namespace {

using app::BuffType;
using app::EInfluenceSummon;
using battle::BuffCommonData;
using battle::test::RulesWorld;
using Entity = platform::ecs::Entity;

constexpr int32_t kBuffsPerCreature = 16;

// Sixteen buffs of mixed types; a few of each type the formula asks for, with filters and
// reach that make the walk look at every one of them.
void AddBuffs(RulesWorld& r, Entity owner, EInfluenceSummon reach) {
    constexpr BuffType kTypes[] = {BuffType::Crit,         BuffType::Damage,         BuffType::HurtFactor,
                                   BuffType::ReduceDamage, BuffType::BulletDamage,   BuffType::DamageBySelfHp,
                                   BuffType::MoveSpeed,    BuffType::DamageBySelfMoveSpeed,
                                   BuffType::Crit,         BuffType::PercentDamageFactor, BuffType::Damage,
                                   BuffType::DamageByEnemyBuff, BuffType::Ice, BuffType::DamageByEnemyMoveSpeed,
                                   BuffType::Crit,         BuffType::Lucky};
    static_assert(std::size(kTypes) == kBuffsPerCreature);
    // The remainders spread the conditions unevenly: CheckInt1 is 2 at 3, 7, 11 and 15, the lower
    // bound is set at 4, 9 and 14, the upper one at 6 and 13. Entries 0, 3, 6, 9, 12 and 15 stay
    // with their owner whatever reach says. Crit thus occurs plain at 0, with the given reach at
    // 8, and with a lower bound of 0.2 at 14.
    for (int32_t i = 0; i < kBuffsPerCreature; ++i) {
        BuffCommonData d;
        d.AddFactor = 0.01f * static_cast<float>(i + 1);
        d.AddValue = 0.5f;
        d.TempData = 0.5f;
        d.CheckInt1 = (i % 4 == 3) ? 2 : 0;  // some count against bosses only
        d.CheckFloatMin = (i % 5 == 4) ? 0.2f : 0;
        d.CheckFloatMax = (i % 7 == 6) ? 0.9f : 0;
        // Replaces the 2 that entry 11 has just received. Lucky is the type of entry 15, so a
        // creature filled by this function carries the buff being asked for.
        if (kTypes[i] == BuffType::DamageByEnemyBuff) d.CheckInt1 = static_cast<int32_t>(BuffType::Lucky);
        r.Buff(owner, kTypes[i], d, i % 3 == 0 ? EInfluenceSummon::OnlySelf : reach, 0);
    }
}

struct Chain {
    RulesWorld R;
    Entity Hero, Servant, Sprite, Boss;
    battle::RuleLookups L;

    Chain() {
        // Id 50 is the bullet that the damage benchmark passes to CalcDamage. The row must be set
        // before PublishRows.
        R.BulletRows = {battle::BulletConfig{.Id = 50, .ClassId = 5}};
        R.PublishRows();
        Hero = R.Creature(app::ECreatureType::Character);
        Servant = R.Creature(app::ECreatureType::Servant, Hero, 401);
        Sprite = R.Creature(app::ECreatureType::Servant, Servant, 402);
        Boss = R.Creature(app::ECreatureType::Boss);
        AddBuffs(R, Hero, EInfluenceSummon::All);
        AddBuffs(R, Servant, EInfluenceSummon::OnlySummons);
        AddBuffs(R, Sprite, EInfluenceSummon::All);
        AddBuffs(R, Boss, EInfluenceSummon::All);
        for (Entity e : {Hero, Servant, Sprite, Boss}) {
            R.W.GetComponent<battle::CreatureMove>(e).MoveSpeedSource = 4;
            R.Props(e).Props.SpeedFac = e == Boss ? -0.5f : 0.3f;
            R.Props(e).CurHp = 600;
        }
        R.W.GetBuffer<battle::ShieldBuffer>(Boss).Add(battle::ShieldBuffer{.Value = 3});
        // Taken last, when all creatures, buffs and the shield are in place.
        L = R.L();
    }
};

void BM_GetBuffAddFactorOnASummonChain(benchmark::State& state) {
    Chain c;
    // Counting starts after the chain is built, so the allocations of the setup do not appear in
    // the result.
    const uint64_t before = test_support::AllocationCount();
    float checkFloat = 0;
    for (auto _ : state) {
        // Cycles through nine values, 0.125 to 1 in eighths and then 0, all exact in binary. They
        // fall on both sides of the 0.2 bound of the last Crit buff, so the argument is not a
        // constant.
        checkFloat = checkFloat < 1 ? checkFloat + 0.125f : 0;
        benchmark::DoNotOptimize(battle::BuffHelper::GetBuffAddFactor(c.Sprite, BuffType::Crit, 0, 0, checkFloat,
                                                                      false, c.L));
    }
    // Read before the counters are written, because inserting into their map allocates as well.
    const uint64_t allocations = test_support::AllocationCount() - before;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Tests the total, not the average: a single allocation in millions of calls would hardly show
    // in allocs_per_call but still fails the run.
    if (allocations != 0) state.SkipWithError("GetBuffAddFactor allocated");
}
BENCHMARK(BM_GetBuffAddFactorOnASummonChain)->Unit(benchmark::kNanosecond);

void BM_CalcDamageOfASummonOnABoss(benchmark::State& state) {
    Chain c;
    const battle::GlobalAspect global = c.R.G();
    const battle::CacheAspect cache = c.R.C();
    const uint64_t before = test_support::AllocationCount();
    float damage = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each hit starts from false.
        bool canCrit = false;
        damage = battle::DamageHelper::CalcDamage(12, battle::EDamageFrom::Bullet, 50, c.Boss, c.Sprite,
                                                  app::EDamageCalc::RoleDamageLevel, global, 1.5f, 100, cache,
                                                  c.L, canCrit);
        benchmark::DoNotOptimize(damage);
    }
    const uint64_t allocations = test_support::AllocationCount() - before;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0) state.SkipWithError("CalcDamage allocated");
    // Written as a negation so that a NaN fails too. It looks at the last hit, which is enough
    // because the inputs are the same in each iteration.
    if (!(damage > 1)) state.SkipWithError("the hit took a logging path");
}
BENCHMARK(BM_CalcDamageOfASummonOnABoss)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
