// Animates the shake and the squash of a hit reaction into the monster's post-transform matrix.
// A monster that never reacted keeps its template's matrix untouched.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class MonsterHitUpdateSystem : public platform::ecs::SystemBase {
public:
    // One frame of the reaction; false when the matrix is left alone.
    static bool Animate(MonsterProperties& monster, const HitEffectConfig& config, float deltaTime, float now,
                        platform::engine::float4x4& matrix);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::PostMatrix, const CreatureProperties, MonsterProperties> Monsters_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<HitEffectConfig> HitConfig_;
};

}  // namespace battle
