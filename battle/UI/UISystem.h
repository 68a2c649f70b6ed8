// The bridge to the scripts, once per frame in the late phase, paused or not: delivers the hero's
// queued battle events last-queued first (a listener's commands run in the same update), executes
// the scripts' command queue, refreshes the polled state and sends the mission time and the boss
// status. Main thread, because it calls into the scripts.
#pragma once

#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterDelayDestroy.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/UI/UIEventData_ToCSharp.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

struct GlobalAspect;
class CacheAspect;

class UISystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Hero {
        platform::ecs::Entity Entity;
        platform::ecs::EntityTransform Transform;  // as it stood before any command ran
    };

    void HandleEvent(const UIUpdateBuffer& event, GlobalAspect& global, const CacheAspect* cache);
    void SmallMonsterToElite(GlobalAspect& global, const CacheAspect& cache);
    void Execute(const UIEventData_ToCSharp& command, const Hero& hero, GlobalAspect& global,
                 const CacheAspect* cache);
    void AddSkill(const UIEventData_ToCSharp& command, const Hero& hero, GlobalAspect& global,
                  const CacheAspect* cache);
    void UpgradeLevel(const UIEventData_ToCSharp& command, const Hero& hero, GlobalAspect& global,
                      const CacheAspect* cache);
    void CollectionSaveData(const GlobalAspect& global);
    void RequestSkillList(platform::ecs::Entity hero);
    void RefreshPolledState(const Hero& hero, const GlobalAspect& global);

    platform::ecs::EntityQuery<const CreatureProperties, const MonsterProperties, const platform::ecs::EntityTransform>
        Monsters_;
    platform::ecs::EntityQuery<const MonsterProperties, const CreatureProperties> Living_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    RuleLookups Rules_;
};

}  // namespace battle
