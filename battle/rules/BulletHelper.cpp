/*
 * Turns a bullet's config row, the values it carries and its shooter's buffs into the effects of a
 * hit and the figures for its flight, split and explosion. A hit goes from skill triggers through
 * push and damage to attached buffs, and ends with the entry that times the next hit on the same
 * creature. Damage is queued on the creature hit, while buff requests and split bullets are queued
 * on the global entity. The remaining methods compute values or change one bullet, and do not
 * depend on being called in an order.
 */
#include "battle/rules/BulletHelper.h"

#include <algorithm>

#include <cmath>
#include <limits>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::BuffType;
using Entity = platform::ecs::Entity;
using float3 = platform::engine::float3;

void BulletHelper::HitCreature(const BulletProperties& bullet, Entity bulletEntity,
                               const platform::ecs::ComponentLookup<BulletRepel>& repels, Entity global,
                               Entity cacheEntity, const CacheHelper::Lookup& cache, app::RandomSeed& random,
                               float3 bulletPos, float3 hitPos,
                               platform::ecs::DynamicBuffer<BulletHitCreature> hitCreatures, ParallelWriter writer,
                               int32_t sortKey, Entity hitCreature, bool fromExplosion, const RuleLookups& l) {
    BulletConfig row;
    // Without a config row the hit has no effect at all: no trigger, no damage and no entry in the
    // hit list.
    if (!CacheHelper::GetBulletConfig(bullet.BulletId, cacheEntity, cache, row)) return;
    const Entity m = bullet.MasterCreature;
    RuleWriter out(writer, sortKey);

    SkillTriggerData trigger(app::ESkillTrigger::BulletHitEnemy);
    trigger.Entity = hitCreature;
    trigger.IntValue1 = bullet.BulletId;
    trigger.IntValue2 = row.ClassId;
    SkillHelper::DoSkillTrigger(m, trigger, out, l);
    const CreatureProperties* master = l.Creatures.TryGet(m);
    const Entity parent = master ? master->SummonParent : Entity::Null();
    if (master && l.Creatures.HasComponent(parent)) {
        // Raised only after the shooter's own trigger has been handled, so the flag marks just the
        // one passed on to the summoner.
        trigger.BoolValue1 = true;
        SkillHelper::DoSkillTrigger(parent, trigger, out, l);
    }

    const auto force = BuffHelper::GetBuffFactorAndValue(m, BuffType::BulletHitForce, row.Id, row.ClassId, 0, false, l);

    // A servant's bullet pushes away from its hero, anyone else's away from the shooter.
    float3 direction;
    const auto* hitAt = l.Transforms.TryGet(hitCreature);
    // The bullet's own motion is used only when the creature hit has no transform: first its
    // running direction, then the line from the bullet to the hit point.
    if (hitAt) {
        const auto* parentAt = l.Transforms.TryGet(parent);
        const auto* masterAt = l.Transforms.TryGet(m);
        if (parentAt) direction = SafeNormalize(hitAt->Position - parentAt->Position);
        else if (masterAt) direction = SafeNormalize(hitAt->Position - masterAt->Position);
    } else if (app::MathHelper::IsValid(bullet.RunningDirection)) {
        direction = SafeNormalize(bullet.RunningDirection);
    } else if (!app::MathHelper::Float3Equip(hitPos, bulletPos)) {
        direction = SafeNormalize(hitPos - bulletPos);
    }

    DamageBuffer entry;
    entry.RepelForward = direction;
    // An enabled BulletRepel replaces the ordinary push entirely, so the BulletHitForce buffs
    // summed above count only in the other branch, where the flat value is added before the factor
    // is applied.
    if (repels.HasComponent(bulletEntity) && repels.IsEnabled(bulletEntity)) {
        const BulletRepel& repel = repels[bulletEntity];
        entry.RepelForce = repel.Distance;
        entry.RepelTime = repel.Time;
        entry.RepelMaxScale = repel.MaxScale;
        entry.RepelCd = repel.Cd;
    } else {
        entry.RepelForce = BuffHelper::CalcFactor(bullet.HitForce + force.Value, force.Factor);
    }

    const auto damage = BuffHelper::GetBuffFactorAndValue(m, BuffType::BulletDamage, row.Id, row.ClassId, 0, false, l);
    // The buff value is added before the Boss or Elite factor multiplies, so the bonus is scaled
    // too. A DamageFactor of 1.0 with a value of 0.2 against a boss factor of 1.5 gives 1.2 and
    // then 1.8.
    float k = row.DamageFactor + damage.Value;
    if (const CreatureProperties* h = l.Creatures.TryGet(hitCreature)) {
        if (h->Type == app::ECreatureType::Boss) k *= row.BossDamageFactor;
        else if (h->Type == app::ECreatureType::Elite) k *= row.EliteDamageFactor;
    }
    entry.From = EDamageFrom::Bullet;
    entry.FromParam = bullet.BulletId;
    entry.DamageCalc = row.DamageCalc;
    entry.DamageFactor = k;
    // Attack and crit are the values the bullet carries, not the shooter's present ones, so the
    // hit does not need the shooter to still exist.
    entry.SourceAtk = bullet.AtkValue.Atk;
    entry.Crit = bullet.AtkValue.Crit;
    entry.CritDamage = bullet.AtkValue.CritDamage;
    entry.Attacker = m;
    entry.HitEffectId = row.HitEffectId;
    entry.HitSoundId = fromExplosion ? 0 : row.HitSound;  // an explosion plays its own sound
    out.AppendEnabled(hitCreature, entry);

    // The buff from the config is requested on every hit. The buffs and elements appended by the
    // shooter's own buffs are different: however many ids are listed, one of each kind is drawn
    // per hit.
    if (row.AttachBuffId >= 1)
        BuffHelper::AppendCreateBuffData(global, row.AttachBuffId, hitCreature, m, 0, EBuffFrom::Bullet,
                                         bullet.BulletId, out);
    IdList ids;
    BuffHelper::GetAppendBuffList(m, BuffType::AppendBuffToBullet, row.Id, row.ClassId, l, ids);
    if (!ids.IsEmpty()) {
        const int32_t buffId = ids[random.NextIndex(static_cast<uint32_t>(ids.Length()))];
        BuffHelper::AppendCreateBuffData(global, buffId, hitCreature, m, 0, EBuffFrom::Bullet, bullet.BulletId, out);
    }
    // The list is reused for element ids; a buff id left in it could be drawn as an element.
    ids.Clear();
    BuffHelper::GetAppendBuffList(m, BuffType::AppendElementToBullet, row.Id, row.ClassId, l, ids);
    if (!ids.IsEmpty()) {
        const int32_t element = ids[random.NextIndex(static_cast<uint32_t>(ids.Length()))];
        BuffHelper::AddElementBuff(element, m, hitCreature, global, cacheEntity, cache, l, writer, sortKey);
    }

    // The bonus raises the hit rate rather than shortening the interval by a share. With an
    // interval of 0.5 and g = 1, the rate goes from 2 to 4 hits per unit of time and the timer is
    // 0.25. At g = -1 or below the timer is infinite.
    const float interval = BuffHelper::CalcDamageInterval(row.DamageInterval, m, l);
    const float g = BuffHelper::GetBuffAddFactor(m, BuffType::BulletDamageInterval, row.Id, row.ClassId, 0, false, l);
    // A stopped rate never lets the creature be hit again, also where the rate form gives 0 x inf.
    const float timer = !(1 + g > 0) ? std::numeric_limits<float>::infinity()
                                     : 1.0f / ((1.0f / interval) * (1 + g));
    hitCreatures.Add(BulletHitCreature{hitCreature, timer});
}

float BulletHelper::CalcBulletVelocity(Entity parentCreature, bool banBuff, const BulletConfig& row, float& acc,
                                       const RuleLookups& l) {
    // Set before the early return, so a caller gets the configured acceleration even when the
    // parent creature is gone.
    acc = row.Acceleration;
    float speed = row.Velocity;
    const CreatureProperties* props = l.Creatures.TryGet(parentCreature);
    if (!props) return speed;
    speed = BuffHelper::CalcFactor(speed, props->Props.FlySpeedFactor);
    speed = BuffHelper::CalcFactor(speed,
                                   BuffHelper::GetBuffAddFactor(parentCreature, BuffType::FlySpeed, 0, 0, 0, false, l));
    // banBuff holds back only the BulletSpeed buffs; the creature's FlySpeedFactor and its
    // FlySpeed buffs have been applied by now. Past this point one factor scales both results:
    // with u = 1.5, speed 10 becomes 15 and acceleration 4 becomes 6.
    if (banBuff) return speed;
    const float u = BuffHelper::CalcFactor(
        1.0f, BuffHelper::GetBuffAddFactor(parentCreature, BuffType::BulletSpeed, row.Id, row.ClassId, 0, false, l));
    acc = acc * u;
    return speed * u;
}

void BulletHelper::CalcSplitInfo(const BulletConfig& row, bool bWithSplitBuff, Entity shooter, int32_t& splitCount,
                                 float& splitAngle, const RuleLookups& l) {
    splitAngle = row.SplitAngle;
    // A configured count below 2 means a single bullet, so the result is at least 1 before buffs
    // are added.
    splitCount = row.SplitCount < 2 ? 1 : row.SplitCount;
    if (!bWithSplitBuff) return;
    const auto split = BuffHelper::GetBuffFactorAndValue(shooter, BuffType::BulletSplit, row.Id, row.ClassId, 0, false, l);
    const int32_t added = platform::engine::SaturatingCast<int32_t>(split.Value);
    // Added as floats because the sum of two large int32 values could overflow; the cast below
    // clamps the result to the int32 range. A count of 3 with a buff value of 2 makes 5, and the
    // factor then applies to all 5.
    const float total = static_cast<float>(splitCount) + static_cast<float>(added);
    splitCount = platform::engine::SaturatingCast<int32_t>(BuffHelper::CalcFactor(total, split.Factor));
    // A positive Temp replaces the configured angle instead of adding to it.
    if (split.Temp > 0) splitAngle = split.Temp;
}

float BulletHelper::CalcBulletBombRadius(const BulletConfig& row, bool banBuff, Entity master, bool immediatelyBomb,
                                         Entity forceHitCreature, float bombRadius, const RuleLookups& l) {
    float r = bombRadius;
    // Gives an immediate explosion without a radius a small one. The forced target test comes
    // after it and wins, so such a bullet still ends up with 0.
    if (immediatelyBomb && r <= 0) r = 0.1f;
    // A bullet sent at one creature does not explode over an area.
    if (l.Transforms.HasComponent(forceHitCreature)) r = 0;
    // The shooter's range bonus applies only to a bullet that has an area, and also when banBuff
    // is set; banBuff stops only the BulletExplosionRange buffs below. The total that CalcAtkRange
    // hands back is not needed here.
    if (r > 0) {
        float total = 0;
        r = BuffHelper::CalcAtkRange(r, master, l, total);
    }
    if (!banBuff)
        r = BuffHelper::CalcFactor(
            r, BuffHelper::GetBuffAddFactor(master, BuffType::BulletExplosionRange, row.Id, row.ClassId, 0, false, l));
    return r;
}

void BulletHelper::SplitHoriz(const BulletSplit& split, const BulletProperties& bullet, float3 shootForward,
                              float3 shootPos, Entity global, ParallelWriter writer, int32_t sortKey) {
    const int32_t n = split.HorizCount;
    if (n < 1) return;
    // The forward vector turned 90 degrees counterclockwise in the xy plane, with z carried over:
    // (1, 0, 0) becomes (0, 1, 0).
    const float3 side{-shootForward.y, shootForward.x, shootForward.z};
    for (int32_t i = 0; i < n; ++i) {
        const float offset = app::MathHelper::CalcHorizSplitDist(n, i, split.HorizDist);
        BulletCreateBuffer request;
        request.BulletId = bullet.BulletId;
        request.AtkValue = bullet.AtkValue;
        request.ShootPos = shootPos + side * offset;
        request.Direction = shootForward;
        request.ParentCreature = bullet.MasterCreature;
        request.BanBuff = bullet.BanBuff;
        // The copies are requested with splitting disabled and a depth budget one lower, held at
        // 0, so a split does not lead to further splits without end. They take over the attack
        // values of the original bullet.
        request.DisableSplit = true;
        request.DepthBudget = std::max(bullet.DepthBudget - 1, 0);
        request.SkillEntity = bullet.SkillEntity;
        writer.AppendToBuffer(sortKey, global, request);
    }
}

bool BulletHelper::TryBounce(float3 bounceForward, float3 bulletPos, BulletProperties& bullet) {
    // A limit of 2 allows two bounces; the third call returns false and leaves the bullet
    // untouched. A limit of 0 or less allows none.
    if (bullet.MaxBounceCount <= 0 || bullet.CurrBounceCount >= bullet.MaxBounceCount) return false;
    ++bullet.CurrBounceCount;
    bullet.D1 = bounceForward;
    bullet.RunningDirection = bounceForward;
    // A bounce starts a new stretch of flight, so the start position and running time are reset
    // together with the direction.
    bullet.ShootPos = bulletPos;
    bullet.RunningTime = 0;
    return true;
}

void BulletHelper::AddBehaviour(const GlobalAspect&, const CacheAspect& cache, int32_t id, Entity bullet,
                                platform::ecs::CommandBuffer& buffer) {
    BulletBehaviourConfig row;
    if (!cache.GetBulletBehaviour(id, row)) return;
    BulletBehaviourBuffer entry;
    entry.Id = id;
    buffer.AppendToBuffer(bullet, entry);
    // Behaviours sharing a positive BindingGroup come as a set. If 7, 8 and 9 share one, adding 8
    // appends 8 first and then 7 and 9 in config order. Skipping the requested id keeps it from
    // being appended twice.
    if (row.BindingGroup <= 0) return;
    for (const BulletBehaviourConfig& mate : cache.CacheProperties->BulletBehaviourConfig->BulletBehaviourConfig) {
        if (mate.BindingGroup != row.BindingGroup || mate.Id == id) continue;
        entry.Id = mate.Id;
        buffer.AppendToBuffer(bullet, entry);
    }
}

}  // namespace battle
