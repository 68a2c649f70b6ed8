// A request for a creature summoned by another.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// When Enable is set the summon is a servant whose source attack is Atk plus half its master's.
struct SummonServantInfo {
    bool Enable = false;
    float Atk = 0;
};

struct SummonMonsterCreateBuffer {
    static constexpr int InlineCapacity = 8;

    int32_t MonsterId = 0;
    platform::ecs::Entity Parent;  // the summoner, its master
    platform::engine::float3 BornPos;
    float BornAngle = 0;           // degrees around the master; 0 or less resets its summons' angles
    bool ShareHp = false;
    SummonServantInfo ServantInfo;

    template <class F>
    void VisitEntities(F&& f) { f(Parent); }
};

}  // namespace battle
