// The kind of a buff, which decides what its parameters mean.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

// Numbers the buff kinds from 0 to 92 without gaps, and BuffDeploy keeps one of them beside the
// Params it explains. Since each value is written out, a kind can be moved or inserted in the list
// without shifting the others, but changing a number changes the meaning of any data that stores
// it. A new kind takes the next free number, 93. The numbers do not match other enums with the
// same names: Lighting is 2 and Ice 3 here, while EElement lists Ice before Lighting, so convert
// between the two by name and not by a cast. A zeroed BuffType is None.
REFLECT_ENUM_VALUES(BuffType, (None, 0), (Fire, 1), (Lighting, 2), (Ice, 3), (SuperFire, 4), (Freeze, 5),
    (PreBleed, 6), (Bleed, 7), (Transfusion, 8), (Poison, 9), (Curse, 10), (Paralysis, 11), (Stunt, 12),
    (Damage, 13), (Invincible, 14), (AddExpFactor, 15), (AddGold, 16), (Lucky, 17), (ImmuneDie, 18),
    (PickupRange, 19), (CureHpFactor, 20), (DisableCure, 21), (CreatureScale, 22), (SkillCastCount, 23),
    (SkillTriggerProb, 24), (SkillTriggerInterval, 25), (SkillTriggerIntervalSub, 26),
    (SkillIntervalDualCastCount, 27), (SkillTargetCount, 28), (SkillTargetDist, 29), (SkillShootBulletCount, 30),
    (SkillActionContTime, 31), (SkillDelayTime, 32), (SkillRecursionCount, 33), (SkillChangeTarget2NearEnemy, 34),
    (SkillChangeTarget2MaxHpEnemy, 35), (Crit, 36), (CritDamage, 37), (CritByMoveSpeed, 38), (SuperCrit, 39),
    (FatalHit, 40), (Dodge, 41), (HurtFactor, 42), (ReduceDamage, 43), (AttachElement, 44),
    (AddElementBuffDuration, 45), (DmgInterval, 46), (FlySpeed, 47), (ContTime, 48), (AtkRange, 49),
    (EmissionCount, 50), (BindSkill, 51), (ReplaceSkill, 52), (MoveSpeed, 53), (DebuffTime, 54),
    (DebuffDamage, 55), (PercentDamageFactor, 56), (AbsorbTimeFactor, 57), (GenerateCollisionDamage, 58),
    (DisableCollisionDamage, 59), (ReplaceBullet, 60), (BulletChangeCollisionType, 61), (BulletDamage, 62),
    (BulletHitForce, 63), (BulletScale, 64), (BulletDamageCount, 65), (BulletBounce, 66), (BulletSplit, 67),
    (BulletSplitHoriz, 68), (BulletSpeed, 69), (BulletExplosionRange, 70), (BulletContTime, 71),
    (BulletDamageInterval, 72), (BulletChangeBanHit, 73), (AddBulletBehaviour, 74), (ChangeBulletBehaviour, 75),
    (DamageByEnemyBuff, 76), (DamageBySelfHp, 77), (DamageByEnemyMoveSpeed, 78), (DamageBySelfMoveSpeed, 79),
    (AttackerAttachBuff, 80), (AttackerBuffDamage, 81), (AttackerBuffTime, 82), (AppendBuffToBullet, 83),
    (AppendElementToBullet, 84), (AppendBuffToCollision, 85), (ReturnDamage, 86), (ExecutionEnemy, 87),
    (ReflectBullet, 88), (ShieldContTime, 89), (MissionBuff_MonsterCount, 90), (MissionBuff_EliteToBoss, 91),
    (MissionBuff_Wind, 92))

}  // namespace app
