// The end actions of a skill.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

// Numbers follow the list order, so ShootBullet is 3 and would become 4 if a name were put before
// it. Add new actions at the end. Some names also occur in other enums with other numbers:
// CastSkill is 16 here but 7 in EDropItemAction, and 7 here is SummonDoodadRandom, so never carry
// a number across.
REFLECT_ENUM(ESkillAction, None, BindBullet, UnbindBullet, ShootBullet, ShootBulletCircle, ShootBulletLR,
    ShootLaser, SummonDoodadRandom, Explosion, AddBuff, AddRandomBuff, AddBuffRange, RemoveBuff, RemoveAllBuff,
    AddElement, AddElementRange, CastSkill, CastSkillRandom, CastSkillCount, CastBulletBehaviour, CircleBullet,
    Cure, PlayEffect, PlayEffectMaster, PlayAttackEffect, RemoveEffect, Dash, DashBounce, DashFollowLine,
    SummonMonster, SummonMonsterRandom, CreateMonster, DirectDamage, DamageAoe, StopMove, ResumeMove, DrawLine,
    WarningLine, WarningLineHorizSplit, WarningLineSectorSplit, WarningCircle, AbsorbEnemy, Taunt, Hatch,
    AddMaxHp, AddExtraHp, AddShield, DropItem, DropExp, PlaySound, PlayAnimation, PlayAnimationIdle,
    ImmediatelyDie, AddSkill, AddSkillToSummon, AddSkillToMaster, UnbindSkill, PlayEffectPrefabSlot,
    ShootBulletPrefabSlot, ChangeScale, SpawnFormation, TheWorld, SetMasterActive, SetWeaponActive, Teleport,
    SetBuffEnable, ChangeSummonMoveType, SkillMove, SmallMonsterToElite, TS_MaxSkillTypeCount, TS_MissionTimeRate,
    TS_UpgradeReselect, TS_TotalReselect, TS_UpgradeLearnSkillCount)

}  // namespace app
