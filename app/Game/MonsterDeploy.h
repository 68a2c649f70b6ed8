// A monster (also a servant's body).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/ECollisionType.h"
#include "app/Game/EDamageCalc.h"
#include "app/Game/EElement.h"
#include "app/Game/EMonsterMoveMode.h"

namespace app {

struct MonsterDeploy : DeployAccess<MonsterDeploy> {
    static constexpr std::string_view TableName = "Monster";

    int32_t id = 0;
    std::string name;
    float Scale = 0;
    bool IsServant = false;
    int32_t EliteId = 0;
    bool DisableSpawnSpeed = false;
    float CollisionDamageInterval = 0;
    int32_t CollisionHitSound = 0;
    EMonsterMoveMode MoveMode{};
    float MoveParam1 = 0;
    float MoveParam2 = 0;
    float MoveParam3 = 0;
    float MoveParam4 = 0;
    float MoveParam5 = 0;
    float MoveParam6 = 0;
    ECollisionType CollisionType{};
    bool BanTurn = false;
    bool BanBuff = false;
    bool BanAutoTarget = false;
    bool BanBulletHit = false;
    bool BanHurt = false;
    bool BanShadow = false;
    bool ShowHp = false;
    float ShadowXOffset = 0;
    float ShadowYOffset = 0;
    float Mass = 0;
    EElement BelongElementId{};
    EDamageCalc DamageCalc{};
    float DamageFactor = 0;
    float HpFactor = 0;
    float AtkFactor = 0;
    float BornTime = 0;
    int32_t BornResId = 0;
    int32_t UpgradeEffectId = 0;
    int32_t ResId = 0;
    int32_t DieResId = 0;
    int32_t DieSound = 0;
    float DelayDestroySec = 0;
    int32_t Skill1 = 0;
    int32_t Skill2 = 0;
    int32_t Skill3 = 0;
    int32_t Skill4 = 0;
    int32_t Skill5 = 0;
    std::vector<std::vector<int32_t>> Drop1;
    std::vector<std::vector<int32_t>> Drop2;
    std::vector<std::vector<int32_t>> Drop3;
    int32_t DropNeedKill = 0;
    float HitCd = 0;
    int32_t AttachBuffId = 0;
    float BossBornOffsetY = 0;
    int32_t BornChatId = 0;
    int32_t DeadChatId = 0;

    // The weighted pick of a drop cell (rows of [DropItem id, weight, count]), drawing from the
    // engine's process-wide random source, so a run reseeded alike picks alike. False when nothing
    // was picked; the outputs then hold the last row's item and count.
    static bool RandomDropItem(const std::vector<std::vector<int32_t>>& dropCell, float luck,
                               std::shared_ptr<const DropItemDeploy>& item, int32_t& count);
    // The same pick with the draw supplied: `randomRange(min, max)` gives a uniform float in the
    // closed range [min, max].
    static bool RandomDropItem(const std::vector<std::vector<int32_t>>& dropCell, float luck,
                               std::shared_ptr<const DropItemDeploy>& item, int32_t& count,
                               const std::function<float(float, float)>& randomRange);

    REFLECT_DERIVED(MonsterDeploy, BaseDeploy, id, name, Scale, IsServant, EliteId, DisableSpawnSpeed,
        CollisionDamageInterval, CollisionHitSound, MoveMode, MoveParam1, MoveParam2, MoveParam3, MoveParam4,
        MoveParam5, MoveParam6, CollisionType, BanTurn, BanBuff, BanAutoTarget, BanBulletHit, BanHurt,
        BanShadow, ShowHp, ShadowXOffset, ShadowYOffset, Mass, BelongElementId, DamageCalc, DamageFactor,
        HpFactor, AtkFactor, BornTime, BornResId, UpgradeEffectId, ResId, DieResId, DieSound, DelayDestroySec,
        Skill1, Skill2, Skill3, Skill4, Skill5, Drop1, Drop2, Drop3, DropNeedKill, HitCd, AttachBuffId,
        BossBornOffsetY, BornChatId, DeadChatId)
};

// Made once, in MonsterDeploy.cpp.
extern template const RecordClass& RecordClass::Of<MonsterDeploy>();

}  // namespace app
