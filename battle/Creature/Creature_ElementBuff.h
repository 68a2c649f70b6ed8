// Upgrades stacked element buffs: for each element row in table order that upgrades at all, the
// first buff of the row's basic id on a living creature that passes the hero-feature gate is
// looked at; once its layers reach the row's count the basic buff is ended (when the row says so)
// and the advanced buff is asked for, with the basic buff's attacker. Nothing marks a buff as
// upgraded, so the rule holds every frame the stack stands. The hero's side upgrades fire, ice
// and lightning only with the matching hero feature; every other attacker always passes. One job
// over the creatures, reading only; requests are keyed by the creature's index in the query.
#pragma once

#include "battle/Buff/BuffProperties.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/PlayerFeatures.h"

namespace battle {

class Creature_ElementBuff : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Masters_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    struct Job;

    platform::ecs::EntityQuery<platform::ecs::Buffer<BuffEntities>> Masters_;
    platform::ecs::BufferLookup<PlayerFeatures> Features_;
    platform::ecs::ComponentLookup<CreatureTag> Creatures_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<BuffProperties> Buffs_;
};

}  // namespace battle
