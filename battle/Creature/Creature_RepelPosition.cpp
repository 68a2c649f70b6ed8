/*
 * Moves sliding creatures by writing their transforms directly, in one parallel job. The slide's
 * Timer selects the phase: at zero the end point is worked out, below ContTime the creature moves,
 * and at ContTime the slide ends. Tag changes go through the command buffer, while position, timer
 * and extra scale change in place.
 */
#include "battle/Creature/Creature_RepelPosition.h"

#include "battle/Creature/InRepelTag.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

void Creature_RepelPosition::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Slides_ = w.Query<CreatureRepelPosition, EntityTransform>();
    Dead_ = w.Lookup<InDeadTag>();
    Dashing_ = w.Lookup<InDashingTag>();
}

void Creature_RepelPosition::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    const platform::physics::PhysicsWorld* physics = GetWorld().GetResource<platform::physics::PhysicsWorld>();
    auto writer = Commands().AsParallelWriter();
    Slides_.ParallelForEach([&](Entity e, int32_t key, CreatureRepelPosition& slide, EntityTransform& transform) {
        // ExtraScale keeps its last value here; the scale sync adds it only while the slide
        // component is enabled.
        const auto stop = [&] {
            writer.SetComponentEnabled<InRepelTag>(key, e, false);
            writer.SetComponentEnabled<CreatureRepelPosition>(key, e, false);
        };
        if (Dead_.IsEnabled(e) || Dashing_.IsEnabled(e)) return stop();

        if (slide.Timer <= 0) {
            writer.SetComponentEnabled<InRepelTag>(key, e, true);
            platform::physics::CastHit hit;
            if (physics && PhysicsHelper::RayCast(*physics, PhysicsLayers::DontMove, transform.Position, slide.Forward,
                                                  slide.Distance, hit))
                slide.TargetPos = hit.Position - slide.Forward * ObstacleGap;
            else
                slide.TargetPos = transform.Position + slide.Forward * slide.Distance;
        } else if (slide.Timer >= slide.ContTime) {
            return stop();
        }

        // ContTime must be above zero; Creature_RepelStart ensures that with its default. MaxScale
        // 1.5 over 0.2 seconds gives a rate of 5: up 0.5 in the first 0.1 seconds, then down
        // again.
        const float rate = (slide.MaxScale - 1) / (slide.ContTime * 0.5f);
        slide.ExtraScale += slide.Timer < slide.ContTime * 0.5f ? rate * dt : -rate * dt;
        // With Distance 2, ContTime 0.2 and dt 0.02 the share is 0.2, so about a tenth of the gap
        // is still left after ten frames.
        const float share = slide.Distance / slide.ContTime * dt;
        transform.Position += (slide.TargetPos - transform.Position) * share;
        slide.Timer += dt;
    });
}

}  // namespace battle
