/*
 * Counts up a monster's limited lifetime and, when it is over, files an EnterDieTag request, which
 * leaves the actual dying to MonsterDeadSystem.
 */
#include "battle/Monster/MonsterDie_Delay.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

void MonsterDie_Delay::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Monsters_ = Query<MonsterDelayDestroy>();
    Dead_ = Lookup<InDeadTag>();
    Dying_ = Lookup<EnterDieTag>();
}

void MonsterDie_Delay::OnUpdate() {
    if (Monsters_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Monsters_.ParallelForEach([&](Entity e, int32_t index, MonsterDelayDestroy& life) {
        // A pending request must not be overwritten: replacing it with the one below would lose
        // its flags and hit direction, and could turn a death with drops into one without.
        if (Dead_.IsEnabled(e) || Dying_.IsEnabled(e)) return;
        life.Timer += dt;
        if (life.Timer < life.DelayTime) return;
        // The lifetime is switched off so that it files its request only once.
        writer.SetComponentEnabled<MonsterDelayDestroy>(index, e, false);
        EnterDieTag die;
        die.BanDrop = true;
        writer.SetComponent(index, e, die);
        writer.SetComponentEnabled<EnterDieTag>(index, e, true);
    });
}

}  // namespace battle
