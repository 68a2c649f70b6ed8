/*
 * Takes queued buff requests from the back and hands at most one for each master to
 * BuffHelper::AddBuff. Served_ holds the masters already handled in this update; a request that
 * meets its master there stays in the queue for a later one.
 */
#include "battle/Global/FactoryBuffSystem.h"

#include <algorithm>

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

void FactoryBuffSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Dead_ = w.Lookup<InDeadTag>();
    Rules_ = RuleLookups(w);
}

void FactoryBuffSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    auto queue = global->CreateBuffData;
    // Holds for one update only; a master left over from the last one would block its waiting
    // requests.
    Served_.clear();

    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const CreateBuffData request = queue[i];
        const platform::ecs::Entity m = request.Master;
        // With A1, B1, A2 queued, A2 and B1 are applied and A1 stays. The skip comes before the
        // removal, or A1 would be lost.
        if (std::find(Served_.begin(), Served_.end(), m) != Served_.end()) continue;  // next frame
        queue.RemoveAt(i);
        // A dropped request leaves the master unserved, so all of a dead master's go at once.
        if (!Dead_.HasComponent(m) || Dead_.IsEnabled(m) || !Rules_.Creatures.HasComponent(m)) continue;
        BuffHelper::AddBuff(*global, *cache, request, Rules_, cmd);
        Served_.push_back(m);
    }
}

}  // namespace battle
