// The per-bullet behaviour rules' trigger step. For now it only empties the events the motion
// and hit steps recorded for each bullet that carries rules, so they never pile up; no rule fires
// yet. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletBehaviourTriggerSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<BulletBehaviourBuffer>, platform::ecs::Buffer<BulletTriggerBuffer>,
                               const BulletProperties, const platform::ecs::EntityTransform, const app::RandomSeed>
        Bullets_;
};

}  // namespace battle
