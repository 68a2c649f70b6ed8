// An effect stretched from a start towards a target (a beam) over AniTime, lasting ContTime.
#pragma once

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct AnimationStretchComponent {
    platform::ecs::Entity TargetEntity;
    platform::engine::float3 TargetPos;
    platform::engine::float3 StartPos;
    float AniTime = 0;
    float ContTime = 0;
    float Width = 0;
    float CurTime = 0;
    float AddedDist = 0;

    template <class F>
    void VisitEntities(F&& f) { f(TargetEntity); }
};

}  // namespace battle
