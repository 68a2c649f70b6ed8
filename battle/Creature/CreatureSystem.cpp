/*
 * Gates each derived pass: the Idle test comes first, so the global state is looked up only when a
 * request is waiting.
 */
#include "battle/Creature/CreatureSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void CreatureSystem::OnUpdate() {
    if (Idle()) return;
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    Run(*global);
}

}  // namespace battle
