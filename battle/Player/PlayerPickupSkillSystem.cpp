/*
 * Counts the time up in the holder's own tag and, once it has run out, records the skill's removal
 * and the tag's switch-off together, so that the removal is not asked for again.
 */
#include "battle/Player/PlayerPickupSkillSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;

void PlayerPickupSkillSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Holders_ = Query<const LocalPlayerTag, PickupSkillTag>();
}

void PlayerPickupSkillSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause() || Holders_.IsEmpty()) return;
    const float dt = DeltaTime();
    const Entity globalEntity = global->Entity;
    // Holders are handled in parallel, so commands go through a writer keyed by the query index,
    // which keeps their playback order independent of the threads.
    auto writer = Commands().AsParallelWriter();
    Holders_.ParallelForEach([&](Entity hero, int32_t index, const LocalPlayerTag&, PickupSkillTag& skill) {
        skill.Timer += dt;
        if (!(skill.Timer > skill.ContTime)) return;
        SkillHelper::RemoveSkill(globalEntity, hero, skill.SkillId, RuleWriter(writer, index));
        writer.SetComponentEnabled<PickupSkillTag>(index, hero, false);
    });
}

}  // namespace battle
