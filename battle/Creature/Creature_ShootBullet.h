// Runs every creature's shooting emitters: each fires volleys of bullets at its interval for its
// lifetime, turning step by step or sweeping at a steady speed, with an optional muzzle effect on
// its first bullet. Bullets carry the shooter's attack as it stands in the frame they leave; the
// bullet factory builds them at the start of the next frame. Emitters whose time is up are
// removed, and a muzzle effect that was meant to last as long as its emitter goes with it.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_ShootBullet : public CreatureSystem {
public:
    using Entity = platform::ecs::Entity;

    // One shooter's frame: its emitters advance by dt, volleys are queued on the global entity
    // through `writer` under `key`, finished emitters leave the buffer.
    static void Shoot(Entity shooter, int32_t key, float dt, Entity global, const CreatureProperties& props,
                      const platform::ecs::EntityTransform& transform, app::RandomSeed& random,
                      platform::ecs::DynamicBuffer<ShootBulletBuffer> emitters,
                      platform::ecs::CommandBuffer::ParallelWriter& writer);

protected:
    void OnCreate() override;
    bool Idle() override { return Shooters_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<ShootBulletBuffer>, const platform::ecs::EntityTransform,
                               app::RandomSeed>
        Shooters_;
    platform::ecs::ComponentLookup<CreatureProperties> Creatures_;
};

}  // namespace battle
