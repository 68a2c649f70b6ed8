// Builds every queued bullet, newest first, in the frame after it was asked for. Bullets are
// built while the battle is paused too; a bullet id without a row is the constructor's to log.
// A battle keeps at most MaxLiveBullets bullets: requests beyond are dropped, said at most once a
// second of battle time. Main thread.
#pragma once

#include "battle/Bullet/BulletProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class FactoryBulletSystem : public platform::ecs::SystemBase {
public:
    static constexpr int32_t MaxLiveBullets = 20000;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    RuleLookups Rules_;
    platform::ecs::EntityQuery<const BulletProperties> Bullets_;
    float NextDropLog_ = 0;  // battle time before which a drop goes unsaid
    bool DropSaid_ = false;
};

}  // namespace battle
