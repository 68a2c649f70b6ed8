/*
 * Advances each running dash by one step per update and decides whether it goes on, bounces or
 * ends. The state lives in the InDashingTag that Creature_DashStart or Creature_DashFollowLine
 * filled in, and its timers and counters are changed in place. The order within a pass matters:
 * afterimage, step, obstacle ray from the new position, bounce, then the end test. Ending queues
 * the follow-up skill, the effect's removal, the collision switch and the obstacle trigger on the
 * command buffer.
 */
#include "battle/Creature/Creature_DashUpdate.h"

#include "app/Game/ECreatureType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "battle/rules/SkillHelper.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

void Creature_DashUpdate::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Dashes_ = w.Query<InDashingTag, CreatureProperties, EntityTransform, CreatureMove>();
    Dead_ = w.Lookup<InDeadTag>();
    Frozen_ = w.Lookup<InFreezeTag>();
    EffectChildren_ = w.LookupBuffer<DestroyEffectChild>();
    Collision_.Colliders = w.Lookup<platform::physics::BodyCollider>();
    Collision_.Velocities = w.Lookup<platform::physics::BodyVelocity>();
    Rules_ = RuleLookups(w);
}

void Creature_DashUpdate::Run(GlobalAspect& global) {
    platform::ecs::CommandBuffer& cmd = Commands();
    auto& w = GetWorld();
    const float dt = DeltaTime();
    const auto* physics = w.GetResource<platform::physics::PhysicsWorld>();
    const Entity cacheEntity = w.GetSingletonEntity<CacheProperties>();
    const CacheProperties* cache = cacheEntity.IsNull() ? nullptr : &w.GetComponent<CacheProperties>(cacheEntity);

    Dashes_.ForEach([&](Entity e, InDashingTag& dash, CreatureProperties& props, EntityTransform& transform,
                        CreatureMove& move) {
        // Only the tag goes off here; the end steps at the bottom serve a dasher whose hit points
        // have run out but which is not tagged dead yet.
        if (Dead_.IsEnabled(e)) {
            cmd.SetComponentEnabled<InDashingTag>(e, false);
            return;
        }
        // Returns before any timer moves, so a thawed creature resumes its dash with the time it
        // had left.
        if (Frozen_.IsEnabled(e)) return;

        dash.TailCreateTimer += dt;
        // The count test stops a dash without pieces, whose interval is 0. The count is not reset
        // by a bounce, so TailTotalCount covers all legs together.
        if (dash.TailCreateTimer >= dash.TailInterval - TailLead && dash.TailCurrCount < dash.TailTotalCount) {
            ++dash.TailCurrCount;
            dash.TailCreateTimer = 0;
            EffectCreateBuffer piece{};
            piece.ResourceId = dash.TailResourceId;
            piece.Caster = e;
            piece.Pos = dash.StartPos;
            piece.Rotation = {0, 0, 0, 0};
            piece.DelayDestroy = dash.TotalTime;
            piece.Scale = transform.Scale;
            // Only a leftward direction flips the piece; a dash straight up or down has x = 0 and
            // does not.
            piece.FlipToLeft = dash.Forward.x < 0;
            piece.FollowData = {true, e, dash.Speed};
            cmd.AppendToBuffer(global.Entity, piece);
        }

        // Steps are whole: a leg of 5 at speed 10 with a dt of 0.2 has time 0.5, so it takes three
        // steps and covers 6.
        const float step = dt * dash.Speed;
        transform.Position = transform.Position + dash.Forward * step;
        CreatureHelper::CountMoveDist(e, move, step, Rules_, cmd);
        dash.CurTime += dt;

        // With MaxBounceCount 2 this holds at counts 0 and 1; at 2 the next obstacle can only end
        // the dash.
        const bool bounceLeft = dash.MaxBounceCount >= 1 && dash.CurBounceCount < dash.MaxBounceCount;
        // Servants and dashes that ignore fences still cast the ray while they have bounces left.
        const bool fenceCheck = !dash.DontCheckFence && props.Type != app::ECreatureType::Servant;
        bool hit = false;
        float3 normal;
        if ((bounceLeft || fenceCheck) && physics) {
            PhysicsHelper::RayCastAll(*physics, PhysicsLayers::DontMove, transform.Position, dash.Forward,
                                      ObstacleRayLength, Hits_);
            const auto self = platform::physics::BodyEntityOf(e);
            for (const auto& h : Hits_) {
                // The dasher's own body may be among the hits and must not count as an obstacle.
                if (h.Entity == self) continue;
                hit = true;
                normal = h.SurfaceNormal;
                break;
            }
        }
        // Starts a new leg from here with the full TotalTime, so a dash of 0.5 with 2 bounces can
        // run three legs of up to 0.5 each. Returning skips the end test, even if the time ran out
        // in this very step.
        if (hit && bounceLeft) {
            dash.Forward = app::MathHelper::ReflectSafe(dash.Forward, normal);
            dash.StartPos = transform.Position;
            dash.CurTime = 0;
            ++dash.CurBounceCount;
            return;
        }
        // Past this line the dash is over, for one of three reasons: its time is up, an obstacle
        // stopped it, or no hit points are left.
        if (!(dash.CurTime >= dash.TotalTime) && !hit && props.CurHp > 0) return;

        if (dash.AfterSkillId >= 1) {
            CreateSkillBuffer skill(e, dash.AfterSkillId, dash.SkillAtkValue, e, transform.Position,
                                    SkillPrevTarget{true, dash.PrevTarget, dash.PrevTargetPos}, dash.RootSkillId, 0,
                                    dash.SkillRecursionCount, dash.SkillMaxRecursion);
            cmd.AppendToBuffer(global.Entity, skill);
        }
        cmd.SetComponentEnabled<InDashingTag>(e, false);
        if (dash.EffectUid != 0 && EffectChildren_.HasBuffer(e)) {
            // Removal goes through the creature's own buffer, which has to be enabled along with
            // the append.
            cmd.AppendToBuffer(e, DestroyEffectChild{dash.EffectUid});
            cmd.SetBufferEnabled<DestroyEffectChild>(e, true);
        }
        if (dash.DisableCollision) Collision_.Switch(true, e, cache, props.CollisionType, cmd);
        // Hits that led to a bounce returned earlier, so this fires at most once per dash, for the
        // obstacle that ended it.
        if (hit) SkillHelper::DoSkillTrigger(e, SkillTriggerData(app::ESkillTrigger::OnDashHitObstacle), cmd, Rules_);
    });
}

}  // namespace battle
