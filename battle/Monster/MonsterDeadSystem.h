// Turns a death request into a dead monster: drops on the ring around it, the dynamic drop events,
// the death event for the kill bookkeeping, the removal timer, buffs, effects and summons ended,
// the OnDead trigger, the bar removed, the monster hidden, the death effect and sound, and word to
// its master. One parallel job; requests go out in query order.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Common/XChild.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Global/KillCountSave.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/ProgressBarComponent.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class MonsterDeadSystem : public platform::ecs::SystemBase {
public:
    // Whether the kill with this count of earlier kills of the id drops: every needKill-th kill
    // (needKill below 2: every kill; no count yet: none).
    static bool DropGateOpen(int32_t needKill, const KillCountSave* earlier);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<EnterDieTag, const MonsterProperties, platform::ecs::Buffer<MonsterDropInfo>,
                               const platform::ecs::EntityTransform, MaterialBlendOpacity, MaterialFpsFactor>
        Dying_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<EnterDieTag> DieRequests_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::ComponentLookup<MonsterMove> Moves_;
    platform::ecs::ComponentLookup<ProgressBarComponent> Bars_;
    platform::ecs::BufferLookup<SummonEntities> Summons_;
    platform::ecs::BufferLookup<CreatureDataProcess> DataRequests_;
    platform::ecs::BufferLookup<XChild> Children_;
    platform::ecs::ComponentLookup<EffectProperties> Effects_;
    platform::ecs::BufferLookup<KillCountSave> Kills_;
};

}  // namespace battle
