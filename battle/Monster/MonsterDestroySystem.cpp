/*
 * Counts up the removal timer that MonsterDeadSystem starts and, when the delay is over, queues
 * the destruction of the monster and its skill entities on the global entity. Only the timer is
 * written directly; the rest goes through the parallel writer.
 */
#include "battle/Monster/MonsterDestroySystem.h"

#include "battle/Creature/InDeadTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;

void MonsterDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Monsters_ = Query<MonsterDestroyTag, const MonsterProperties>();
    // The removal tag alone is not enough: a monster is counted only when it is dead too.
    Monsters_.WithAll<InDeadTag>();
    Rules_ = RuleLookups(GetWorld());
}

void MonsterDestroySystem::OnUpdate() {
    if (Monsters_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity globalEntity = global->Entity;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Monsters_.ParallelForEach([&](Entity e, int32_t index, MonsterDestroyTag& removal, const MonsterProperties&) {
        removal.Timer += dt;
        // With a delay of 0.2 and steps of 0.15 the timer reads 0.15, then 0.3, so the monster
        // goes in the second frame.
        if (removal.Timer < removal.DestroyDelay) return;
        SkillHelper::RemoveAllSkill(globalEntity, e, writer, index, Rules_);
        // The removal requests are drained after the monster is gone, when they no longer find
        // its skills; the skill entities go with it instead.
        if (const auto skills = Rules_.SkillLists.TryGet(e); skills.IsCreated())
            for (const SkillEntities& s : skills)
                if (Rules_.Skills.HasComponent(s.Value))
                    writer.AppendToBuffer(index, globalEntity, EntityDestroyBuffer{s.Value});
        // Switching the tag off keeps a later update from queuing the same destruction again.
        writer.SetComponentEnabled<MonsterDestroyTag>(index, e, false);
        writer.AppendToBuffer(index, globalEntity, EntityDestroyBuffer{e});
    });
}

}  // namespace battle
