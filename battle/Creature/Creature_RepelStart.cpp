/*
 * Turns knock-back requests into motion in one parallel job. A physics push changes the velocity
 * in place, while a slide and the cooldown are recorded as component values plus enable flags. The
 * guard tests that same cooldown flag, so Creature_RepelCd decides when a later request can act
 * again.
 */
#include "battle/Creature/Creature_RepelStart.h"

#include "app/Utility/MathHelper.h"
#include "battle/Creature/CreatureRepelPosition.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::physics::BodyMass;
using platform::physics::BodyVelocity;

void Creature_RepelStart::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Requests_ = w.Query<const CreatureRepelStart, const EntityTransform, const CreatureProperties, BodyVelocity,
                        const BodyMass>();
    Dead_ = w.Lookup<InDeadTag>();
    Dashing_ = w.Lookup<InDashingTag>();
    Cooling_ = w.Lookup<CreatureRepelCd>();
}

void Creature_RepelStart::Run(GlobalAspect&) {
    auto writer = Commands().AsParallelWriter();
    Requests_.ParallelForEach([&](Entity e, int32_t key, const CreatureRepelStart& request, const EntityTransform&,
                                  const CreatureProperties& props, BodyVelocity& velocity, const BodyMass& mass) {
        // Switched off ahead of the guards, so a rejected request cannot linger and fire once the
        // dash or the cooldown ends.
        writer.SetComponentEnabled<CreatureRepelStart>(key, e, false);
        if (Dead_.IsEnabled(e) || Dashing_.IsEnabled(e) || !app::MathHelper::IsValid(request.Forward) ||
            !(request.Force > 0) || Cooling_.IsEnabled(e))
            return;

        if (request.IsPhysics) {
            // Applied at the body's own position, its centre of mass: no lever arm, no spin.
            platform::physics::ApplyImpulse(velocity, mass, request.Forward * request.Force);
        } else {
            // A fresh record replaces the whole component, so no Timer or ExtraScale carries over
            // from an earlier slide. Force is read as a distance here, not as an impulse.
            CreatureRepelPosition slide{};
            slide.Forward = request.Forward;
            slide.Distance = request.Force;
            slide.MaxScale = request.RepelMaxScale;
            slide.ContTime = request.RepelTime > 0 ? request.RepelTime : DefaultSlideTime;
            writer.SetComponent(key, e, slide);
            writer.SetComponentEnabled<CreatureRepelPosition>(key, e, true);
        }

        // The request's own cooldown wins: 0.5 against a creature's 2 gives 0.5, while 0 gives 2.
        // If neither is positive, no protection starts.
        const float cd = request.RepelCd > 0 ? request.RepelCd : props.Props.RepelCd;
        if (cd > 0) {
            writer.SetComponent(key, e, CreatureRepelCd{cd});
            writer.SetComponentEnabled<CreatureRepelCd>(key, e, true);
        }
    });
}

}  // namespace battle
