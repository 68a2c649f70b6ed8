/*
 * Converts each DashStartTag into an InDashingTag, which Creature_DashUpdate then advances frame
 * by frame. Run settles length and direction first, since the effect, the facing and the dash all
 * depend on them, and queues its changes on the command buffer. The static helpers hold the effect
 * and timing arithmetic, and Creature_DashFollowLine uses them for its segments as well.
 */
#include "battle/Creature/Creature_DashStart.h"

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

using app::MathHelper;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;

void Creature_DashStart::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Requests_ = w.Query<const DashStartTag, const EntityTransform, const CreatureProperties>();
    Dead_ = w.Lookup<InDeadTag>();
    Dashing_ = w.Lookup<InDashingTag>();
    Forwards_ = w.Lookup<CreatureForward>();
    Collision_.Colliders = w.Lookup<platform::physics::BodyCollider>();
    Collision_.Velocities = w.Lookup<platform::physics::BodyVelocity>();
}

// Caster and Parent are both the dasher, and Pos keeps its default; only the rotation is worked
// out from position and direction.
EffectCreateBuffer Creature_DashStart::DashEffect(Entity creature, int32_t resourceId, uint32_t uid, float3 position,
                                                  float3 forward) {
    EffectCreateBuffer fx{};
    fx.Uid = uid;
    fx.ResourceId = resourceId;
    fx.Caster = creature;
    fx.Parent = creature;
    fx.Rotation = MathHelper::getQuaternionByForward(position, forward);
    return fx;
}

// A length of 6 at speed 12 takes 0.5. Dividing by a zero speed gives infinity or NaN, and both
// become 0, a time that the end test in Creature_DashUpdate meets on its first check.
float Creature_DashStart::LegTime(float dist, float speed) {
    const float t = dist / speed;
    return std::isfinite(t) && t > 0 ? t : 0.0f;
}

// A dash of 0.6 with 3 pieces spaces them 0.2 apart; the count test also keeps the division away
// from zero.
float Creature_DashStart::TailInterval(float totalTime, int32_t count) {
    return count > 0 ? totalTime / static_cast<float>(count) : 0.0f;
}

void Creature_DashStart::Run(GlobalAspect& global) {
    platform::ecs::CommandBuffer& cmd = Commands();
    auto& w = GetWorld();
    const Entity cacheEntity = w.GetSingletonEntity<CacheProperties>();
    const CacheProperties* cache = cacheEntity.IsNull() ? nullptr : &w.GetComponent<CacheProperties>(cacheEntity);

    Requests_.ForEach([&](Entity e, const DashStartTag& request, const EntityTransform& transform,
                          const CreatureProperties& props) {
        // Queued ahead of the early returns, so a rejected request is not tried again on later
        // updates.
        cmd.SetComponentEnabled<DashStartTag>(e, false);
        if (Dead_.IsEnabled(e)) return;
        if (!(request.Speed > 0) || !std::isfinite(request.Speed)) return;

        const float3 position = transform.Position;
        // A forced distance replaces only the length; the direction still comes from Pos. From the
        // origin towards (2, 0, 0) with ForceDist 6, the dash runs along x for 6 and goes past the
        // target.
        const float dist = request.ForceDist > 0 ? request.ForceDist : MathHelper::Distance(position, request.Pos);
        float3 forward = NormalizeOrZero(request.Pos - position);
        if (forward == float3{} && request.ForceDist > 0)
            if (const CreatureForward* facing = Forwards_.TryGet(e)) forward = NormalizeOrZero(facing->FaceForward);

        // The dash carries the same flag, so that its end can make the matching call with true.
        if (request.DisableCollision) Collision_.Switch(false, e, cache, props.CollisionType, cmd);

        // Stays 0 without an effect, which the end of the dash reads as nothing to destroy.
        uint32_t uid = 0;
        if (request.EffectId > 0) {
            uid = global.GetUid();
            cmd.AppendToBuffer(global.Entity, DashEffect(e, request.EffectId, uid, position, forward));
        }
        // No direction, no turn: a zero facing would leave the sprite without one.
        if (forward != float3{}) CreatureHelper::UpdateFaceForward(e, forward, Forwards_, Dashing_, cmd);

        InDashingTag dash;
        dash.TotalTime = LegTime(dist, request.Speed);
        dash.Speed = request.Speed;
        dash.Forward = forward;
        dash.StartPos = position;
        dash.TailResourceId = request.ShadowResourceId;
        dash.TailTotalCount = request.ShadowCount;
        dash.TailInterval = TailInterval(dash.TotalTime, request.ShadowCount);
        dash.DisableCollision = request.DisableCollision;
        dash.MaxBounceCount = request.BounceCount;
        // This and the skill and target fields below are only carried along: Creature_DashUpdate
        // hands them to the skill it queues at the end, if AfterSkillId is at least 1.
        dash.AfterSkillId = request.AfterSkillId;
        dash.RootSkillId = request.RootSkillId;
        dash.SkillRecursionCount = request.SkillRecursionCount;
        dash.SkillMaxRecursion = request.SkillMaxRecursion;
        dash.SkillAtkValue = request.SkillAtkValue;
        dash.PrevTarget = request.PrevTarget;
        dash.PrevTargetPos = request.PrevTargetPos;
        dash.EffectUid = uid;
        cmd.SetComponent(e, dash);
        cmd.SetComponentEnabled<InDashingTag>(e, true);
    });
}

}  // namespace battle
