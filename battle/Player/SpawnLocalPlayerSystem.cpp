#include "battle/Player/SpawnLocalPlayerSystem.h"

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapProperties.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

void SpawnLocalPlayerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<MapProperties>();
}

void SpawnLocalPlayerSystem::OnUpdate() {
    auto& world = GetWorld();
    if (GaveUp_ || world.LiveCount<LocalPlayerTag>() > 0) return;
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;

    platform::ecs::CommandBuffer& cmd = Commands();
    const platform::ecs::Entity hero =
        FactoryHelper::CreateCharacter(*global, *cache, global->DefaultCharacterId(), cmd, true);
    // The factory has logged the missing row. The config cache is built once and never changes,
    // so asking again could not succeed: the battle goes on without a hero.
    if (hero.IsNull()) {
        GaveUp_ = true;
        return;
    }
    cmd.AddComponent(hero, LocalPlayerTag{global->MissionParams().TestPlayerLevel, 0});
    cmd.AddBuffer<UIUpdateBuffer>(hero);
    cmd.AddBuffer<LearnSkillBuffer>(hero);
    cmd.AddBuffer<LocalPlayerDpsBuffer>(hero);
}

}  // namespace battle
