/*
 * Advances the timer of each movement lock by the frame step and ends expired locks through the
 * command buffer.
 */
#include "battle/Creature/Creature_DisableMove.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DisableMove::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Locked_ = GetWorld().Query<DisableMoveTag>();
}

void Creature_DisableMove::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Locked_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, DisableMoveTag& lock) {
        // A delay of 0 or less never runs out here.
        if (lock.DestroyDelay <= 0) return;
        lock.Timer += dt;
        // Strictly greater, so a timer exactly equal to the delay holds one more update.
        if (lock.Timer > lock.DestroyDelay) writer.SetComponentEnabled<DisableMoveTag>(key, e, false);
    });
}

}  // namespace battle
