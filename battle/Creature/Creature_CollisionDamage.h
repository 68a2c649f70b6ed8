// Contact damage: every creature with an enabled CollisionDamage hurts the enemies within its
// reach, with its own attack (when its interval is positive) and with each contact attack its
// buffs give it. A hit queues an ordinary hit entry with the source Collision, puts the target
// on a cool-down that shields it from every attacker, and may queue the attacker's contact buffs
// for the target. Monsters measure their reach to the heroes directly (no physics query); other
// sides use one sphere overlap per attack. The cool-down test reads the state as it stood when
// the update began, so every attacker reaching a target in one frame hits it.
#pragma once

#include <vector>

#include "app/Utility/RandomSeed.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/RuleLookups.h"

namespace platform::physics {
class PhysicsWorld;
}

namespace battle {

class Creature_CollisionDamage : public CreatureSystem {
public:
    using Entity = platform::ecs::Entity;

    // The five values of one contact attack.
    struct ContactAttack {
        app::EDamageCalc Calc{};
        float Factor = 0;
        float Interval = 0;
        float Range = 0;
        int32_t Sound = 0;
    };

protected:
    void OnCreate() override;
    bool Idle() override { return Attackers_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    struct Job;
    // A hero open to contact this update (alive or not, off cool-down), read once per update.
    struct OpenHero {
        Entity Hero;
        platform::engine::float3 Position;
        float Scale = 0;  // its CreatureScale sum
    };

    platform::ecs::EntityQuery<const CollisionDamage, app::RandomSeed> Attackers_;
    platform::ecs::EntityQuery<const PlayerProperties> HeroQuery_;
    std::vector<OpenHero> Heroes_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<CreatureTag> Creatures_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InFreezeTag> Frozen_;
    platform::ecs::ComponentLookup<InBornTag> Born_;
    platform::ecs::ComponentLookup<CollisionDamageCdTag> Cooling_;
    platform::ecs::ComponentLookup<BuffGenerateCollisionDamage> BuffAttacks_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
};

}  // namespace battle
