// Counts down the re-hit timers of the bullets the hit test does not visit this frame (see
// BulletHitTimers.h: the hit test counts down those of the bullets it visits), before the hit test
// of the same frame. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletDamageIntervalSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    using Lists = platform::ecs::EntityQuery<platform::ecs::Buffer<BulletHitCreature>>;
    // The lists the hit test's query leaves out, split into queries that do not overlap: without a bullet's
    // main component, generator or transform, or exploding, or finished.
    Lists WithoutProperties_;
    Lists WithoutRandom_;
    Lists WithoutTransform_;
    Lists Exploding_;
    Lists Finished_;
};

}  // namespace battle
