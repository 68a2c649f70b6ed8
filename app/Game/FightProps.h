// A creature's fight properties: the fight input's hero and monster blocks, carried whole by
// monster and formation requests and kept in every creature. Percentage modifiers are fractions
// added to 1 (0.1 is +10 %).
#pragma once

namespace app {

struct FightProps {
    float Atk = 0;
    float Def = 0;
    float Hp = 0;
    float Crit = 0;
    float CritDamage = 0;
    float DamageFactor = 0;
    float ReduceFactor = 0;
    float Dodge = 0;
    float SpeedFac = 0;
    float CureFactor = 0;
    float DmgIntervalFactor = 0;
    float FlySpeedFactor = 0;
    float ContTimeFactor = 0;
    float AtkRangeFactor = 0;
    float CdFactor = 0;
    float RepelCd = 0;

    friend bool operator==(const FightProps&, const FightProps&) = default;
};

}  // namespace app
