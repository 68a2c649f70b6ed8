// The main record of every creature: class, element, fight properties, attack snapshot, hit points
// and the summon link that the buff walk climbs.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionType.h"
#include "app/Game/ECreatureType.h"
#include "app/Game/EElement.h"
#include "app/Game/FightProps.h"
#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreatureProperties {
    app::ECreatureType Type = app::ECreatureType::None;
    app::EElement BelongElementId = app::EElement::None;
    app::FightProps Props;
    battle::AtkValue AtkValue;
    int32_t OriginMaxHp = 0;
    int32_t CurHp = 0;
    int32_t MaxHp = 0;
    int32_t ExtraHp = 0;
    int32_t SummonMonsterId = 0;       // the monster id of a summon; 0 for the hero
    platform::ecs::Entity SummonParent;  // who summoned it; null for the hero and spawned monsters
    float OriginScale = 0;
    app::ECollisionType CollisionType{};
    int32_t Mass = 0;
    platform::engine::float4 Color;
    bool InMoveCopy = false;  // CreatureMove.InMove as of this frame
    float MoveSpeedCopy = 0;

    template <class F>
    void VisitEntities(F&& f) { f(SummonParent); }
};

}  // namespace battle
