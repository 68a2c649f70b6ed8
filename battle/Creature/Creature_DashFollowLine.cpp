/*
 * Feeds a creature's drawn segments one by one into the dash that Creature_DashUpdate moves. Each
 * pass takes the first segment off the buffer and fills an InDashingTag with the timing helpers of
 * Creature_DashStart. The segment's removal and the new position take effect at once, while tags,
 * facing and effects go through the command buffer. The walk's own tag stays enabled between
 * segments, which is what brings the creature back here.
 */
#include "battle/Creature/Creature_DashFollowLine.h"

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Creature/Creature_DashStart.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

void Creature_DashFollowLine::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Walks_ = w.Query<const DashFollowLineTag, EntityTransform, const CreatureProperties>();
    Dead_ = w.Lookup<InDeadTag>();
    Dashing_ = w.Lookup<InDashingTag>();
    Forwards_ = w.Lookup<CreatureForward>();
    Lines_ = w.LookupBuffer<CreatureDrawLineData>();
}

void Creature_DashFollowLine::Run(GlobalAspect& global) {
    platform::ecs::CommandBuffer& cmd = Commands();
    Walks_.ForEach([&](Entity e, const DashFollowLineTag& walk, EntityTransform& transform,
                       const CreatureProperties&) {
        if (Dead_.IsEnabled(e)) {
            cmd.SetComponentEnabled<DashFollowLineTag>(e, false);
            return;
        }
        auto lines = Lines_.TryGet(e);
        // Tested before the running dash, so the walk's tag goes off while the dash of its last
        // segment may still be under way.
        if (!lines.IsCreated() || lines.Length() == 0) {
            cmd.SetComponentEnabled<DashFollowLineTag>(e, false);
            return;
        }
        if (Dashing_.IsEnabled(e)) return;
        // Written as a negation so that a NaN speed is dropped too.
        if (!(walk.Speed > 0) || !std::isfinite(walk.Speed)) {
            cmd.SetComponentEnabled<DashFollowLineTag>(e, false);
            return;
        }

        const CreatureDrawLineData segment = lines[0];
        lines.RemoveAt(0);
        if (segment.EffectUid != 0) cmd.AppendToBuffer(global.Entity, EffectDestroyBuffer{segment.EffectUid});

        const float dist = app::MathHelper::Distance(segment.Start, segment.End);
        // A segment without length has no direction: it ends at its first update, where it began.
        const float3 forward = NormalizeOrZero(segment.End - segment.Start);
        // Kept from before the jump to the segment's start; the effect's rotation and the dash's
        // StartPos are taken from it.
        const float3 before = transform.Position;
        uint32_t uid = 0;
        if (walk.EffectId > 0) {
            uid = global.GetUid();
            cmd.AppendToBuffer(global.Entity, Creature_DashStart::DashEffect(e, walk.EffectId, uid, before, forward));
        }
        if (forward != float3{}) CreatureHelper::UpdateFaceForward(e, forward, Forwards_, Dashing_, cmd);
        transform.Position = segment.Start;

        // Built anew, so no timer, bounce or follow-up skill of the previous dash carries over.
        InDashingTag dash;
        dash.TotalTime = Creature_DashStart::LegTime(dist, walk.Speed);
        dash.Speed = walk.Speed;
        dash.Forward = forward;
        dash.StartPos = before;
        dash.TailResourceId = walk.ShadowResourceId;
        dash.TailTotalCount = walk.ShadowCount;
        dash.TailInterval = Creature_DashStart::TailInterval(dash.TotalTime, walk.ShadowCount);
        // With no bounces to make either, Creature_DashUpdate then casts no obstacle ray for this
        // dash.
        dash.DontCheckFence = true;
        dash.EffectUid = uid;
        cmd.SetComponent(e, dash);
        cmd.SetComponentEnabled<InDashingTag>(e, true);
    });
}

}  // namespace battle
