// Removes finished bullets on their third late phase: the frame's bullet systems and the next
// two frames' trigger and action steps still see them. Runs while paused, so a pause never keeps
// a finished bullet alive.
#pragma once

#include "battle/Bullet/BulletDestroyTag.h"
#include "platform/ecs/System.h"

namespace battle {

class BulletDestroySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<BulletDestroyTag> Finished_;
};

}  // namespace battle
