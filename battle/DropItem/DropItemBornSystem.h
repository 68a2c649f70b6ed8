// The birth hop of a new drop item: two half-circle hops to one side, the second half as wide as
// the first, after which the item turns idle. Each item draws its width and side from its own
// generator; one parallel job over the hopping items. Stands still while the battle is paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/DropItem/DropItemBornTag.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class DropItemBornSystem : public platform::ecs::SystemBase {
public:
    static constexpr float AngleSpeed = 1145.9156f;  // degrees per second: 20 radians
    static constexpr int32_t HopCount = 2;

    // One update of one item; true when it is to turn idle now.
    static bool Step(DropItemBornTag& born, platform::engine::float3& position, app::RandomSeed& random, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<DropItemBornTag, platform::ecs::EntityTransform, app::RandomSeed> Items_;
};

}  // namespace battle
