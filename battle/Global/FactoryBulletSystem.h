// Builds every queued bullet, newest first, in the frame after it was asked for. Bullets are
// built while the battle is paused too; a bullet id without a row is the constructor's to log.
// Main thread.
#pragma once

#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class FactoryBulletSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    RuleLookups Rules_;
};

}  // namespace battle
