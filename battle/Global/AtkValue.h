// The attacker's values at the moment of a cast or shot. Skill, bullet, dash and damage-over-time
// records carry it unchanged, so a hit deals damage with what the attacker had when it fired.
#pragma once

#include "battle/Creature/ETeamId.h"

namespace battle {

struct AtkValue {
    float Atk = 0;
    float Crit = 0;        // chance of a critical hit
    float CritDamage = 0;  // damage factor of a critical hit
    ETeamId Team{};  // 0 until set: no side yet

    constexpr AtkValue() = default;
    constexpr AtkValue(float atk, float crit, float critDamage, ETeamId team)
        : Atk(atk), Crit(crit), CritDamage(critDamage), Team(team) {}

    friend constexpr bool operator==(const AtkValue&, const AtkValue&) = default;
};

}  // namespace battle
