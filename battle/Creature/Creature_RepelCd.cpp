/*
 * Ages the enabled knock-back cooldowns in a parallel job, changing the timer in place and leaving
 * the switch-off to the command buffer.
 */
#include "battle/Creature/Creature_RepelCd.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_RepelCd::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Cooling_ = GetWorld().Query<CreatureRepelCd>();
    Dead_ = GetWorld().Lookup<InDeadTag>();
}

void Creature_RepelCd::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Cooling_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, CreatureRepelCd& cd) {
        if (!Dead_.IsEnabled(e) && cd.Timer > 0) {
            cd.Timer -= dt;
            return;
        }
        // With 0.02 left and a step of 0.03, the timer drops to -0.01 and this line is reached on
        // the next pass.
        writer.SetComponentEnabled<CreatureRepelCd>(key, e, false);
    });
}

}  // namespace battle
