// What the skill passes read of other entities beyond the combat rules' own lookups: the config
// cache, creature and monster records, forward and muzzle data, summons and the hero's weapon.
// Built once per system; read-only inside jobs.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMuzzlePos.h"
#include "battle/Creature/CreatureSkillMove.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Monster/MonsterTarget.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/World.h"

namespace battle {

struct SkillLookups {
    template <class T>
    using Lookup = platform::ecs::ComponentLookup<T>;

    RuleLookups Rules;
    Lookup<CacheProperties> Cache;
    Lookup<CreatureTag> CreatureTags;
    Lookup<InDeadTag> Deads;
    Lookup<DisableAutoTargetTag> AutoTargetBans;
    Lookup<InBornTag> Borns;
    Lookup<CreatureForward> Forwards;
    Lookup<CreatureMuzzlePos> Muzzles;
    Lookup<CreatureSkillMove> SkillMoves;
    Lookup<MonsterTarget> MonsterTargets;
    Lookup<PlayerProperties> Players;
    Lookup<PlayerWeaponProperties> Weapons;
    platform::ecs::BufferLookup<SummonEntities> Summons;
    platform::ecs::BufferLookup<CreateSkillBuffer> SkillRequests;  // the skill factory's queue

    SkillLookups() = default;
    explicit SkillLookups(platform::ecs::World& w)
        : Rules(w), Cache(w), CreatureTags(w), Deads(w), AutoTargetBans(w), Borns(w), Forwards(w), Muzzles(w),
          SkillMoves(w), MonsterTargets(w), Players(w), Weapons(w), Summons(w), SkillRequests(w) {}

    // The entity's world position, when it has a transform.
    const platform::engine::float3* Position(platform::ecs::Entity e) const {
        const auto* t = Rules.Transforms.TryGet(e);
        return t ? &t->Position : nullptr;
    }
};

}  // namespace battle
