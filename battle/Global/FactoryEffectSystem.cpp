/*
 * Works through the effect queue from the back, leaving a request whose delay is still running and
 * removing every other one, built or not. OnUpdate decides when a request is due, IsDropped
 * whether it is still wanted, and FactoryHelper::CreateEffects builds it.
 */
#include "battle/Global/FactoryEffectSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

void FactoryEffectSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    CreatureTags_ = w.Lookup<CreatureTag>();
    Dead_ = w.Lookup<InDeadTag>();
    Transforms_ = w.Lookup<platform::ecs::EntityTransform>();
    DestroyChildren_ = w.LookupBuffer<DestroyEffectChild>();
}

void FactoryEffectSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    // One reading serves the whole walk: a request made at 10 with a delay of 0.5 stays queued
    // until this reaches 10.5.
    const float now = global->Time();
    auto queue = global->EffectCreateBuffer;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const EffectCreateBuffer request = queue[i];
        // The clock stands still while paused, so a delay only runs in play.
        if (request.Delay > 0 && now - request.CreateTime < request.Delay) continue;
        // The drop test comes after the delay, so a delayed request whose owner dies keeps its
        // place until its time is up and is discarded then.
        queue.RemoveAt(i);
        if (IsDropped(request)) continue;
        FactoryHelper::CreateEffects(*global, request, cmd, Transforms_);
    }
}

bool FactoryEffectSystem::IsDropped(const EffectCreateBuffer& request) const {
    if (request.ResourceId < 1) return true;
    const platform::ecs::Entity parent = request.Parent;
    // Death counts only for a parent with CreatureTag, and only while its InDeadTag is enabled;
    // having the tag disabled means alive.
    if (CreatureTags_.HasComponent(parent) && Dead_.HasComponent(parent) && Dead_.IsEnabled(parent)) return true;
    // Uid 0 names no effect, so no destroy list can have asked for it.
    if (request.Uid == 0 || !Transforms_.HasComponent(parent)) return false;
    // A parent without this buffer has asked for nothing to go, so the effect is built.
    const auto destroyed = DestroyChildren_.TryGet(parent);
    if (!destroyed.IsCreated()) return false;
    for (const DestroyEffectChild& d : destroyed)
        if (d.Uid == request.Uid) return true;
    return false;
}

}  // namespace battle
