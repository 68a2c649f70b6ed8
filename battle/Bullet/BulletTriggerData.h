// The attack a bullet's behaviour rules scale from.
#pragma once

namespace battle {

struct BulletTriggerData {
    float SourceAtk = 0;
    float AtkFactor = 0;
    float ScaleFactor = 0;
};

}  // namespace battle
