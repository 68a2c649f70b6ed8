// What the creature and battle end actions read beyond the skill passes' shared lookups: the
// request slots they write (checked before a command is recorded, so a command never aims at a
// missing component), the hero's record, monsters' movement, attached effects and the clock.
#pragma once

#include "battle/Common/XChild.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureDrawLineData.h"
#include "battle/Creature/CreatureForceTargetTag.h"
#include "battle/Creature/DashFollowLineTag.h"
#include "battle/Creature/DashStartTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalMonsterPauseData.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/World.h"

namespace battle {

struct SkillActionLookups {
    template <class T>
    using Lookup = platform::ecs::ComponentLookup<T>;
    template <class T>
    using BufferLookup = platform::ecs::BufferLookup<T>;

    Lookup<LocalPlayerTag> LocalPlayers;
    BufferLookup<CreatureDataProcess> DataProcesses;
    Lookup<DashStartTag> DashStarts;
    Lookup<DashFollowLineTag> DashLines;
    Lookup<CreatureAbsorbTag> Absorbs;
    Lookup<CreatureForceTargetTag> ForceTargets;
    Lookup<DisableMoveTag> MoveLocks;
    Lookup<EnterDieTag> Deaths;
    Lookup<MonsterMove> MonsterMoves;
    BufferLookup<XChild> Children;
    Lookup<EffectProperties> Effects;
    BufferLookup<CreatureDrawLineData> DrawLines;
    BufferLookup<UIUpdateBuffer> UIEvents;
    Lookup<GlobalData> Clock;
    Lookup<GlobalMonsterPauseData> MonsterPause;

    SkillActionLookups() = default;
    explicit SkillActionLookups(platform::ecs::World& w)
        : LocalPlayers(w), DataProcesses(w), DashStarts(w), DashLines(w), Absorbs(w), ForceTargets(w),
          MoveLocks(w), Deaths(w), MonsterMoves(w), Children(w), Effects(w), DrawLines(w), UIEvents(w), Clock(w),
          MonsterPause(w) {}
};

}  // namespace battle
