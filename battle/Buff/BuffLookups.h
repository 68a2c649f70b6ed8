// The component lookups of the buff life cycle: the shared rule lookups plus the buff's own
// effect and timing parts and the master's requests they raise. Built once in OnCreate.
#pragma once

#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/EnterFreezeTag.h"
#include "battle/Creature/RemoveFreezeTag.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

struct BuffLookups {
    RuleLookups Rules;
    platform::ecs::ComponentLookup<BuffTimeProperty> Times;
    platform::ecs::ComponentLookup<BuffDotDamage> Dots;
    platform::ecs::ComponentLookup<BuffIntervalAddBuff> Intervals;
    platform::ecs::ComponentLookup<BuffGenerateCollisionDamage> CollisionBuffs;
    platform::ecs::ComponentLookup<EnterFreezeTag> EnterFreeze;
    platform::ecs::ComponentLookup<RemoveFreezeTag> RemoveFreeze;
    platform::ecs::ComponentLookup<CollisionDamage> Collisions;
    platform::ecs::BufferLookup<DestroyEffectChild> EffectChildren;

    BuffLookups() = default;
    explicit BuffLookups(platform::ecs::World& w)
        : Rules(w), Times(w), Dots(w), Intervals(w), CollisionBuffs(w), EnterFreeze(w), RemoveFreeze(w),
          Collisions(w), EffectChildren(w) {}
};

}  // namespace battle
