// The walk shared by every buff sum: a creature's own applicable buffs in list order, then those of
// each summoner up the chain, each level filtered by the monster id of the level below. A loop, not
// recursion, and bounded, so a looping chain cannot hang a job.
#pragma once

#include <cstdint>

#include "app/Game/BuffType.h"
#include "battle/rules/BuffTypePresence.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Entity.h"

namespace battle::buffwalk {

inline bool PassInt(int32_t filter, int32_t target) { return filter == 0 || filter == target; }

// Whether a buff of the walk's type (tested by the caller) counts at this level of the walk.
inline bool AppliesAtLevel(const BuffTag& tag, const CreatureProperties& owner, bool checkingParent,
                           int32_t fromMonsterId) {
    if (!checkingParent) {
        if (tag.InfluenceSummon == app::EInfluenceSummon::OnlySummons) return false;
    } else {
        if (tag.InfluenceSummon == app::EInfluenceSummon::OnlySelf) return false;
        if (tag.InfluenceSummonId != 0 && tag.InfluenceSummonId != fromMonsterId) return false;
    }
    if (tag.NeedMoveStatus == app::EBuffMoveStatus::OnlyMove) return owner.InMoveCopy;
    if (tag.NeedMoveStatus == app::EBuffMoveStatus::OnlyStopMove) return !owner.InMoveCopy;
    return true;
}

inline bool Applies(app::BuffType type, const CreatureProperties& owner, platform::ecs::Entity buff,
                    bool checkingParent, int32_t fromMonsterId, const RuleLookups& l) {
    const BuffTag* tag = l.Tags.TryGet(buff);
    return tag && tag->BuffType == type && AppliesAtLevel(*tag, owner, checkingParent, fromMonsterId);
}

// Every buff on the lists of the chain: the creature's own first, then each summoner's up the chain,
// visit(levelCreature, levelProperties, buff, checkingParent, fromMonsterId) telling where the walk
// is; returning true ends the whole walk.
template <class Visit>
void WalkLevels(platform::ecs::Entity creature, bool checkingParent, int32_t fromMonsterId, const RuleLookups& l,
                int32_t maxDepth, Visit&& visit) {
    platform::ecs::Entity c = creature;
    for (int32_t depth = 0; depth < maxDepth; ++depth) {
        const CreatureProperties* props = l.Creatures.TryGet(c);
        if (!props) return;
        const auto list = l.BuffLists.TryGet(c);
        if (list.IsCreated()) {
            for (int32_t i = 0; i < list.Length(); ++i)
                if (visit(c, *props, list[i].Value, checkingParent, fromMonsterId)) return;
        }
        if (!l.Creatures.HasComponent(props->SummonParent)) return;
        fromMonsterId = props->SummonMonsterId;
        checkingParent = true;
        c = props->SummonParent;
    }
}

// visit(levelCreature, buff) for every applicable buff; returning true ends the whole walk.
template <class Visit>
void Walk(platform::ecs::Entity creature, app::BuffType type, bool checkingParent, int32_t fromMonsterId,
          const RuleLookups& l, int32_t maxDepth, Visit&& visit) {
    if (l.Presence && !l.Presence->MayHave(creature, type, l)) return;
    WalkLevels(creature, checkingParent, fromMonsterId, l, maxDepth,
               [&](platform::ecs::Entity c, const CreatureProperties& props, platform::ecs::Entity buff,
                   bool atParent, int32_t fromId) {
                   return Applies(type, props, buff, atParent, fromId, l) && visit(c, buff);
               });
}

// Walk for two types at once, in the same order as two walks: visit(buff, first) for every
// applicable buff of either type, first telling which. Each type's buffs come in the order its own
// walk would give them, so sums kept apart per type are those of the two walks.
template <class Visit>
void WalkTwo(platform::ecs::Entity creature, app::BuffType first, app::BuffType second, const RuleLookups& l,
             int32_t maxDepth, Visit&& visit) {
    if (l.Presence && !l.Presence->MayHave(creature, first, l) && !l.Presence->MayHave(creature, second, l)) return;
    WalkLevels(creature, false, 0, l, maxDepth,
               [&](platform::ecs::Entity, const CreatureProperties& props, platform::ecs::Entity buff, bool atParent,
                   int32_t fromId) {
                   const BuffTag* tag = l.Tags.TryGet(buff);
                   if (!tag || (tag->BuffType != first && tag->BuffType != second)) return false;
                   if (AppliesAtLevel(*tag, props, atParent, fromId)) visit(buff, tag->BuffType == first);
                   return false;
               });
}

}  // namespace battle::buffwalk
