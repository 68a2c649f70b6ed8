/*
 * Turns enter and remove requests into changes of body mass, velocity and animation speed. Mass,
 * velocity and animation are written at once, whereas the tags go through the command buffer.
 * InFreezeTag links the two passes: it carries the inverse mass saved on entry back to the
 * restore.
 */
#include "battle/Creature/Creature_Freeze.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

void Creature_Freeze::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Enter_ = w.Query<const EnterFreezeTag, const CreatureProperties, CreatureFps>();
    Remove_ = w.Query<const InFreezeTag, const CreatureProperties, CreatureFps>();
    Remove_.WithAll<RemoveFreezeTag>();
    Dead_ = w.Lookup<InDeadTag>();
    Born_ = w.Lookup<InBornTag>();
    Fps_ = w.Lookup<MaterialFpsFactor>();
    Masses_ = w.Lookup<platform::physics::BodyMass>();
    Velocities_ = w.Lookup<platform::physics::BodyVelocity>();
}

void Creature_Freeze::StopBody(Entity e) const {
    if (auto* v = Velocities_.TryGet(e)) *v = platform::physics::BodyVelocity{};
}

void Creature_Freeze::Run(GlobalAspect&) {
    platform::ecs::CommandBuffer& cmd = Commands();

    Enter_.ForEach([&](Entity e, const EnterFreezeTag& request, const CreatureProperties&, CreatureFps& fps) {
        // The request is used up even on a dead creature, so it cannot take effect after a revive.
        cmd.SetComponentEnabled<EnterFreezeTag>(e, false);
        if (Dead_.IsEnabled(e)) return;
        float keep = 0;
        if (auto* mass = Masses_.TryGet(e)) {
            keep = mass->InverseMass;
            // A body of infinite mass (a kinematic one) stays so: a finite mass would make it
            // movable by every push while frozen.
            if (request.Type == EFreezeType::Freeze && keep != 0) mass->InverseMass = FrozenInverseMass;
        }
        StopBody(e);
        // Saves the value from before the change: a body of inverse mass 0.5 drops to 0.01 in a
        // freeze and gets 0.5 back on removal.
        cmd.SetComponent(e, InFreezeTag{keep, request.Type});
        cmd.SetComponentEnabled<InFreezeTag>(e, true);
        if (Born_.IsEnabled(e)) return;
        if (auto* material = Fps_.TryGet(e)) material->Value = 0;
        fps.FpsFactorZero = true;
    });

    Remove_.ForEach([&](Entity e, const InFreezeTag& frozen, const CreatureProperties&, CreatureFps& fps) {
        cmd.SetComponentEnabled<RemoveFreezeTag>(e, false);
        cmd.SetComponentEnabled<InFreezeTag>(e, false);
        // Restored on the dead as well: the freeze's mass and stopped animation would otherwise
        // outlive a revive.
        if (auto* mass = Masses_.TryGet(e)) mass->InverseMass = frozen.Mass;
        StopBody(e);
        if (Born_.IsEnabled(e)) return;
        // Entry leaves FpsFactor alone and only raises the zero flag, so the speed restored is
        // whatever the factor holds now.
        if (auto* material = Fps_.TryGet(e)) material->Value = fps.FpsFactor;
        fps.FpsFactorZero = false;
    });
}

}  // namespace battle
