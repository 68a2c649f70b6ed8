/*
 * Ages each taunt in parallel and switches its tag off through the command buffer, with death and
 * invincibility checked before the clock.
 */
#include "battle/Creature/Creature_ForceTarget.h"

#include "app/Game/BuffType.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

void Creature_ForceTarget::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Taunted_ = w.Query<CreatureForceTargetTag>();
    Dead_ = w.Lookup<InDeadTag>();
    Rules_ = RuleLookups(w);
}

void Creature_ForceTarget::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Taunted_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, CreatureForceTargetTag& taunt) {
        if (Dead_.IsEnabled(e) || BuffHelper::GetHasBuff(e, app::BuffType::Invincible, 0, Rules_)) {
            writer.SetComponentEnabled<CreatureForceTargetTag>(key, e, false);
            return;
        }
        // A delay of 0 or less sets no time limit: the timer stands still and only death or
        // invincibility ends the taunt here.
        if (!(taunt.DestroyDelay > 0)) return;
        taunt.Timer += dt;
        if (taunt.Timer > taunt.DestroyDelay) writer.SetComponentEnabled<CreatureForceTargetTag>(key, e, false);
    });
}

}  // namespace battle
