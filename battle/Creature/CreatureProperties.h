// The main record of every creature: its class, element, fight properties, attack snapshot, hit
// points, summon link, scale, collision class, mass and tint.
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
    app::ECreatureType Type{};
    app::EElement BelongElementId{};
    app::FightProps Props;
    battle::AtkValue AtkValue;
    int32_t OriginMaxHp = 0;
    int32_t CurHp = 0;
    int32_t MaxHp = 0;
    int32_t ExtraHp = 0;
    int32_t SummonMonsterId = 0;
    platform::ecs::Entity SummonParent;
    float OriginScale = 0;
    app::ECollisionType CollisionType{};
    int32_t Mass = 0;
    platform::engine::float4 Color;
    bool InMoveCopy = false;
    float MoveSpeedCopy = 0;

    template <class F>
    void VisitEntities(F&& f) { f(SummonParent); }
};

}  // namespace battle
