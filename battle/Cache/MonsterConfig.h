// A "Monster" row as the battle reads it: a fixed-layout copy without text or lists.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionType.h"
#include "app/Game/EDamageCalc.h"
#include "app/Game/EElement.h"
#include "app/Game/EMonsterMoveMode.h"

namespace battle {

// The move mode and its six parameters travel as one member of MonsterConfig, so code that needs
// only movement can copy this part without the rest of the row.
struct MonsterMoveConfig {
    app::EMonsterMoveMode MoveMode{};
    float MoveParam1 = 0;
    float MoveParam2 = 0;
    float MoveParam3 = 0;
    float MoveParam4 = 0;
    float MoveParam5 = 0;
    float MoveParam6 = 0;
};

// Holds plain values only, so a copy made by ScanConfigRows stands on its own, while a pointer
// from FindConfigRow lasts only as long as the row array is neither freed nor reallocated.
struct MonsterConfig {
    int32_t Id = 0;
    float Scale = 0;
    bool IsServant = false;
    int32_t EliteId = 0;
    float Mass = 0;
    float CollisionDamageInterval = 0;
    int32_t CollisionHitSound = 0;
    bool DisableSpawnSpeed = false;
    // Needs no braces: its own member initialisers zero it, so MonsterConfig{} is zero throughout.
    MonsterMoveConfig Move;
    app::ECollisionType CollisionType{};
    bool BanTurn = false;
    bool BanBuff = false;
    bool BanAutoTarget = false;
    bool BanBulletHit = false;
    bool BanHurt = false;
    bool BanShadow = false;
    bool ShowHp = false;
    float ShadowXOffset = 0;
    float ShadowYOffset = 0;
    float HpFactor = 0;
    float AtkFactor = 0;
    float DelayDestroySec = 0;
    app::EElement BelongElementId{};
    app::EDamageCalc DamageCalc{};
    float DamageFactor = 0;
    float BornTime = 0;
    int32_t BornResId = 0;
    int32_t UpgradeEffectId = 0;
    int32_t ResId = 0;
    int32_t DieResId = 0;
    int32_t DieSound = 0;
    int32_t Skill1 = 0;
    int32_t Skill2 = 0;
    int32_t Skill3 = 0;
    int32_t Skill4 = 0;
    int32_t Skill5 = 0;
    float HitCd = 0;
    int32_t AttachBuffId = 0;
    int32_t DropNeedKill = 0;
    float BossBornOffsetY = 0;
};

}  // namespace battle
