// Applies every creature's data-change requests once a frame on the main thread, newest first:
// heals, base-size changes, maximum and extra hit points, and kill credit, which is summed per
// creature and reported once to the hero's scripts and the battle's kill counters. Hit points,
// base size and the counters are written at once, so later requests see them; triggers, numbers
// and script events go to the command buffer. The loop drops the kinds it does not handle.
#pragma once

#include <cstdint>

#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DamageNumberBuffer.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_DataProcess : public CreatureSystem {
public:
    using Entity = platform::ecs::Entity;
    using CommandBuffer = platform::ecs::CommandBuffer;

    static void ProcessCure(Entity creature, const GlobalAspect& global, const CreatureDataProcess& request,
                            CreatureProperties& props, const RuleLookups& l,
                            const platform::ecs::BufferLookup<DamageNumberBuffer>& numbers, CommandBuffer& buffer);
    static void ProcessScaleChange(const CreatureDataProcess& request, CreatureProperties& props);
    static void ProcessAddMaxHp(const CreatureDataProcess& request, CreatureProperties& props);
    static void ProcessAddExtraHp(const CreatureDataProcess& request, CreatureProperties& props);
    static void ProcessKillEnemy(GlobalAspect& global, Entity creature, int32_t killCount, int32_t bossKillCount,
                                 const platform::ecs::ComponentLookup<LocalPlayerTag>& heroes,
                                 const platform::ecs::BufferLookup<UIUpdateBuffer>& events,
                                 CreatureProperties props, CommandBuffer& buffer);

protected:
    void OnCreate() override;
    bool Idle() override { return Requests_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<CreatureDataProcess>, CreatureProperties,
                               const platform::ecs::EntityTransform, platform::ecs::Buffer<SummonEntities>,
                               platform::ecs::Buffer<ShieldBuffer>>
        Requests_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<LocalPlayerTag> Heroes_;
    platform::ecs::BufferLookup<UIUpdateBuffer> Events_;
    platform::ecs::BufferLookup<DamageNumberBuffer> Numbers_;
};

}  // namespace battle
