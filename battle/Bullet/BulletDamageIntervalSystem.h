// Counts down each bullet's re-hit timers and forgets the creatures whose timer ran out, before
// the hit test of the same frame. Skipped while paused.
#pragma once

#include "battle/Bullet/BulletHitCreature.h"
#include "platform/ecs/System.h"

namespace battle {

class BulletDamageIntervalSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<BulletHitCreature>> Bullets_;
};

}  // namespace battle
