// The hit flash of monsters: row 1 of "HitEffect", kept on the cache entity.
#pragma once

namespace battle {

struct HitEffectConfig {
    float Param1 = 0;
    float Param2 = 0;
    float Param3 = 0;
    float Param4 = 0;
    float Param5 = 0;
    float Param6 = 0;
    float Param7 = 0;
};

}  // namespace battle
