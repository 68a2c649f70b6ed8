/*
 * Moves creatures that hold a CreatureAbsorbTag along the straight line to its target, in one
 * parallel pass. Each row first checks for a reason to end, then advances the timer, then steps;
 * the timer comes before the monster checks, so a creature that is not moved still has its pull
 * run out.
 */
#include "battle/Creature/Creature_Absorb.h"

#include <cmath>

#include "app/Game/BuffType.h"
#include "app/Game/ECollisionType.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

void Creature_Absorb::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Pulled_ = w.Query<CreatureAbsorbTag, EntityTransform>();
    Dead_ = w.Lookup<InDeadTag>();
    Cache_ = w.Lookup<CacheProperties>();
    Rules_ = RuleLookups(w);
}

void Creature_Absorb::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    const Entity cache = GetWorld().GetSingletonEntity<CacheProperties>();
    auto writer = Commands().AsParallelWriter();
    Pulled_.ParallelForEach([&](Entity e, int32_t key, CreatureAbsorbTag& pull, EntityTransform& transform) {
        if (Dead_.IsEnabled(e) || BuffHelper::GetHasBuff(e, app::BuffType::Invincible, 0, Rules_)) {
            writer.SetComponentEnabled<CreatureAbsorbTag>(key, e, false);
            return;
        }
        // A DestroyDelay of 0 or less sets no time limit here; only death or invincibility then
        // ends the pull in this pass.
        if (pull.DestroyDelay > 0) {
            const float factor = BuffHelper::GetBuffAddFactor(e, app::BuffType::AbsorbTimeFactor, 0, 0, 0, false, Rules_);
            // Worked out anew each frame, so a buff gained or lost mid-pull moves the end.
            const float duration = BuffHelper::CalcFactor(pull.DestroyDelay, factor);
            pull.Timer += dt;
            if (pull.Timer > duration) writer.SetComponentEnabled<CreatureAbsorbTag>(key, e, false);
        }

        const MonsterProperties* monster = Rules_.Monsters.TryGet(e);
        if (!monster) return;
        MonsterConfig row;
        if (!CacheHelper::GetMonsterConfig(monster->Id, cache, Cache_, row)) return;
        if (row.CollisionType == app::ECollisionType::Static_Character) return;
        const float3 toward = NormalizeOrZero(pull.Target - transform.Position);
        // With Speed 30 and dt 0.05 the step is 1.5: from 0.5 away it lands 1 beyond the point.
        transform.Position = transform.Position + toward * (pull.Speed * dt);
    });
}

}  // namespace battle
