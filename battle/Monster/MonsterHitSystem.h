// Starts a monster's hit reaction when the hit intake flags a landed hit: the white flash, the
// view's flash, the boss bar's share of hit points, and shake and squash from "HitEffect" row 1.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/MonsterTarget.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class MonsterHitSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<EnterHitTag, MonsterProperties, const MonsterTarget, const CreatureProperties,
                               MaterialBlendOpacity, MaterialBlendColor, const platform::ecs::EntityTransform>
        Hit_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InBornTag> Born_;
    platform::ecs::ComponentLookup<InFreezeTag> Freeze_;
    platform::ecs::ComponentLookup<HitEffectConfig> HitConfig_;
    platform::ecs::BufferLookup<HybridActionBuffer> Actions_;
};

}  // namespace battle
