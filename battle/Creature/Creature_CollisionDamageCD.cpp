#include "battle/Creature/Creature_CollisionDamageCD.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

void Creature_CollisionDamageCD::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Cooling_ = GetWorld().Query<CollisionDamageCdTag>();
    Tags_ = GetWorld().Lookup<CollisionDamageCdTag>();
    Dead_ = GetWorld().Lookup<InDeadTag>();
}

void Creature_CollisionDamageCD::Run(GlobalAspect&) {
    // Lifted in place (not structural), so the countdown below and this frame's contact pass see
    // it. A creature that died meanwhile keeps its tag; it runs out again once it lives.
    for (const Entity e : RunOut_)
        if (!Dead_.IsEnabled(e)) Tags_.SetEnabled(e, false);
    RunOut_.clear();
    // Room for every cool-down at once, so a frame where many run out together allocates nothing.
    const auto most = static_cast<size_t>(GetWorld().LiveCount<CollisionDamageCdTag>());
    if (RunOut_.capacity() < most) RunOut_.reserve(most);
    const float dt = DeltaTime();
    // On the main thread: the run-out list is this system's own, and the work is a subtraction.
    Cooling_.ForEach([&](Entity e, CollisionDamageCdTag& cd) {
        if (Dead_.IsEnabled(e)) return;
        if (cd.Value > 0) cd.Value -= dt;
        if (cd.Value <= 0) RunOut_.push_back(e);
    });
}

}  // namespace battle
