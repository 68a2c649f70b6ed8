/*
 * Resolves the damage queued on each creature and applies the outcome. Run walks the creatures and
 * feeds their hits one by one to Pass::Resolve, which calls the crit, dodge, shield and element
 * steps. Hit points, extra hit points and shields are written at once, so each hit sees what the
 * previous one left; tags, triggers, effects and statistics go through the command buffer and show
 * up at playback. One Pass serves the whole walk and carries the remembered attacker from creature
 * to creature.
 */
#include "battle/Creature/Creature_OnHit.h"

#include <algorithm>

#include "app/Debug/Dbg.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Creature/CreatureRepelStart.h"
#include "battle/Creature/Creature_DamageNumberQueue.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Creature/HitPointMath.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/DamageHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::BuffType;
using app::ESkillTrigger;
using platform::ecs::CommandBuffer;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::SaturatingCast;

// One update's shared state and the steps of one hit.
struct Creature_OnHit::Pass {
    Creature_OnHit& S;
    GlobalAspect& Global;
    const CacheAspect& Cache;
    int32_t Level;
    CommandBuffer& Cmd;
    const RuleLookups& L;

    // What the pass needs to know of an attacker, found once for a run of hits by the same one.
    // None of it changes during a pass: only hit points and shields are written at once.
    struct AttackerInfo {
        Entity Attacker = Entity::Null();
        bool Known = false;
        Entity Parent = Entity::Null();       // its summon parent when both are creatures
        Entity DpsReceiver = Entity::Null();  // the hero its damage is counted for
        // Stays 0 when the hero strikes in person; otherwise it is the monster id of the hero's
        // direct summon, even if that summon's own summon dealt the damage.
        int32_t DpsSummonId = 0;
    };
    // Holds one entry only. About returns a reference to it, so asking for another attacker
    // overwrites what an earlier caller still holds.
    AttackerInfo Attacker;
    // The receiver whose statistics queue this pass has already enabled.
    Entity DpsEnabled = Entity::Null();
    // The attacker of the creature's last hit that reached it, recorded once after its hits: a
    // later hit's notice would overwrite an earlier one anyway.
    Entity HitBy = Entity::Null();
    bool WasHit = false;

    const AttackerInfo& About(Entity a);
    void Trigger(Entity master, const SkillTriggerData& data) { SkillHelper::DoSkillTrigger(master, data, Cmd, L); }
    void Number(Entity h, const DamageNumberBuffer& n) { DamageNumberQueue::Push(h, n, S.Numbers_); }
    void Effect(int32_t resourceId, Entity caster, Entity parent, platform::engine::float3 pos, float delayDestroy,
                float scale) {
        EffectCreateBuffer e{};
        e.ResourceId = resourceId;
        e.Caster = caster;
        e.Parent = parent;
        e.Pos = pos;
        e.DelayDestroy = delayDestroy;
        e.Scale = scale;
        Cmd.AppendToBuffer(Global.Entity, e);
    }
    // The creature's summon parent when both are creatures, else null.
    Entity SummonParentOf(Entity a) const {
        const CreatureProperties* ap = L.Creatures.TryGet(a);
        if (!ap || !L.Creatures.HasComponent(ap->SummonParent)) return Entity::Null();
        return ap->SummonParent;
    }

    CritResult ProcessCrit(const DamageBuffer& hit, const CreatureProperties& hitProps, float d,
                           platform::engine::float3 hitPos);
    bool ProcessDodge(Entity h);
    int32_t ProcessShield(Entity h, DynamicBuffer<ShieldBuffer> shields, int32_t n);
    int32_t ProcessElement(int32_t n, EDamageFrom from, Entity a, Entity h, const CreatureProperties& hitProps);
    void RecordDps(const AttackerInfo& a, float v);
    // False when the hit killed: the creature's other hits are dropped.
    bool Resolve(Entity h, const DamageBuffer& hit, CreatureProperties& p, DynamicBuffer<ShieldBuffer> shields,
                 const EntityTransform& transform);
};

// Rolls for a crit and, only after a success, for a super crit, so the number of random draws
// depends on the outcome. The bullet and class ids narrow the attacker's buffs for bullet hits and
// stay 0 for other sources.
Creature_OnHit::CritResult Creature_OnHit::Pass::ProcessCrit(const DamageBuffer& hit,
                                                             const CreatureProperties& hitProps, float d,
                                                             platform::engine::float3 hitPos) {
    CritResult out;
    const Entity a = hit.Attacker;
    // This is the victim's health, not the attacker's, and it already includes the losses from
    // earlier hits of this pass.
    const float ratio = hp::Ratio(hitProps.CurHp, hitProps.MaxHp);
    int32_t bulletId = 0, classId = 0;
    if (hit.From == EDamageFrom::Bullet) {
        bulletId = hit.FromParam;
        BulletConfig row;
        if (Cache.GetBulletConfig(bulletId, row)) classId = row.ClassId;
    }
    float chance = hit.Crit + BuffHelper::GetBuffAddFactor(a, BuffType::Crit, bulletId, classId, ratio, false, L);
    const CreatureProperties* ap = L.Creatures.TryGet(a);
    const CreatureMove* am = L.Moves.TryGet(a);
    // Crit chance can grow with the move speed bonus. A servant uses the bonus of its summon
    // parent, though its own base speed must still be above 0; in the other cases the attacker's
    // own bonus counts. Without a base speed the bonus stays 0.
    if (ap && am) {
        float p = 0, unused = 0;
        if (ap->Type == app::ECreatureType::Servant && L.Creatures.HasComponent(ap->SummonParent)) {
            if (am->MoveSpeedSource > 0) CreatureHelper::GetMoveSpeedAdd(ap->SummonParent, L, p, unused);
        } else if (am->MoveSpeedSource > 0) {
            CreatureHelper::GetMoveSpeedAdd(a, L, p, unused);
        }
        chance += BuffHelper::GetBuffFactorByTempPercent(BuffType::CritByMoveSpeed, p, a, L);
    }
    const float r = Global.Random->NextFloat();
    out.IsCrit = r <= chance;
    if (!out.IsCrit) {
        out.Damage = d;
        return out;
    }
    const auto super = BuffHelper::GetBuffFactorAndValue(a, BuffType::SuperCrit, 0, 0, 0, false, L);

    SkillTriggerData crit(ESkillTrigger::OnCrit);
    crit.Pos = hitPos;
    crit.IntValue1 = bulletId;
    crit.IntValue2 = classId;
    Trigger(a, crit);
    if (const Entity parent = About(a).Parent; !parent.IsNull()) {
        // Tells the parent's trigger that the crit came from its summon; the attacker's own
        // trigger was sent before the flag was set.
        crit.BoolValue1 = true;
        Trigger(parent, crit);
    }

    const float r2 = Global.Random->NextFloat();
    // Temp carries the super crit chance, while Factor is the extra multiplier used below.
    out.IsSuperCrit = r2 <= super.Temp;
    const float critDamage =
        hit.CritDamage + BuffHelper::GetBuffAddFactor(a, BuffType::CritDamage, bulletId, classId, ratio, false, L);
    // With 100 damage, a crit damage of 1.5 and a super factor of 0.5, a crit deals 150 and a
    // super crit (0.5 + 1.5) * 100 = 200.
    out.Damage = (out.IsSuperCrit ? super.Factor + critDamage : critDamage) * d;
    if (out.Damage <= 0)
        app::Dbg::LogError("[14] 伤害0, from ProcessCrit, isSuperCrit:{0}  critDamagePercent:{1} buffResult.AddFactor：{2}",
                           out.IsSuperCrit, critDamage, super.Factor);
    return out;
}

// Rolls the victim's dodge. A chance of 0 or less returns before the draw, so such creatures do
// not advance the random sequence.
bool Creature_OnHit::Pass::ProcessDodge(Entity h) {
    const CreatureProperties* hp = L.Creatures.TryGet(h);
    if (!hp) return false;
    const float dodge = hp->Props.Dodge + BuffHelper::GetBuffAddFactor(h, BuffType::Dodge, 0, 0, 0, false, L);
    if (dodge <= 0) return false;
    if (!(Global.Random->NextFloat() <= dodge)) return false;
    DamageNumberBuffer n{};
    n.IsDodge = true;
    Number(h, n);  // shown whether or not damage numbers are on
    return true;
}

// Returns the damage absorbed, or 0 when no shield has value left. A shield of 30 struck for 50 is
// used up and 50 is returned, so the creature loses nothing. A hit of 0 also returns 0, and
// Resolve then treats it as unshielded.
int32_t Creature_OnHit::Pass::ProcessShield(Entity h, DynamicBuffer<ShieldBuffer> shields, int32_t n) {
    // Only the newest shield with value left takes the hit, all of it; the overflow is not passed on.
    for (int32_t i = shields.Length() - 1; i >= 0; --i) {
        ShieldBuffer& s = shields[i];
        // A used-up shield remains in the buffer until its removal request is handled, and must
        // not absorb the next hits of this pass.
        if (s.Value < 1) continue;
        s.Value = hp::Sub(s.Value, n);
        if (s.Value <= 0 && S.Requests_.HasBuffer(h)) {
            CreatureDataProcess remove{};
            remove.Type = ECreatureDataProcess::RemoveShield;
            remove.IntValue1 = s.Id;
            Cmd.AppendToBuffer(h, remove);
            Cmd.SetBufferEnabled<CreatureDataProcess>(h, true);
        }
        return n;
    }
    return 0;
}

// Scales the damage by how the attacker's attached element relates to the victim's own, then
// attaches the element. With an effective factor of 1.5, 40 damage becomes 60. If both relations
// match, the effective one wins. A victim without an element takes unscaled damage but can still
// have one attached.
int32_t Creature_OnHit::Pass::ProcessElement(int32_t n, EDamageFrom from, Entity a, Entity h,
                                             const CreatureProperties& hitProps) {
    // Self-inflicted damage is neither scaled nor able to attach an element.
    if (a == h) return n;
    const int32_t element = BuffHelper::CheckAttachElement(a, Global, L);
    if (element == 0) return n;
    ElementConfig row;
    if (!Cache.GetElementConfig(static_cast<app::EElement>(element), row)) return n;
    if (hitProps.BelongElementId != app::EElement::None) {
        if (hitProps.BelongElementId == row.EffectiveElement)
            n = SaturatingCast<int32_t>(row.EffectiveDamageFactor * static_cast<float>(n));
        else if (hitProps.BelongElementId == row.SuppressedElementId)
            n = SaturatingCast<int32_t>(row.SuppressedDamageFactor * static_cast<float>(n));
    }
    if (from == EDamageFrom::Buff) return n;  // damage over time never attaches elements
    BuffHelper::AddElementBuff(element, a, h, Global, Cache, L, Cmd);
    return n;
}

const Creature_OnHit::Pass::AttackerInfo& Creature_OnHit::Pass::About(Entity a) {
    // The Known flag keeps a hit with a null attacker from matching the entry before it is first
    // filled.
    if (Attacker.Known && Attacker.Attacker == a) return Attacker;
    AttackerInfo info;
    info.Attacker = a;
    info.Known = true;
    info.Parent = SummonParentOf(a);
    // Damage per second counts for the hero two summon levels up.
    if (!info.Parent.IsNull()) {
        if (S.Heroes_.HasComponent(info.Parent)) {
            info.DpsReceiver = info.Parent;
            // Indexing without a test relies on the parent being non-null, which SummonParentOf
            // grants only to a creature that has CreatureProperties.
            info.DpsSummonId = L.Creatures[a].SummonMonsterId;
        } else if (const Entity grand = SummonParentOf(info.Parent); !grand.IsNull() && S.Heroes_.HasComponent(grand)) {
            info.DpsReceiver = grand;
            info.DpsSummonId = L.Creatures[info.Parent].SummonMonsterId;
        }
    } else if (S.Heroes_.HasComponent(a)) {
        info.DpsReceiver = a;
    }
    // A hero without a statistics queue is dropped here, so RecordDps has only null to test for.
    if (!info.DpsReceiver.IsNull() && !S.Dps_.HasBuffer(info.DpsReceiver)) info.DpsReceiver = Entity::Null();
    Attacker = info;
    return Attacker;
}

void Creature_OnHit::Pass::RecordDps(const AttackerInfo& a, float v) {
    if (a.DpsReceiver.IsNull()) return;
    Cmd.AppendToBuffer(a.DpsReceiver, DpsCalcBuffer{v, a.DpsSummonId});
    // Nothing in the pass disables the queue: enabling it once is enough.
    if (DpsEnabled == a.DpsReceiver) return;
    Cmd.SetBufferEnabled<DpsCalcBuffer>(a.DpsReceiver, true);
    // Only the latest receiver is remembered. When receivers alternate, a queue is enabled again,
    // which changes nothing.
    DpsEnabled = a.DpsReceiver;
}

// Takes one hit from damage calculation to a possible kill. The order is fatal hit or crit, dodge,
// returned damage, shield, element, then extra hit points or hit points, followed by statistics
// and triggers. Returning true means only that this hit is finished, whether it was ignored,
// dodged or applied.
bool Creature_OnHit::Pass::Resolve(Entity h, const DamageBuffer& hit, CreatureProperties& p,
                                   DynamicBuffer<ShieldBuffer> shields, const EntityTransform& transform) {
    const Entity a = hit.Attacker;
    if (S.Hurt_.IsEnabled(h)) return true;
    if (hit.DamageFactor <= 0 || hit.DamageCalc == app::EDamageCalc::None ||
        BuffHelper::GetHasBuff(h, BuffType::Invincible, 0, L))
        return true;

    bool canCrit = false;
    float d = DamageHelper::CalcDamage(Level, hit.From, hit.FromParam, h, a, hit.DamageCalc, Global,
                                       hit.DamageFactor, hit.SourceAtk, Cache, L, canCrit);
    bool isCrit = false, isSuperCrit = false, isFatal = false;

    // The fatal-hit buff is looked up with the victim's current health ratio, so it can change
    // between two hits of the same pass.
    const auto fatal = BuffHelper::GetBuffFactorAndValue(a, BuffType::FatalHit, 0, 0, hp::Ratio(p.CurHp, p.MaxHp),
                                                         false, L);
    const float r = Global.Random->NextFloat();
    // Without a fatal-hit chance a draw of exactly 0 would zero the hit.
    if (fatal.Temp > 0 && r <= fatal.Temp) {
        // A fatal hit replaces the crit roll: it never reaches ProcessCrit, so no OnCrit trigger
        // is sent for it.
        d *= fatal.Factor;
        isFatal = true;
    } else if (canCrit) {
        const CritResult c = ProcessCrit(hit, p, d, transform.Position);
        d = c.Damage;
        isCrit = c.IsCrit;
        isSuperCrit = c.IsSuperCrit;
    }

    // Dodge is rolled after the crit, so a dodged hit may already have sent OnCrit. Everything
    // below is skipped, including returned damage, shield loss and statistics.
    if (ProcessDodge(h)) {
        Trigger(h, SkillTriggerData(ESkillTrigger::OnDodge));
        return true;
    }

    // Comes before the shield step, so a hit that a shield goes on to absorb is still handed to
    // the return-damage buff.
    BuffHelper::ProcessReturnDamageBuff(h, a, Global, Cmd, L);

    // A negative multiplier (crit damage, fatal hit, element factor) must not turn a hit into a heal.
    int32_t n = std::max(0, SaturatingCast<int32_t>(d + 0.5f));
    // Keeps the current hit points unless the branch below lowers them, so a hit taken by a shield
    // or by extra hit points does not kill a creature that has at least 1 left.
    int32_t hpLeft = p.CurHp;

    const bool shielded = ProcessShield(h, shields, n) > 0;
    if (shielded) {
        if (Global.ShowDamageNumber()) {
            DamageNumberBuffer num{};
            num.Value = n;
            num.IsShield = true;
            Number(h, num);
        }
    } else {
        // The element is applied only to damage that got past the shields, so an absorbed hit
        // attaches none.
        n = std::max(0, ProcessElement(n, hit.From, a, h, p));
        if (n < 1) app::Dbg::LogError("[14] 伤害0, from ProcessElement");

        if (p.ExtraHp >= 1) {
            // The part beyond the extra hit points is lost; the hit points keep their value.
            p.ExtraHp = std::max(0, hp::Sub(p.ExtraHp, n));
        } else {
            int32_t effectId = 0;
            if (BuffHelper::CheckExecutionBuff(a, Global, h, static_cast<float>(n), effectId, L)) {
                // An execution raises the damage to all remaining hit points, so the transfusion,
                // the shown number and the statistics below use the raised value.
                n = p.CurHp;
                if (effectId >= 1) Effect(effectId, a, Entity::Null(), transform.Position, 0, transform.Scale);
            }
            // With 30 of 100 hit points and a hit of 50, the trigger carries 30 and 0 with ratios
            // 0.3 and 0. The damage itself stays 50, so the number and the statistics include the
            // excess.
            const int32_t old = p.CurHp;
            p.CurHp = std::max(0, hp::Sub(old, n));
            hpLeft = p.CurHp;
            SkillTriggerData changed(ESkillTrigger::OnHpChanged);
            changed.IntValue1 = old;
            changed.IntValue2 = p.CurHp;
            changed.FloatValue1 = hp::Ratio(old, p.MaxHp);
            changed.FloatValue2 = hp::Ratio(p.CurHp, p.MaxHp);
            Trigger(h, changed);
        }

        BuffHelper::ProcessTransfusionBuff(h, n, Cmd, L);
        if (Global.ShowDamageNumber()) {
            DamageNumberBuffer num{};
            num.Value = n;
            num.IsCrit = isCrit;
            num.IsSuperCrit = isSuperCrit;
            num.IsFatalHit = isFatal;
            Number(h, num);
        }
    }

    // Refers to the pass's single remembered entry, so About must not be called for another entity
    // before the parent is read below.
    const AttackerInfo& about = About(a);
    // Damage absorbed by a shield counts in the statistics too.
    RecordDps(about, static_cast<float>(n));

    if (!shielded) {
        // The effect is attached to the victim only while it has hit points left. Otherwise the
        // call further down places it at the victim's position without a parent.
        if (hit.HitEffectId >= 1 && hpLeft >= 1) Effect(hit.HitEffectId, a, h, {0, 0, 0}, 2, 0);
        if (hit.HitSoundId >= 1) Cmd.AppendToBuffer(Global.Entity, PlaySoundBuffer{hit.HitSoundId, false, false});
        HitBy = a;
        WasHit = true;
    }

    // Applies to shielded hits as well. When several hits of one pass push the same creature, the
    // one resolved last overwrites the others at playback.
    if (hit.RepelForce > 0) {
        Cmd.SetComponent(h, CreatureRepelStart{hit.RepelForward, hit.RepelForce, hit.RepelTime <= 0, hit.RepelMaxScale,
                                               hit.RepelTime, hit.RepelCd});
        Cmd.SetComponentEnabled<CreatureRepelStart>(h, true);
    }

    SkillTriggerData onHit(ESkillTrigger::OnHit);
    onHit.From = hit.From;
    onHit.FromParam = hit.FromParam;
    onHit.Entity = a;
    Trigger(h, onHit);
    const Entity parent = about.Parent;
    if (!parent.IsNull()) {
        SkillTriggerData summonHit(ESkillTrigger::SummonHitEnemy);
        summonHit.Entity = h;
        summonHit.IntValue1 = L.Creatures[a].SummonMonsterId;
        Trigger(parent, summonHit);
    }

    if (hpLeft >= 1) return true;

    if (hit.HitEffectId >= 1) Effect(hit.HitEffectId, a, Entity::Null(), transform.Position, 2, 0);
    // The victim stays at 0 hit points, with no kill triggers and no credit, and its remaining
    // hits are still resolved.
    if (BuffHelper::GetHasBuff(h, BuffType::ImmuneDie, 0, L)) return true;

    SkillTriggerData kill(ESkillTrigger::KillEnemy);
    kill.From = hit.From;
    kill.FromParam = hit.FromParam;
    kill.Entity = h;
    kill.IntValue1 = static_cast<int32_t>(p.Type);
    Trigger(a, kill);
    if (!parent.IsNull()) {
        kill.BoolValue1 = true;
        Trigger(parent, kill);
    }
    // For hits queued by Creature_DotDamage, FromParam is the buff type, so the trigger can tell
    // which kind of buff killed.
    if (hit.From == EDamageFrom::Buff) {
        SkillTriggerData viaBuff(ESkillTrigger::KillEnemyViaBuff);
        viaBuff.Entity = h;
        viaBuff.IntValue1 = hit.FromParam;
        Trigger(a, viaBuff);
        if (!parent.IsNull()) {
            viaBuff.BoolValue1 = true;
            Trigger(parent, viaBuff);
        }
    }
    // An attacker already gone takes no credit.
    if (S.Requests_.HasBuffer(a)) {
        CreatureDataProcess credit{};
        credit.Type = ECreatureDataProcess::KillEnemy;
        credit.EntityValue = h;
        Cmd.AppendToBuffer(a, credit);
        Cmd.SetBufferEnabled<CreatureDataProcess>(a, true);
    }
    // The tag is enabled only at playback, so within this pass the false return is what prevents a
    // second kill; later passes see the tag itself.
    Cmd.SetComponent(h, EnterDieTag{false, false, false, hit.RepelForward});
    Cmd.SetComponentEnabled<EnterDieTag>(h, true);
    return false;
}

void Creature_OnHit::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Hits_ = w.Query<platform::ecs::Buffer<DamageBuffer>, platform::ecs::Buffer<ShieldBuffer>, CreatureProperties>();
    Rules_ = RuleLookups(w);
    // The rules keep a pointer to this system's own member, so the system must stay at the same
    // address afterwards.
    Rules_.Presence = &Presence_;
    Hurt_ = w.Lookup<DisableHurtTag>();
    Dying_ = w.Lookup<EnterDieTag>();
    Dead_ = w.Lookup<InDeadTag>();
    Heroes_ = w.Lookup<LocalPlayerTag>();
    Dps_ = w.LookupBuffer<DpsCalcBuffer>();
    Requests_ = w.LookupBuffer<CreatureDataProcess>();
    Numbers_ = w.LookupBuffer<DamageNumberBuffer>();
    HitQueues_ = w.LookupBuffer<DamageBuffer>();
}

void Creature_OnHit::Run(GlobalAspect& global) {
    auto& world = GetWorld();
    const LocalPlayerTag* hero = world.TryGetSingleton<LocalPlayerTag>();
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    // Leaves before any queue is touched, so waiting hits are kept for a later update.
    if (!hero || !cache) return;
    CommandBuffer& cmd = Commands();
    // Buffs changed since the last pass; during this one they change only at playback.
    Presence_.Reset();
    // The remembered attacker and the enabled statistics queue carry over between creatures; only
    // WasHit is reset for each, and HitBy is read only when it is set.
    Pass pass{*this, global, *cache, hero->Level, cmd, Rules_, {}, Entity::Null(), Entity::Null(), false};

    Hits_.ForEach([&](Entity h, DynamicBuffer<DamageBuffer> hits, DynamicBuffer<ShieldBuffer> shields,
                      CreatureProperties& p) {
        const EntityTransform* transform = Rules_.Transforms.TryGet(h);
        // A dying or dead creature's hits are lost: a tick queued in the kill frame must not kill
        // it a second time.
        if (transform && !Dying_.IsEnabled(h) && !Dead_.IsEnabled(h)) {
            pass.WasHit = false;
            // Runs from the back, so the newest hit is resolved first and each removal takes the
            // last element without shifting the rest. The hit is copied because its slot is gone
            // before Resolve runs.
            for (int32_t i = hits.Length() - 1; i >= 0; --i) {
                const DamageBuffer hit = hits[i];
                hits.RemoveAt(i);
                if (!pass.Resolve(h, hit, p, shields, *transform)) break;
            }
            if (pass.WasHit) {
                cmd.SetComponent(h, EnterHitTag{pass.HitBy});
                cmd.SetComponentEnabled<EnterHitTag>(h, true);
            }
        }
        // Drops what is left after a kill, or the whole queue of a creature that was not
        // processed.
        hits.Clear();
        // Not structural, and this walk has already read the creature's state.
        HitQueues_.SetEnabled(h, false);
    });
}

}  // namespace battle
