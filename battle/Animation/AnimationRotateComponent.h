// An effect that circles a centre (or its master) at a radius.
#pragma once

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct AnimationRotateComponent {
    float Speed = 0;
    platform::engine::float3 CenterPos;
    float Radius = 0;
    bool UseAtkRange = false;
    float SourceScale = 0;
    platform::ecs::Entity MasterCreature;
    float LocalZ = 0;

    template <class F>
    void VisitEntities(F&& f) { f(MasterCreature); }
};

}  // namespace battle
