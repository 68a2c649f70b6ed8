#include "battle/Creature/Creature_DisableHurt.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DisableHurt::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Hurt_ = GetWorld().Query<DisableHurtTag>();
}

void Creature_DisableHurt::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Hurt_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, DisableHurtTag& tag) {
        if (tag.ContTime <= 0) return;
        tag.Timer += dt;
        // The timer stays where it is: the next writer sets it.
        if (tag.Timer > tag.ContTime) writer.SetComponentEnabled<DisableHurtTag>(key, e, false);
    });
}

}  // namespace battle
