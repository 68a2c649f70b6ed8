// Keeps every monster's hit-point bar above it and filled from its hit points. A monster whose bar
// was destroyed under it dies without drops.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Monster/ProgressBarComponent.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class MonsterHudSyncSystem : public platform::ecs::SystemBase {
public:
    // The bar's fill: the hit-point share minus 0.5; a creature without maximum hit points shows
    // an empty bar.
    static float FillRate(int32_t curHp, int32_t maxHp);
    // Where the bar sits for a monster at `position` of uniform scale `scale`.
    static platform::ecs::EntityTransform BarTransform(platform::engine::float3 position, float scale);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const ProgressBarComponent, const CreatureProperties,
                               const platform::ecs::EntityTransform>
        Owners_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::ComponentLookup<EnterDieTag> Dying_;
};

}  // namespace battle
