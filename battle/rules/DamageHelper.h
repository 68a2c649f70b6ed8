// The damage formula: what one queued hit deals before crit, dodge, shields and elements, and who
// may touch whom.
#pragma once

#include <cstdint>

#include "app/Game/EDamageCalc.h"
#include "app/Game/EHitRule.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Creature/EDamageFrom.h"
#include "battle/Creature/ETeamId.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Entity.h"

namespace battle {

class DamageHelper {
public:
    using Entity = platform::ecs::Entity;

    // `level` is the local hero's. bCanCrit comes back false for hits that never crit. A step that
    // leaves the value at 0 or below logs which step it was.
    static float CalcDamage(int32_t level, EDamageFrom from, int32_t fromParam, Entity hitEntity, Entity attacker,
                            app::EDamageCalc calcType, const GlobalAspect& global, float damageFactor,
                            float sourceAtk, const CacheAspect& cache, const RuleLookups& l, bool& bCanCrit);
    // The factor part of the attacker's BulletDamage buffs for a bullet hit; other hits unchanged.
    static float CalcBulletDamageBuff(const CacheAspect& cache, float sourceDamage, EDamageFrom from,
                                      int32_t fromParam, Entity attacker, const RuleLookups& l);
    static bool CheckHitRule(app::EHitRule rule, Entity attacker, ETeamId attackerTeamId, Entity hit,
                             ETeamId hitTeamId);
};

}  // namespace battle
