// Completes every monster in the frame the constructor made it: its drops, its bar, shadow and
// skill requests, and either its birth or its contact damage. Main thread; runs while paused.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

struct CreatureForward;
struct HybridActionBuffer;
struct MaterialOffset;
struct MaterialTiling;
struct MonsterDisableShadow;

class MonsterInitialSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<MonsterProperties, const CreatureProperties, const platform::ecs::EntityTransform>
        Monsters_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<platform::ecs::PostMatrix> PostMatrices_;
    platform::ecs::ComponentLookup<MonsterDisableShadow> ShadowBans_;
    platform::ecs::ComponentLookup<MaterialTiling> Tilings_;
    platform::ecs::ComponentLookup<MaterialOffset> Offsets_;
    platform::ecs::BufferLookup<HybridActionBuffer> Actions_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::ComponentLookup<platform::physics::BodyVelocity> Velocities_;
};

}  // namespace battle
