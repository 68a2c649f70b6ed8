/*
 * Takes the front request off the skill-creation queue and, when its master passes the checks, has
 * SkillHelper build the skill in the same update. The rest of the queue waits.
 */
#include "battle/Global/FactorySkillSystem.h"

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

void FactorySkillSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Dead_ = w.Lookup<InDeadTag>();
    Rules_ = RuleLookups(w);
}

void FactorySkillSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    auto queue = global->CreateSkillBuffer;
    if (queue.IsEmpty()) return;

    const CreateSkillBuffer request = queue[0];
    // Removed before the checks, so a dropped request uses up this update's turn but cannot block
    // those behind it.
    queue.RemoveAt(0);
    const platform::ecs::Entity m = request.Master;
    // A living master carries InDeadTag in its disabled state; a master without the tag is dropped
    // just like one with it enabled.
    if (!Dead_.HasComponent(m) || Dead_.IsEnabled(m) || !Rules_.Creatures.HasComponent(m)) return;
    // What the creation queues itself (bound skills) lands behind every waiting request.
    SkillHelper::CreateSkill(*global, *cache, request, Commands(), Rules_, DeltaTime());
}

}  // namespace battle
