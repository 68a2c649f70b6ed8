// The optional animations an effect request may carry; a record whose Enable is false adds nothing
// to the effect it builds.
#pragma once

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// Plain records that let an effect request describe its animations side by side, each behind its
// own Enable flag. Records that hold an entity hand the field itself to the VisitEntities
// callback, so a visitor taking a reference can replace it. AnimationTailSystem fills the follow
// record by position, which ties that code to the field order here.
struct AnimationFollowData {
    bool Enable = false;
    platform::ecs::Entity FollowEntity;
    float FollowSpeed = 0;

    template <class F>
    void VisitEntities(F&& f) { f(FollowEntity); }
};

struct AnimationStretchData {
    bool Enable = false;
    platform::ecs::Entity TargetEntity;
    platform::engine::float3 TargetPos;
    platform::engine::float3 StartPos;
    float AniTime = 0;
    float ContTime = 0;
    float Width = 0;

    template <class F>
    void VisitEntities(F&& f) { f(TargetEntity); }
};

struct AnimationScaleData {
    bool Enable = false;
    float ScaleMultiple = 0;
    float UseTime = 0;
};

struct AnimationMoveData {
    bool Enable = false;
    float Speed = 0;
    platform::engine::float3 Forward;
    float TotalTime = 0;
};

struct AnimationRotateData {
    bool Enable = false;
    float Speed = 0;
    platform::engine::float3 CenterPos;
    float Radius = 0;
    bool UseAtkRange = false;
    float SourceScale = 0;
    platform::ecs::Entity MasterCreature;

    // MasterCreature is visited whatever Enable and UseAtkRange say, so the callback can receive a
    // default Entity.
    template <class F>
    void VisitEntities(F&& f) { f(MasterCreature); }
};

}  // namespace battle
