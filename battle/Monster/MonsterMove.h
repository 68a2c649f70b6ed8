// A monster's move mode, its parameters and its run state.
#pragma once

#include <cstdint>

#include "app/Game/EMonsterMoveMode.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct MonsterMove {
    app::EMonsterMoveMode Mode{};
    // The meaning depends on Mode: Param1 is the speed in Direct but the slot radius in Follow.
    float Param1 = 0;
    float Param2 = 0;
    float Param3 = 0;
    float Param4 = 0;
    float Param5 = 0;
    float Param6 = 0;
    bool Init = false;
    bool IsMoving = false;
    float Timer = 0;
    // Path length of the current sweep in PatrolLR, number of finished crossings in MoveLR.
    float DistCounter = 0;
    platform::ecs::Entity CurrentTarget;
    platform::ecs::Entity PrevTarget;
    platform::engine::float3 Dir;
    platform::engine::float3 TargetPos;
    float AroundAngle = 0;
    float FormationMinDist = 0;
    platform::engine::float3 BornPos;
    platform::engine::float3 CenterPos;
    bool ToCenter = false;
    bool MoveLeft = false;

    // Hands out both entity fields by reference, so the visitor can replace them.
    template <class F>
    void VisitEntities(F&& f) {
        f(CurrentTarget);
        f(PrevTarget);
    }
};

}  // namespace battle
