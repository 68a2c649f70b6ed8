/*
 * Turns one hit into a damage number by passing a running value through a fixed chain of stages.
 * The calculation type gives the starting value, then come the bullet buffs, the attacker's
 * hit-point share, buffs tied to the target, the slowness of the target, the attacker's speed, the
 * general damage factor, and last the target's hurt and reduction factors. Each stage takes the
 * result of the one before, so moving a stage changes what its log line reports. Nothing is
 * written to either creature: the lookups are only read, and the caller gets the value and the
 * crit flag back.
 */
#include "battle/rules/DamageHelper.h"

#include "app/Debug/Dbg.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

using app::BuffType;
using Entity = platform::ecs::Entity;

// The buff search is narrowed by the bullet row's Id and ClassId, so a buff can address one bullet
// or a class of them. A bullet id without a row leaves the damage as it came in, with no log line
// here.
float DamageHelper::CalcBulletDamageBuff(const CacheAspect& cache, float sourceDamage, EDamageFrom from,
                                         int32_t fromParam, Entity attacker, const RuleLookups& l) {
    if (from != EDamageFrom::Bullet) return sourceDamage;
    BulletConfig row;
    if (!cache.GetBulletConfig(fromParam, row)) return sourceDamage;
    const auto buff = BuffHelper::GetBuffFactorAndValue(attacker, BuffType::BulletDamage, row.Id, row.ClassId, 0,
                                                        false, l);
    const float v = BuffHelper::CalcFactor(sourceDamage, buff.Factor);
    // The flat part goes into the hit's damage factor when the bullet hits, not here.
    if (v <= 0)
        app::Dbg::LogError("[5] 伤害0, from CalcBulletDamageBuff, AddValue:{0}  AddFactor:{1}", buff.Value,
                           buff.Factor);
    return v;
}

// Both creatures need CreatureProperties; if either lacks them the hit is logged and worth 0, with
// bCanCrit left true. Most stages only log a value of 0 or below and carry on, so the caller can
// receive such a value.
float DamageHelper::CalcDamage(int32_t level, EDamageFrom from, int32_t fromParam, Entity hitEntity,
                               Entity attacker, app::EDamageCalc calcType, const GlobalAspect&, float damageFactor,
                               float sourceAtk, const CacheAspect& cache, const RuleLookups& l, bool& bCanCrit) {
    bCanCrit = true;
    const CreatureProperties* hit = l.Creatures.TryGet(hitEntity);
    if (!hit) {
        app::Dbg::LogError("calc damage error, hitEntity is null");
        return 0;
    }
    const CreatureProperties* atk = l.Creatures.TryGet(attacker);
    if (!atk) {
        app::Dbg::LogError("calc damage error, attacker is null");
        return 0;
    }

    const float base = damageFactor * sourceAtk;
    if (base <= 0)
        app::Dbg::LogError("[#] 伤害0, from Start sourceAtk:{0} damageFac:{1} from:{2} fromParam:{3}", sourceAtk,
                           damageFactor, from, fromParam);

    float v = base;
    switch (calcType) {
        case app::EDamageCalc::RoleDamage:
            v = base - hit->Props.Def;
            if (v <= 0) {
                app::Dbg::LogError("[3] 伤害0, from RoleDamage, damage:{0}  def:{1}", v, hit->Props.Def);
                v = 1;
            }
            break;
        case app::EDamageCalc::RoleDamageLevel: {
            const int32_t lv = level < 2 ? 1 : level;
            // Levels up to 10 add nothing; from 11 on the base is multiplied by level / 10 before
            // defence comes off. With base 100 and defence 30, level 10 gives 70 and level 25
            // gives 250 - 30 = 220.
            v = lv >= 11 ? static_cast<float>(lv) / 10.0f * base : base;
            v = v - hit->Props.Def;
            if (v <= 0) {
                app::Dbg::LogError("[4] 伤害0, from RoleDamageLevel, damage:{0}  def:{1}", v, hit->Props.Def);
                v = 1;
            }
            break;
        }
        case app::EDamageCalc::EnemyMaxHp: {
            // Works from the target's maximum hit points, so neither sourceAtk nor defence enters
            // the value: 5000 hit points at factor 0.02 give 100 before the target's
            // PercentDamageFactor buffs.
            v = static_cast<float>(hit->MaxHp) * damageFactor;
            if (v <= 0) app::Dbg::LogError("[1] 伤害0, from EnemyMaxHp, maxHp:{0} fac:{1}", hit->MaxHp, damageFactor);
            const float p = BuffHelper::GetBuffAddFactor(hitEntity, BuffType::PercentDamageFactor, 0, 0, 0, false, l);
            v = BuffHelper::CalcFactor(v, p);
            if (v <= 0) {
                app::Dbg::LogError("[2] 伤害0, from PercentDamageFactor, addFactor:{0}", p);
                v = 1;
            }
            bCanCrit = false;
            break;
        }
        default:
            break;
    }
    // The cases above raise a result of 0 or below to 1, so this exit serves the default case,
    // where the plain base was not positive.
    if (v <= 0) return v;

    v = CalcBulletDamageBuff(cache, v, from, fromParam, attacker, l);

    // A creature with no hit points to speak of has no hit-point share.
    if (atk->MaxHp > 0 && atk->CurHp <= atk->MaxHp) {
        const float q = static_cast<float>(atk->CurHp) / static_cast<float>(atk->MaxHp);
        const float s = BuffHelper::GetBuffFactorByTempPercent(BuffType::DamageBySelfHp, q, attacker, l);
        v = BuffHelper::CalcFactor(v, s);
        if (v <= 0) app::Dbg::LogError("[6] 伤害0, from DamageBySelfHp, addFactor:{0}  curHpPercent:{1}", s, q);
    }

    {
        const float s = BuffHelper::GetDamageByEnemyBuffFactor(from, fromParam, attacker, hitEntity, cache, l);
        v = BuffHelper::CalcFactor(v, s);
        if (v <= 0) app::Dbg::LogError("[7] 伤害0, from GetDamageByEnemyBuffFactor, addFactor:{0}", s);
    }

    // Creatures without a base speed are left out. Only the factor half of the added speed counts,
    // and only when it is negative, meaning the target is slowed; the flat half is dropped.
    if (const CreatureMove* move = l.Moves.TryGet(hitEntity); move && move->MoveSpeedSource > 0) {
        float m = 0, unused = 0;
        CreatureHelper::GetMoveSpeedAdd(hitEntity, l, m, unused);
        if (m < 0) {
            const float s = BuffHelper::GetBuffFactorByTempPercent(BuffType::DamageByEnemyMoveSpeed, m, attacker, l);
            v = BuffHelper::CalcFactor(v, s);
            if (v <= 0)
                app::Dbg::LogError(
                    "[8] 伤害0, from GetDamageByEnemyBuffFactor, hitCreatureExtraMoveSpeed:{0} factorEnemyMoveSpeed:{1}",
                    m, s);
        }
    }

    {
        // A servant is judged by its summoner's speed, while the buffs that reward that speed are
        // still looked up on the servant itself.
        const bool servant = atk->Type == app::ECreatureType::Servant;
        const Entity mover = servant ? atk->SummonParent : attacker;
        if (const CreatureMove* move = l.Moves.TryGet(mover); move && move->MoveSpeedSource > 0) {
            float m = 0, unused = 0;
            CreatureHelper::GetMoveSpeedAdd(mover, l, m, unused);
            if (m > 0) {
                const float s =
                    BuffHelper::GetBuffFactorByTempPercent(BuffType::DamageBySelfMoveSpeed, m, attacker, l);
                v = BuffHelper::CalcFactor(v, s);
                if (v <= 0) {
                    if (servant)
                        app::Dbg::LogError(
                            "[9] 伤害0, from DamageBySelfMoveSpeed, attackerExtraMoveSpeed:{0} factorSelfMoveSpeed:{1}",
                            m, s);
                    else
                        app::Dbg::LogError(
                            "[10] 伤害0, from DamageBySelfMoveSpeed, attackerExtraMoveSpeed:{0} factorSelfMoveSpeed:{1}",
                            m, s);
                }
            }
        }
    }

    {
        // The Damage buffs are filtered by this rank of the target: 1 for Elite, 2 for Boss, 0 for
        // the rest.
        const int32_t k = hit->Type == app::ECreatureType::Elite ? 1 : hit->Type == app::ECreatureType::Boss ? 2 : 0;
        // The property and the buffs share one factor here.
        const float f =
            atk->Props.DamageFactor + BuffHelper::GetBuffAddFactor(attacker, BuffType::Damage, k, 0, 0, false, l);
        v = BuffHelper::CalcFactor(v, f);
        if (v <= 0)
            app::Dbg::LogError("[11] 伤害0, from Damage Buff, attackerDamageFactor:{0} source:{1}", f,
                               atk->Props.DamageFactor);
    }
    if (v <= 0) return v;

    const float h = BuffHelper::GetBuffAddFactor(hitEntity, BuffType::HurtFactor, 0, 0, 0, false, l);
    float w = BuffHelper::CalcFactor(v, h);
    if (w <= 0) app::Dbg::LogError("[12] 伤害0, from HurtFactor, addFactor:{0} source:{1}", h, atk->Props.DamageFactor);

    const float r =
        hit->Props.ReduceFactor + BuffHelper::GetBuffAddFactor(hitEntity, BuffType::ReduceDamage, 0, 0, 0, false, l);
    // Full reduction still lets exactly 1 through. Below that the share is taken off, so 200 at
    // 0.3 leaves 140, and a negative sum raises the damage: 200 at -0.5 becomes 300.
    if (r >= 1) return 1.0f;
    w = w * (1 - r);
    if (w <= 0)
        app::Dbg::LogError("[13] 伤害0, from ReduceDamage, reduceFactor:{0} source:{1}", r, hit->Props.ReduceFactor);
    return w;
}

// SelfAndTeam compares teams only, so it includes the attacker. EnemyAndTeam ignores teams and
// leaves out just the attacker. Rules not named here fall to the default, which accepts other
// teams only.
bool DamageHelper::CheckHitRule(app::EHitRule rule, Entity attacker, ETeamId attackerTeamId, Entity hit,
                                ETeamId hitTeamId) {
    switch (rule) {
        case app::EHitRule::SelfAndTeam: return attackerTeamId == hitTeamId;
        case app::EHitRule::EnemyAndTeam: return hit != attacker;
        case app::EHitRule::All: return true;
        default: return attackerTeamId != hitTeamId;
    }
}

}  // namespace battle
