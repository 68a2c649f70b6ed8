// A request to give a creature a buff; at most one per receiving creature is applied a frame.
#pragma once

#include <cstdint>

#include "battle/Buff/EBuffFrom.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct CreateBuffData {
    static constexpr int InlineCapacity = 16;

    platform::ecs::Entity Master;  // receives the buff
    int32_t BuffId = 0;
    platform::ecs::Entity Attacker;
    float ContTime = 0;  // seconds; 0: the buff row's duration
    EBuffFrom From = EBuffFrom::None;
    int32_t FromId = 0;  // skill, buff, bullet or element id

    CreateBuffData() = default;
    CreateBuffData(platform::ecs::Entity master, int32_t buffId, platform::ecs::Entity attacker, float contTime,
                   EBuffFrom from, int32_t fromId)
        : Master(master), BuffId(buffId), Attacker(attacker), ContTime(contTime), From(from), FromId(fromId) {}

    template <class F>
    void VisitEntities(F&& f) {
        f(Master);
        f(Attacker);
    }
};

}  // namespace battle
