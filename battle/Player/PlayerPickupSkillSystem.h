// Takes a skill picked up for a while away again once its time is up (frame time, strictly more
// than the duration). Stands still while the battle is paused.
#pragma once

#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PickupSkillTag.h"
#include "platform/ecs/System.h"

namespace battle {

class PlayerPickupSkillSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const LocalPlayerTag, PickupSkillTag> Holders_;
};

}  // namespace battle
