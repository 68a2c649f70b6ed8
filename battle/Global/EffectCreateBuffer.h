// A request for one visual effect; the effect factory may hold it while its delay runs.
#pragma once

#include <cstdint>

#include "battle/Animation/AnimationRequests.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct EffectCreateBuffer {
    static constexpr int InlineCapacity = 8;

    uint32_t Uid = 0;         // 0: an anonymous effect that cannot be destroyed by id
    float Delay = 0;          // seconds on the battle clock after CreateTime; 0 or less: none
    float CreateTime = 0;     // GlobalData.Time when asked
    int32_t ResourceId = 0;   // 0 or less: the request is dropped
    platform::ecs::Entity Caster;
    platform::engine::float3 Pos;
    platform::engine::quaternion Rotation{0, 0, 0, 0};
    float DelayDestroy = 0;   // lifetime in seconds
    float Scale = 0;          // factor on the resource's scale; 0 or less: the resource's alone
    bool FlipToLeft = false;
    bool RotateToLeft = false;
    platform::ecs::Entity Parent;
    float ParentLocalZ = 0;
    bool UnderCreature = false;
    platform::ecs::Entity DestroyWithEntity;
    AnimationFollowData FollowData;
    AnimationStretchData StretchData;
    AnimationScaleData ScaleAni;
    AnimationMoveData MoveData;
    AnimationRotateData RotateData;

    template <class F>
    void VisitEntities(F&& f) {
        f(Caster);
        f(Parent);
        f(DestroyWithEntity);
        FollowData.VisitEntities(f);
        StretchData.VisitEntities(f);
        RotateData.VisitEntities(f);
    }
};

}  // namespace battle
