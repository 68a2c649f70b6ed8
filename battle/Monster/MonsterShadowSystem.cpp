/*
 * Looks up each shadow's parent creature once a frame, then either queues the shadow for removal
 * or passes the parent's facing to Face. Removals are appended to the destroy buffer on the global
 * entity through the parallel writer, so the job itself destroys nothing.
 */
#include "battle/Monster/MonsterShadowSystem.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

bool MonsterShadowSystem::Face(bool lookingLeft, ShadowParentComponent& shadow, XLocal& local) {
    if (lookingLeft == shadow.TurnLeft) return false;
    // Set from OffsetX, not negated in place, so x cannot drift out of step with TurnLeft: an
    // OffsetX of 0.3 gives -0.3 looking left, 0.3 looking right.
    local.Position.x = lookingLeft ? -shadow.OffsetX : shadow.OffsetX;
    shadow.TurnLeft = lookingLeft;
    return true;
}

void MonsterShadowSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Shadows_ = Query<ShadowParentComponent, XLocal>();
    Creatures_ = Lookup<CreatureProperties>();
    Forwards_ = Lookup<CreatureForward>();
    Dead_ = Lookup<InDeadTag>();
}

void MonsterShadowSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    const Entity globalEntity = global->Entity;
    auto writer = Commands().AsParallelWriter();
    Shadows_.ParallelForEach([&](Entity e, int32_t index, ShadowParentComponent& shadow, XLocal& local) {
        const auto at = Creatures_.Locate(shadow.Parent);
        // A parent without CreatureProperties counts as gone, the same as one whose InDeadTag is
        // enabled.
        if (!Creatures_.HasComponent(at) || Dead_.IsEnabled(at)) {
            writer.AppendToBuffer(index, globalEntity, EntityDestroyBuffer{e});
            return;
        }
        if (const CreatureForward* forward = Forwards_.TryGet(at)) Face(forward->LookingLeft, shadow, local);
    });
}

}  // namespace battle
