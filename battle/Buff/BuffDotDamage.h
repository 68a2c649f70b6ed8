// The damage-over-time part of a buff.
#pragma once

#include "app/Game/BuffType.h"
#include "app/Game/EDamageCalc.h"
#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"

namespace battle {

// Mostly a snapshot taken on Add. An accepted Overlap replaces Attacker, AtkValue and DamageCalc,
// adds to DamageFactor, and leaves Interval, BuffType and Timer alone, so stacking never shifts
// the ticks.
struct BuffDotDamage {
    static constexpr bool Enableable = true;
    float Interval = 0;
    battle::AtkValue AtkValue;
    platform::ecs::Entity Attacker;
    app::EDamageCalc DamageCalc = app::EDamageCalc::RoleDamage;
    float DamageFactor = 0;
    app::BuffType BuffType = app::BuffType::None;
    float Timer = 0;

    template <class F>
    void VisitEntities(F&& f) { f(Attacker); }
};

}  // namespace battle
