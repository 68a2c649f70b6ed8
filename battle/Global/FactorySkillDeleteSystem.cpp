/*
 * Drains the skill-removal queue in one pass: each request is copied, taken off the queue and,
 * when its master is a creature, handed to SkillHelper with the update's command buffer and the
 * lookups made in OnCreate.
 */
#include "battle/Global/FactorySkillDeleteSystem.h"

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

void FactorySkillDeleteSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    CreatureTags_ = w.Lookup<CreatureTag>();
    Rules_ = RuleLookups(w);
}

void FactorySkillDeleteSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    // Leaves the queue untouched, so the requests wait for a later update.
    if (!global || !cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    auto queue = global->RemoveSkillBuffer;

    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        // A copy, since RemoveAt takes the slot away before the request is used.
        const RemoveSkillBuffer request = queue[i];
        queue.RemoveAt(i);
        if (!CreatureTags_.HasComponent(request.Master)) continue;
        SkillHelper::DeleteSkill(request.Master, request.SkillId, cmd, *global, *cache, Rules_);
    }
}

}  // namespace battle
