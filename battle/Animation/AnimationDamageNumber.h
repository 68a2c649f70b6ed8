// Animates the roots of damage numbers: a swell to ToScale, a shrink back to the rest scale, a rise
// for MaxMoveTime seconds, then the root and its glyphs (the entity world's own children of the
// root) are queued on EntityDestroyBuffer and the root's children list is dropped. Each phase
// change takes a frame of its own. The glyphs follow the root's scale through the hierarchy. Steps
// by the entity world's frame step; numbers freeze while the battle is paused.
#pragma once

#include "battle/Animation/DamageNumberProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationDamageNumber : public platform::ecs::SystemBase {
public:
    enum class StepResult { Animating, Finished };
    // One frame of one root's motion; Finished when the root is to be destroyed with its glyphs.
    static StepResult Step(DamageNumberProperties& number, platform::ecs::EntityTransform& transform, float dt);

    static constexpr float SwellRate = 25;   // per second, in units of the swell's span
    static constexpr float ShrinkRate = 7;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<DamageNumberProperties, platform::ecs::EntityTransform> Roots_;
    platform::ecs::BufferLookup<platform::ecs::Child> Glyphs_;
};

}  // namespace battle
