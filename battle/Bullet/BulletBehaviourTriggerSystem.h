// The per-bullet behaviour rules' trigger step: every armed rule of every bullet that carries rules
// is tested against the bullet's state and the events motion and hits recorded this frame; a rule
// that fires queues its action for the action step later in the same frame. The events are used
// up on every visit. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletBehaviourTriggerSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<BulletBehaviourBuffer>, platform::ecs::Buffer<BulletTriggerBuffer>,
                               const BulletProperties, const platform::ecs::EntityTransform, app::RandomSeed>
        Bullets_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<BulletDestroyTag> Destroys_;
    platform::ecs::BufferLookup<BuffEntities> BuffLists_;
    platform::ecs::ComponentLookup<BuffTag> BuffTags_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices_;
};

}  // namespace battle
