// Fades a following servant as it comes close to its master, so that it does not hide him.
// Servants in any other mode keep the alpha they were made with.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/ServantAlpha.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class ServantAlphaSystem : public platform::ecs::SystemBase {
public:
    // 1 from keepDist on; nearer, alphaPerValue less for every alphaPerDist, never below 0.2.
    // Not a number when the step has no value (both step parameters 0).
    static float CalcServantAlpha(float keepDist, platform::engine::float3 curPos, platform::engine::float3 parentPos,
                                  float alphaPerDist, float alphaPerValue);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<ServantAlpha, const MonsterProperties, const CreatureProperties,
                               const platform::ecs::EntityTransform>
        Servants_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices_;
};

}  // namespace battle
