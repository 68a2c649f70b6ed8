// Applies the drop items the hero collected last frame: every entry removes the hero's map items of
// its id and tells his skills; then its action heals, pays, opens a box, grants a magnet or a
// skill, or reports an item. Heal, gold and experience are summed over the frame and sent once,
// gold before experience, each scaled once by the hero's buffs. A dead hero keeps his entries.
// Stands still while the battle is paused.
#pragma once

#include <cstdint>

#include "battle/Creature/InDeadTag.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PickupBuffer.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class PlayerPickupSystem : public platform::ecs::SystemBase {
public:
    // total + amount held to the int32 range.
    static int32_t AddSaturated(int32_t total, int32_t amount);
    // amount x max(0, 1 + addFactor), truncated toward zero and held to the int32 range.
    static int32_t Scaled(int32_t amount, float addFactor);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const LocalPlayerTag, platform::ecs::Buffer<PickupBuffer>,
                               platform::ecs::Buffer<PlayerMapItemInfo>, const platform::ecs::EntityTransform>
        Heroes_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    RuleLookups Rules_;
};

}  // namespace battle
