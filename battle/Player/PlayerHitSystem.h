// The hero's answer to a landed hit: his hit sound and effect, and a heavy-impact shake. Nothing
// while paused, so a hit taken just before a pause is answered after it. One parallel job;
// requests go out in query order.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Player/PlayerProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class PlayerHitSystem : public platform::ecs::SystemBase {
public:
    // The controller and phone pattern of a hit: heavy impact.
    static constexpr int32_t HitShakeType = 6;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<EnterHitTag, const PlayerProperties, const platform::ecs::EntityTransform> Hit_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
};

}  // namespace battle
