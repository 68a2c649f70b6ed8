/*
 * Copies the deploy tables into the row arrays the battle reads. BuildConfigCache gathers the
 * shared colliders, the hit effect row and eight tables into a local ConfigCacheContent; BuildBlob
 * makes each array and picks the CopyRow overload by the types of record and row. The bullet depth
 * budgets come last, since they need both the bullet and the behaviour rows. The output is written
 * only after each step has succeeded, so a failed build leaves the caller's content untouched.
 */
#include "battle/Cache/ConfigCacheBuild.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/Debug/Dbg.h"
#include "app/Game/BuffDeploy.h"
#include "app/Game/BulletBehaviourDeploy.h"
#include "app/Game/BulletDeploy.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/ElementDeploy.h"
#include "app/Game/HitEffectDeploy.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "battle/Cache/BulletDepthBudget.h"
#include "battle/Cache/SharedColliders.h"

namespace battle {
namespace {

// DepthBudget is not set here and stays 0 until AssignBulletDepthBudgets fills it, because it
// depends on other rows. A member added to BulletConfig needs its own line here, or it silently
// keeps its default.
void CopyRow(const app::BulletDeploy& d, BulletConfig& r) {
    r.Id = d.id;
    r.ResourceId = d.ResourceId;
    r.ClassId = d.ClassId;
    r.Scale = d.Scale;
    r.ContTime = d.ContTime;
    r.Velocity = d.Velocity;
    r.Acceleration = d.Acceleration;
    r.BombRadius = d.BombRadius;
    r.HitForce = d.HitForce;
    r.BanHit = d.BanHit;
    r.BanTurn = d.BanTurn;
    r.AttachBuffId = d.AttachBuffId;
    r.HorizCount = d.HorizCount;
    r.HorizDist = d.HorizDist;
    r.SplitTime = d.SplitTime;
    r.SplitCount = d.SplitCount;
    r.SplitAngle = d.SplitAngle;
    r.SplitBulletId = d.SplitBulletId;
    r.DamageCount = d.DamageCount;
    r.BounceCount = d.BounceCount;
    r.BombEffectId = d.BombEffectId;
    r.HitEffectId = d.HitEffectId;
    r.DamageCalc = d.DamageCalc;
    r.DamageFactor = d.DamageFactor;
    r.HitSound = d.HitSound;
    r.BombSound = d.BombSound;
    r.BombShakeRadius = d.BombShakeRadius;
    r.BombShakeTime = d.BombShakeTime;
    r.SelfRotateSpeed = d.SelfRotateSpeed;
    r.HitSameTeam = d.HitSameTeam;
    r.SkillOffset = d.SkillOffset;
    // A boss or elite factor left at 0 (or set negative) means "no extra factor", not "no damage".
    r.BossDamageFactor = d.BossDamageFactor > 0 ? d.BossDamageFactor : 1.0f;
    // For example 0 and -0.5 both become 1, while 0.5 stays 0.5 and still lowers the damage
    // factor.
    r.EliteDamageFactor = d.EliteDamageFactor > 0 ? d.EliteDamageFactor : 1.0f;
    r.TailResource = d.TailResouce;
    r.TailCount = d.TailCount;
    r.CollisionWithBullet = d.CollisionWithBullet;
    r.UnderCreature = d.UnderCreature;
    r.DamageInterval = d.DamageInterval;
    r.Behaviour = d.Behaviour;
    r.DamageShape = d.DamageShape;
    r.DamageShapeParam = d.DamageShapeParam;
}

// Parameters are copied without being interpreted. The depth budget later reads Param1 as a bullet
// id for shoot and explosion actions, so these rows must be in place before budgets are assigned.
void CopyRow(const app::BulletBehaviourDeploy& d, BulletBehaviourConfig& r) {
    r.Id = d.id;
    r.BindingGroup = d.BindingGroup;
    r.TriggerAction = d.TriggerAction;
    r.TriggerParam1 = d.TriggerParam1;
    r.TriggerParam2 = d.TriggerParam2;
    r.TriggerParam3 = d.TriggerParam3;
    r.TriggerParam4 = d.TriggerParam4;
    r.TriggerParam5 = d.TriggerParam5;
    r.TriggerParam6 = d.TriggerParam6;
    r.Action = d.Action;
    r.Param1 = d.Param1;
    r.Param2 = d.Param2;
    r.Param3 = d.Param3;
    r.Param4 = d.Param4;
    r.Param5 = d.Param5;
    r.Param6 = d.Param6;
}

// Action and its four parameters go across together and uninterpreted. Some names differ between
// the two sides, such as PickSound and PickupSound, so pairs cannot be matched by name alone.
void CopyRow(const app::DropItemDeploy& d, DropItemConfig& r) {
    r.Id = d.id;
    r.ResourceId = d.ResourceId;
    r.Scale = d.Scale;
    r.Speed = d.Speed;
    r.Acceleration = d.Acceleration;
    r.PickupSound = d.PickSound;
    r.DestroyDelay = d.DestroyDelay;
    r.AutoFly = d.AutoFly;
    r.EndFly = d.EndFly;
    r.CanMagnet = d.CanMagnet;
    r.InMapLevel = d.InMapLevel;
    r.Action = d.Action;
    r.Param1 = d.Param1;
    r.Param2 = d.Param2;
    r.Param3 = d.Param3;
    r.Param4 = d.Param4;
}

// The Character table is the source of PlayerConfig, so a player id looked up in the cache is the
// id of a character record.
void CopyRow(const app::CharacterDeploy& d, PlayerConfig& r) {
    r.Id = d.id;
    r.Scale = d.Scale;
    r.MoveSpeed = d.MoveSpeed;
    r.PickupRadius = d.PickupRadius;
    r.UpgradeEffect = d.UpgradeEffect;
    r.UpgradeSound = d.UpgradeSound;
    r.HitEffect = d.HitEffect;
    r.HitSound = d.HitSound;
    r.DieEffect = d.DieEffect;
    r.DieSound = d.DieSound;
    r.AimAngle = d.AimAngle;
    r.ShowReloadNormal = d.ShowReloadNormal;
    r.ShowReloadUltimate = d.ShowReloadUltimate;
}

void CopyRow(const app::MonsterDeploy& d, MonsterConfig& r) {
    r.Id = d.id;
    r.Scale = d.Scale;
    r.IsServant = d.IsServant;
    r.EliteId = d.EliteId;
    r.Mass = d.Mass;
    r.CollisionDamageInterval = d.CollisionDamageInterval;
    r.CollisionHitSound = d.CollisionHitSound;
    r.DisableSpawnSpeed = d.DisableSpawnSpeed;
    // The record keeps the move mode and its six parameters flat; the row groups them under Move.
    r.Move.MoveMode = d.MoveMode;
    r.Move.MoveParam1 = d.MoveParam1;
    r.Move.MoveParam2 = d.MoveParam2;
    r.Move.MoveParam3 = d.MoveParam3;
    r.Move.MoveParam4 = d.MoveParam4;
    r.Move.MoveParam5 = d.MoveParam5;
    r.Move.MoveParam6 = d.MoveParam6;
    r.CollisionType = d.CollisionType;
    r.BanTurn = d.BanTurn;
    r.BanBuff = d.BanBuff;
    r.BanAutoTarget = d.BanAutoTarget;
    r.BanBulletHit = d.BanBulletHit;
    r.BanHurt = d.BanHurt;
    r.BanShadow = d.BanShadow;
    r.ShowHp = d.ShowHp;
    r.ShadowXOffset = d.ShadowXOffset;
    r.ShadowYOffset = d.ShadowYOffset;
    r.HpFactor = d.HpFactor;
    r.AtkFactor = d.AtkFactor;
    r.DelayDestroySec = d.DelayDestroySec;
    r.BelongElementId = d.BelongElementId;
    r.DamageCalc = d.DamageCalc;
    r.DamageFactor = d.DamageFactor;
    r.BornTime = d.BornTime;
    r.BornResId = d.BornResId;
    r.UpgradeEffectId = d.UpgradeEffectId;
    r.ResId = d.ResId;
    r.DieResId = d.DieResId;
    r.DieSound = d.DieSound;
    // Skill ids are copied as they stand. The skill rows are built after the monster rows, so
    // there is no SkillConfig yet to look them up in.
    r.Skill1 = d.Skill1;
    r.Skill2 = d.Skill2;
    r.Skill3 = d.Skill3;
    r.Skill4 = d.Skill4;
    r.Skill5 = d.Skill5;
    r.HitCd = d.HitCd;
    r.AttachBuffId = d.AttachBuffId;
    r.DropNeedKill = d.DropNeedKill;
    r.BossBornOffsetY = d.BossBornOffsetY;
}

// All eight parameters are copied whatever the BuffType, and no cell is replaced by a default,
// unlike the boss and elite factors of a bullet.
void CopyRow(const app::BuffDeploy& d, BuffConfig& r) {
    r.Id = d.id;
    r.Duration = d.Duration;
    r.LayerLimit = d.LayerLimit;
    r.Group = d.Group;
    r.EffectId = d.EffectId;
    r.RemoveEffectId = d.RemoveEffectId;
    r.BuffType = d.BuffType;
    r.InfluenceSummon = d.InfluenceSummon;
    r.InfluenceSummonId = d.InfulenceSummonId;
    r.NeedMoveStatus = d.NeedMoveStatus;
    r.Param1 = d.Param1;
    r.Param2 = d.Param2;
    r.Param3 = d.Param3;
    r.Param4 = d.Param4;
    r.Param5 = d.Param5;
    r.Param6 = d.Param6;
    r.Param7 = d.Param7;
    r.Param8 = d.Param8;
}

// Id is the key GetElementConfig searches by, given as an app::EElement.
void CopyRow(const app::ElementDeploy& d, ElementConfig& r) {
    r.Id = d.id;
    r.BuffId = d.buffId;
    r.NeedLayer = d.needLayer;
    r.AdvBuffId = d.advBuffId;
    r.CleanBasicBuff = d.cleanBasicBuff;
    r.AllowOverlap = d.allowOverlap;
    r.EffectiveElement = d.effectiveElement;
    r.EffectiveDamageFactor = d.effectiveDamageFactor;
    r.SuppressedElementId = d.suppressedElementId;
    r.SuppressedDamageFactor = d.suppressedDamageFactor;
}

// Works on any step type with members Param1 to Param8, so the trigger, target, cast and end steps
// of a skill can share it. The arguments all have the same type, so a swapped pair would still
// compile; keep them in number order.
template <class Step>
void CopyParams(Step& s, double p1, double p2, double p3, double p4, double p5, double p6, double p7, double p8) {
    s.Param1 = p1;
    s.Param2 = p2;
    s.Param3 = p3;
    s.Param4 = p4;
    s.Param5 = p5;
    s.Param6 = p6;
    s.Param7 = p7;
    s.Param8 = p8;
}

// Folds one flat record into nine steps: trigger, target, cast and End1 to End6. Each has eight
// parameters, so 9 * 8 = 72 parameter cells are copied besides the methods and actions.
void CopyRow(const app::SkillDeploy& d, SkillConfig& r) {
    r.Id = d.id;
    r.CastCount = d.CastCount;
    r.MaxTriggerCount = d.MaxTriggerCount;
    r.Group = d.Group;
    r.BindingGroup = d.BindingGroup;
    r.ClassId = d.ClassId;
    r.Trigger.Method = d.TriggerMethod;
    CopyParams(r.Trigger, d.TriggerParam1, d.TriggerParam2, d.TriggerParam3, d.TriggerParam4, d.TriggerParam5,
               d.TriggerParam6, d.TriggerParam7, d.TriggerParam8);
    r.Target.Method = d.TargetMethod;
    CopyParams(r.Target, d.TargetParam1, d.TargetParam2, d.TargetParam3, d.TargetParam4, d.TargetParam5,
               d.TargetParam6, d.TargetParam7, d.TargetParam8);
    r.Cast.Method = d.CastMethod;
    CopyParams(r.Cast, d.CastParam1, d.CastParam2, d.CastParam3, d.CastParam4, d.CastParam5, d.CastParam6,
               d.CastParam7, d.CastParam8);
// The digit is pasted into member names: B1_COPY_END(2) sets r.End2.Action from d.End_2 and copies
// d.End_2_Param1 to d.End_2_Param8. Names cannot be pasted from a loop variable, hence one call
// per step. The body ends in its own semicolon, so the calls carry none.
#define B1_COPY_END(N)                                                                                    \
    r.End##N.Action = d.End_##N;                                                                          \
    CopyParams(r.End##N, d.End_##N##_Param1, d.End_##N##_Param2, d.End_##N##_Param3, d.End_##N##_Param4, \
               d.End_##N##_Param5, d.End_##N##_Param6, d.End_##N##_Param7, d.End_##N##_Param8);
    B1_COPY_END(1)
    B1_COPY_END(2)
    B1_COPY_END(3)
    B1_COPY_END(4)
    B1_COPY_END(5)
    B1_COPY_END(6)
#undef B1_COPY_END
}

// One table into one blob root: row i of the array from the i-th record, every row zeroed first.
template <class Deploy, class Root, class Row>
bool BuildBlob(CacheBlob<Root>& blob, std::vector<Row> Root::*array) {
    // A missing table stops the build and is logged by name. A table that is there but has a count
    // of 0 passes and gives an empty array.
    const auto table = Deploy::GetTable();
    if (!table) {
        app::Dbg::LogError("config cache build stopped: table {0} is missing", Deploy::TableName);
        return false;
    }
    auto root = std::make_shared<Root>();
    // The member pointer selects the vector and also lets Root and Row be deduced, so a caller
    // spells out only Deploy.
    std::vector<Row>& rows = (*root).*array;
    rows.resize(table.Count());
    size_t i = 0;
    // The size check keeps writes inside the array should the walk yield more records than Count()
    // gave; with fewer, the last rows stay zero. A record that tests false still uses up its
    // index, so its row stays zero and later rows keep their table position.
    for (auto it = table.begin(); it != table.end() && i < rows.size(); ++it, ++i)
        if (const auto record = *it) CopyRow(*record, rows[i]);
    // From here on the root is reached through a pointer to const, so rows must be complete by
    // now. On failure above, blob is left as it was.
    blob = std::move(root);
    return true;
}

// Every bullet row's depth budget; rows that make one another in a cycle are named once here.
void AssignBulletDepthBudgets(CacheProperties& p) {
    // The blob is const, so budgets are written into a copy of the whole array, which then
    // replaces it. Anyone holding the earlier pointer would keep rows with a budget of 0, so this
    // has to run before the properties are handed out.
    auto bullets = std::make_shared<CacheBulletConfig>(*p.BulletConfig);
    const auto cycles = BulletDepthBudget::Assign(bullets->BulletConfig, p.BulletBehaviourConfig->BulletBehaviourConfig);
    // Swapped in before the early return, since the budgets are needed whether or not there is a
    // cycle.
    p.BulletConfig = std::move(bullets);
    if (cycles.empty()) return;
    std::string named;
    // Spaces part the ids within a cycle and semicolons part the cycles: {3, 7} and {12} give "3
    // 7; 12".
    for (const auto& cycle : cycles) {
        if (!named.empty()) named += "; ";
        for (size_t i = 0; i < cycle.size(); ++i) {
            if (i) named += ' ';
            named += std::to_string(cycle[i]);
        }
    }
    app::Dbg::LogWarning(
        "bullet rows that make one another's bullets in a cycle: {0}; bullets made from their bullets stop after one "
        "lap of it",
        named);
}

}  // namespace

// Returns false when the hit effect row or a table is missing, after logging which.
// CacheInitialSystem then keeps its tag and calls again, so each call starts from a fresh local
// and carries nothing over from the last try.
bool BuildConfigCache(ConfigCacheContent& out) {
    ConfigCacheContent built;
    CacheProperties& p = built.Properties;

    const SharedColliders colliders = BuildSharedColliders();
    p.PlayerCollider = colliders.PlayerCollider;
    p.Sphere_Character = colliders.Sphere_Character;
    p.Sphere_Monster = colliders.Sphere_Monster;
    p.Sphere_Creature = colliders.Sphere_Creature;
    p.Sphere_None = colliders.Sphere_None;
    p.Static_Creature = colliders.Static_Creature;
    p.Static_Character = colliders.Static_Character;
    p.BulletCollider = colliders.BulletCollider;

    // The hit effect is one record rather than an array of rows, so it is fetched directly and
    // does not go through BuildBlob.
    const auto hit = app::HitEffectDeploy::GetDeploy();
    if (!hit) {
        app::Dbg::LogError("config cache build stopped: row 1 of table HitEffect is missing");
        return false;
    }
    // Filled by position, so the seven values must stay in the order HitEffectConfig takes them.
    built.HitEffect = {hit->Param1, hit->Param2, hit->Param3, hit->Param4, hit->Param5, hit->Param6, hit->Param7};

    // Every blob made so far is owned by `built` and freed with it when a later table is missing.
    const bool ok = BuildBlob<app::BulletDeploy>(p.BulletConfig, &CacheBulletConfig::BulletConfig) &&
                    BuildBlob<app::BulletBehaviourDeploy>(p.BulletBehaviourConfig,
                                                          &CacheBulletBehaviourConfig::BulletBehaviourConfig) &&
                    BuildBlob<app::DropItemDeploy>(p.DropItemConfig, &CacheDropItemConfig::DropItemConfig) &&
                    BuildBlob<app::CharacterDeploy>(p.PlayerConfig, &CachePlayerConfig::PlayerConfig) &&
                    BuildBlob<app::MonsterDeploy>(p.MonsterConfig, &CacheMonsterConfig::MonsterConfig) &&
                    BuildBlob<app::BuffDeploy>(p.BuffConfig, &CacheBuffConfig::BuffConfig) &&
                    BuildBlob<app::ElementDeploy>(p.ElementConfig, &CacheElementConfig::ElementConfig) &&
                    BuildBlob<app::SkillDeploy>(p.SkillConfig, &CacheSkillConfig::SkillConfig);
    // The && chain stops at the first missing table, so one call logs at most one of them; a
    // second missing table shows up only once the first is there.
    if (!ok) return false;
    // Dereferences the bullet and behaviour blobs without a null test, so it must come after the
    // check that all tables were built.
    AssignBulletDepthBudgets(p);
    out = std::move(built);
    return true;
}

}  // namespace battle
