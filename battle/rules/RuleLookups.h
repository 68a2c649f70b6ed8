// The component lookups the combat rules read, grouped so a system builds them once and hands one
// record to every rule call. Read-only use is safe inside jobs.
#pragma once

#include "battle/Buff/BuffAppendRandomIds.h"
#include "battle/Buff/BuffAttachElement.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffFreeze.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Buff/BuffTransfusion.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/DisableBuffTag.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class BuffTypePresence;

struct RuleLookups {
    template <class T>
    using Lookup = platform::ecs::ComponentLookup<T>;
    template <class T>
    using BufferLookup = platform::ecs::BufferLookup<T>;

    Lookup<battle::CreatureProperties> Creatures;
    BufferLookup<battle::BuffEntities> BuffLists;
    Lookup<battle::BuffTag> Tags;
    Lookup<battle::BuffCommonData> Common;
    Lookup<battle::BuffAppendRandomIds> AppendIds;
    Lookup<battle::BuffAttachElement> AttachElements;
    Lookup<battle::BuffTransfusion> Transfusions;
    Lookup<battle::BuffProperties> Buffs;
    Lookup<battle::BuffFreeze> Freezes;
    Lookup<battle::DisableBuffTag> DisableBuff;
    BufferLookup<battle::ShieldBuffer> Shields;
    Lookup<battle::CreatureMove> Moves;
    Lookup<platform::ecs::EntityTransform> Transforms;
    BufferLookup<battle::SkillEntities> SkillLists;
    Lookup<battle::SkillTag> SkillTags;
    Lookup<battle::SkillProperties> Skills;
    Lookup<battle::MonsterProperties> Monsters;
    BufferLookup<battle::HybridActionBuffer> HybridActions;
    // When set, buff sums skip the types a creature's chain does not carry (see BuffTypePresence);
    // only a main-thread pass that resets it whenever buffs may have changed sets it.
    BuffTypePresence* Presence = nullptr;

    RuleLookups() = default;
    explicit RuleLookups(platform::ecs::World& w)
        : Creatures(w), BuffLists(w), Tags(w), Common(w), AppendIds(w), AttachElements(w), Transfusions(w),
          Buffs(w), Freezes(w), DisableBuff(w), Shields(w), Moves(w), Transforms(w), SkillLists(w), SkillTags(w),
          Skills(w), Monsters(w), HybridActions(w) {}
};

}  // namespace battle
