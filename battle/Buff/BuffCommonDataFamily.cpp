/*
 * Maps the numbered parameters of a buff row onto the shared modifier fields, according to the
 * buff's type. Has tells whether a type uses this payload at all, and From builds the payload. The
 * two are separate switches that do not consult each other, so a new type may need a change in
 * both. The conversion helpers decide whether a parameter keeps its fraction, becomes an integer
 * or acts as a flag.
 */
#include "battle/Buff/BuffCommonDataFamily.h"

#include "app/Utility/MathHelper.h"

namespace battle {

using app::BuffType;

namespace {

int32_t I(double p) { return app::MathHelper::ToInt(p); }
float F(double p) { return app::MathHelper::ToFloat(p); }
// An integer parameter kept in a float field keeps its truncation.
float IF(double p) { return static_cast<float>(I(p)); }
// Only a converted value of exactly 1 counts as set; 2 or -1 reads as false.
bool On(double p) { return I(p) == 1; }

}  // namespace

// Works by exclusion: the listed types answer false, and other ids answer true if they lie in the
// accepted range.
bool BuffCommonDataFamily::Has(BuffType type) {
    switch (type) {
        case BuffType::Fire:
        case BuffType::Lighting:
        case BuffType::SuperFire:
        case BuffType::Freeze:
        case BuffType::Bleed:
        case BuffType::Transfusion:
        case BuffType::Poison:
        case BuffType::Curse:
        case BuffType::Paralysis:
        case BuffType::Stunt:
        case BuffType::AttachElement:
        case BuffType::GenerateCollisionDamage:
        case BuffType::AppendBuffToBullet:
        case BuffType::AppendElementToBullet:
        case BuffType::AppendBuffToCollision:
            return false;
        default:
            // Ids 0 and 93 are refused. A type numbered above 92 stays outside the family until
            // this bound is raised, even if From has a case for it.
            return static_cast<int32_t>(type) >= 1 && static_cast<int32_t>(type) <= 92;
    }
}

// Starts from a default payload, so a field its case does not set stays 0 or false, which the
// filters treat as "no condition". Types that Has refuses reach the default case and yield an
// empty payload rather than an error. The random seed is drawn from for MissionBuff_Wind alone, so
// building other types does not disturb its sequence.
BuffCommonData BuffCommonDataFamily::From(BuffType type, const BuffConfig& r, app::RandomSeed& random) {
    BuffCommonData n;
    switch (type) {
        case BuffType::AddExpFactor:
        case BuffType::AddGold:
        case BuffType::Lucky:
        case BuffType::PickupRange:
        case BuffType::CureHpFactor:
        case BuffType::CreatureScale:
        case BuffType::Dodge:
        case BuffType::HurtFactor:
        case BuffType::ReduceDamage:
        case BuffType::DmgInterval:
        case BuffType::FlySpeed:
        case BuffType::ContTime:
        case BuffType::AtkRange:
        case BuffType::PercentDamageFactor:
        case BuffType::AbsorbTimeFactor:
            n.AddFactor = F(r.Param1);
            break;
        // As the group above, plus a filter: with Param2 at 0 the modifier applies whatever value
        // the caller brings.
        case BuffType::Damage:
        case BuffType::DebuffTime:
        case BuffType::DebuffDamage:
        case BuffType::AttackerBuffTime:
        case BuffType::MissionBuff_MonsterCount:
            n.AddFactor = F(r.Param1);
            n.CheckInt1 = I(r.Param2);
            break;
        // The filter comes first here and the percentage second, the reverse of the group above,
        // so the two cannot be merged.
        case BuffType::AddElementBuffDuration:
            n.CheckInt1 = I(r.Param1);
            n.AddFactor = F(r.Param2);
            break;
        case BuffType::SkillTriggerProb:
        case BuffType::SkillTriggerInterval:
        case BuffType::SkillTriggerIntervalSub:
        case BuffType::SkillTargetDist:
        case BuffType::SkillActionContTime:
        case BuffType::SkillDelayTime:
        case BuffType::SkillChangeTarget2NearEnemy:
        case BuffType::SkillChangeTarget2MaxHpEnemy:
        case BuffType::BulletScale:
        case BuffType::BulletSpeed:
        case BuffType::BulletExplosionRange:
        case BuffType::BulletContTime:
        case BuffType::BulletDamageInterval:
            n.AddFactor = F(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.CheckInt2 = I(r.Param3);
            break;
        // Whole-number counts: parameters 2, 7, 0, 0.5 give AddValue 2, a first filter of 7, no
        // second filter and an AddFactor of 0.5.
        case BuffType::SkillCastCount:
        case BuffType::SkillIntervalDualCastCount:
        case BuffType::SkillTargetCount:
        case BuffType::SkillShootBulletCount:
        case BuffType::SkillRecursionCount:
            n.AddValue = IF(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.CheckInt2 = I(r.Param3);
            n.AddFactor = F(r.Param4);
            break;
        case BuffType::Crit:
        case BuffType::CritDamage:
            n.AddFactor = F(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.CheckInt2 = I(r.Param3);
            // Each bound is used only when above 0, so a row with 0 in both leaves the window
            // open.
            n.CheckFloatMin = F(r.Param4);
            n.CheckFloatMax = F(r.Param5);
            break;
        // The flat part keeps its fraction here, unlike the count types above. Param3 must convert
        // to 1 for the modifier to depend on the caller's flag.
        case BuffType::Ice:
        case BuffType::MoveSpeed:
            n.AddFactor = F(r.Param1);
            n.AddValue = F(r.Param2);
            n.CheckBool1 = On(r.Param3);
            break;
        case BuffType::CritByMoveSpeed:
        case BuffType::DamageBySelfHp:
        case BuffType::DamageByEnemyMoveSpeed:
        case BuffType::DamageBySelfMoveSpeed:
            n.TempData = F(r.Param1);
            n.AddFactor = F(r.Param2);
            // A MaxLimit of 0 means no cap, not a cap at zero.
            n.MaxLimit = F(r.Param3);
            break;
        case BuffType::SuperCrit:
            n.TempData = F(r.Param1);
            n.AddFactor = F(r.Param2);
            break;
        case BuffType::FatalHit:
            n.TempData = F(r.Param1);
            n.AddFactor = F(r.Param2);
            n.CheckFloatMin = F(r.Param3);
            n.CheckFloatMax = F(r.Param4);
            break;
        // The carried id leads and the two filters follow; the behaviour types below put their
        // filters first.
        case BuffType::BindSkill:
        case BuffType::ReplaceSkill:
        case BuffType::ReplaceBullet:
        case BuffType::BulletChangeCollisionType:
        case BuffType::BulletChangeBanHit:
            n.AttachInt = I(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.CheckInt2 = I(r.Param3);
            break;
        case BuffType::AddBulletBehaviour:
            n.CheckInt1 = I(r.Param1);
            n.CheckInt2 = I(r.Param2);
            n.AttachInt = I(r.Param3);
            break;
        // The extra filter moves the carried id from Param3 to Param4 compared with
        // AddBulletBehaviour.
        case BuffType::ChangeBulletBehaviour:
            n.CheckInt1 = I(r.Param1);
            n.CheckInt2 = I(r.Param2);
            n.CheckInt3 = I(r.Param3);
            n.AttachInt = I(r.Param4);
            break;
        case BuffType::AttackerAttachBuff:
            n.CheckInt1 = I(r.Param1);
            n.AttachInt = I(r.Param2);
            break;
        case BuffType::AttackerBuffDamage:
            n.AddFactor = F(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.AddValue = F(r.Param3);
            break;
        // AddValue is truncated here, while AttackerBuffDamage just above keeps the fraction of
        // its flat part.
        case BuffType::ShieldContTime:
            n.AddFactor = F(r.Param1);
            n.AddValue = IF(r.Param2);
            n.CheckInt1 = I(r.Param3);
            break;
        case BuffType::BulletDamage:  // the second parameter is not this type's
            n.AddFactor = F(r.Param1);
            n.CheckInt1 = I(r.Param3);
            n.AddValue = IF(r.Param4);
            n.CheckInt2 = I(r.Param5);
            break;
        // The filters sit in Param3 and Param4, whereas BulletDamage has its flat value in Param4
        // and its second filter in Param5.
        case BuffType::BulletHitForce:
            n.AddFactor = F(r.Param1);
            n.AddValue = F(r.Param2);
            n.CheckInt1 = I(r.Param3);
            n.CheckInt2 = I(r.Param4);
            break;
        case BuffType::BulletDamageCount:
        case BuffType::BulletBounce:
            n.AddValue = IF(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.CheckInt2 = I(r.Param3);
            break;
        case BuffType::BulletSplit:
        case BuffType::BulletSplitHoriz:
            n.AddValue = IF(r.Param1);
            n.TempData = F(r.Param2);
            // Here the percentage comes from the third parameter, because TempData takes the
            // second; the filters move to the last two.
            n.AddFactor = F(r.Param3);
            n.CheckInt1 = I(r.Param4);
            n.CheckInt2 = I(r.Param5);
            break;
        case BuffType::DamageByEnemyBuff:  // the third parameter is not this type's
            n.AddFactor = F(r.Param1);
            n.CheckInt1 = I(r.Param2);
            n.CheckInt2 = I(r.Param4);
            n.CheckInt3 = I(r.Param5);
            break;
        case BuffType::ReturnDamage:
            n.TempData = F(r.Param1);
            n.AttachInt = I(r.Param2);
            n.CheckBool1 = On(r.Param3);
            break;
        case BuffType::ExecutionEnemy:
            // Only the upper bound is filled. CheckFloatMin stays 0, so the window has no lower
            // limit.
            n.CheckFloatMax = F(r.Param1);
            n.TempData = F(r.Param2);
            n.CheckInt1 = I(r.Param3);
            n.CheckInt2 = I(r.Param4);
            n.AttachInt = I(r.Param5);
            break;
        case BuffType::ReflectBullet:
            n.TempData = F(r.Param1);
            n.AttachInt = I(r.Param2);
            break;
        case BuffType::EmissionCount:
            n.AddValue = IF(r.Param1);
            break;
        case BuffType::MissionBuff_Wind: {
            // The angle is drawn before the strength, and both are drawn whatever the row holds.
            // Swapping the draws would give a different wind for the same seed.
            const float angle = random.NextFloat();
            const float strength = random.NextFloat();
            n.TempData = angle * 360.0f;
            const float lo = F(r.Param1);
            // Interpolates from Param1 to Param2: with 2 and 6 a strength draw of 0.5 gives 4, and
            // an angle draw of 0.25 gives 90 degrees. Equal parameters fix the strength while the
            // angle still varies.
            n.AddFactor = lo + (F(r.Param2) - lo) * strength;
            break;
        }
        default:  // presence-only types: every field stays 0
            break;
    }
    return n;
}

}  // namespace battle
