#include "battle/rules/CreatureHelper.h"

#include "battle/rules/BuffHelper.h"

namespace battle {

void CreatureHelper::GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue) {
    addFactor = 0;
    addValue = 0;
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    if (!props) return;
    const bool shield = CheckHasShield(creature, l);
    const auto move = BuffHelper::GetBuffFactorAndValue(creature, app::BuffType::MoveSpeed, 0, 0, 0, shield, l);
    const auto ice = BuffHelper::GetBuffFactorAndValue(creature, app::BuffType::Ice, 0, 0, 0, shield, l);
    addFactor = props->Props.SpeedFac + move.Factor + ice.Factor;
    addValue = move.Value + ice.Value;
}

bool CreatureHelper::CheckHasShield(Entity creature, const RuleLookups& l) {
    const auto shields = l.Shields.TryGet(creature);
    if (!shields.IsCreated()) return false;
    for (const ShieldBuffer& s : shields)
        if (s.Value > 0) return true;
    return false;
}

}  // namespace battle
