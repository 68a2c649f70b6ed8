// The explosion of every bullet whose bomb tag is enabled: every eligible creature in the bomb
// radius is hit as by a direct hit (but silently), then the explosion's effect, sound, camera
// shake, the skill's end action and the owner's trigger are asked for, and the bullet is finished.
// All writes of one bullet share its sort key, in that order. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletRepel.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableBulletHitTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BulletBombSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<BulletProperties, platform::ecs::Buffer<BulletHitCreature>, app::RandomSeed> Bullets_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::ComponentLookup<CreatureTag> CreatureTags_;
    platform::ecs::ComponentLookup<InDeadTag> Deads_;
    platform::ecs::ComponentLookup<DisableBulletHitTag> HitBans_;
    platform::ecs::ComponentLookup<BulletDestroyTag> Destroys_;
    platform::ecs::ComponentLookup<BulletRepel> Repels_;
    RuleLookups Rules_;
};

}  // namespace battle
