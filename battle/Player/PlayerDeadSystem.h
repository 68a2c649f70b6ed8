// Turns a kill request on the hero into a dead hero: the scripts' death event, the death sound and
// effect where he fell, his view hidden, the OnDead trigger to his skills and, when the mission
// revives by itself, a revive request 3 s later. A request that finds him dead already is spent
// without effect: left standing it would kill him again the moment he is revived. Nothing while
// paused. One parallel job; requests go out in query order.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class PlayerDeadSystem : public platform::ecs::SystemBase {
public:
    // Seconds from death to the automatic revive.
    static constexpr float AutoReviveDelay = 3;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<EnterDieTag, const PlayerProperties, const platform::ecs::EntityTransform,
                               const CreatureProperties>
        Dying_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<LocalPlayerTag> Local_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::BufferLookup<UIUpdateBuffer> Events_;
    RuleLookups Rules_;
};

}  // namespace battle
