/*
 * Empties each creature's request buffer from the last entry to the first and hands each request
 * to the method for its kind. Run takes a request out before handling it, counts kills along the
 * way and credits them in one call after the loop. The static methods work on what they are
 * passed, while the teleport and the two bullet methods use the lookups and the bullet query set
 * up in OnCreate. Because hit points, scale and position are changed in place, the order of
 * requests within one buffer affects the result.
 */
#include "battle/Creature/Creature_DataProcess.h"

#include <algorithm>
#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/Creature/Creature_DamageNumberQueue.h"
#include "battle/Creature/HitPointMath.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::BuffType;
using app::ESkillTrigger;
using platform::ecs::DynamicBuffer;
using platform::engine::SaturatingCast;

// Builds the heal in three stages: flat value plus share of the maximum, then the creature's own
// CureFactor, then its CureHpFactor buffs. A creature under DisableCure drops the request with no
// trigger and no number.
void Creature_DataProcess::ProcessCure(Entity creature, const GlobalAspect& global, const CreatureDataProcess& request,
                                       CreatureProperties& props, const RuleLookups& l,
                                       const platform::ecs::BufferLookup<DamageNumberBuffer>& numbers,
                                       CommandBuffer& buffer) {
    if (BuffHelper::GetHasBuff(creature, BuffType::DisableCure, 0, l)) return;
    // Kept in 64 bits so that the flat part and the share can be added without overflow before
    // hp::Clamp takes the sum. With AddValue 10, AddPercent 0.25 and MaxHp 101 the share is 25.25,
    // rounded up to 26, and the base is 36.
    int64_t base = SaturatingCast<int32_t>(request.AddValue);
    // The share of the maximum rounds up; the amounts below truncate.
    if (request.AddPercent != 0)
        base += SaturatingCast<int32_t>(std::ceil(request.AddPercent * static_cast<float>(props.MaxHp)));
    float h = BuffHelper::CalcFactor(static_cast<float>(hp::Clamp(base)), props.Props.CureFactor);
    // The first result is cut to a whole number before the buffs apply, so 39.6 goes on as 39.
    // Folding both factors into one product would change some heals by a point or more.
    h = BuffHelper::CalcFactor(static_cast<float>(SaturatingCast<int32_t>(h)),
                               BuffHelper::GetBuffAddFactor(creature, BuffType::CureHpFactor, 0, 0, 0, false, l));
    const int32_t heal = SaturatingCast<int32_t>(h);
    // A heal of exactly 0 ends here too, so neither OnHpChanged nor AfterCure fires for it.
    if (heal <= 0) {
        app::Dbg::LogError("CureHp error, add Value Less 0, value: {0}", heal);
        return;
    }
    const int32_t old = props.CurHp;
    // Capped at the maximum: 90 of 100 healed by 36 ends at 100.
    const int32_t now = std::min(hp::Add(old, heal), props.MaxHp);
    props.CurHp = now;

    RuleWriter writer(buffer);
    // Both triggers fire even if the creature was already full, in which case the old and new
    // values are equal. Hit points are written before this, so the triggers are raised against the
    // new state.
    SkillTriggerData changed(ESkillTrigger::OnHpChanged);
    changed.IntValue1 = old;
    changed.IntValue2 = now;
    changed.FloatValue1 = hp::Ratio(old, props.MaxHp);
    changed.FloatValue2 = hp::Ratio(now, props.MaxHp);
    SkillHelper::DoSkillTrigger(creature, changed, writer, l);
    SkillHelper::DoSkillTrigger(creature, SkillTriggerData(ESkillTrigger::AfterCure), writer, l);

    // The number shows what was really gained, not the computed heal: 90 of 100 healed by 36 shows
    // 10, and a full creature shows nothing. A set BoolValue keeps the heal silent.
    const int64_t healed = int64_t{now} - old;
    if (!request.BoolValue && healed >= 1 && global.ShowDamageNumber()) {
        DamageNumberBuffer n{};
        n.Value = hp::Clamp(healed);
        n.IsCure = true;
        DamageNumberQueue::Push(creature, n, numbers);
    }
}

// The flat part goes in before the factor, so the factor scales it too: a scale of 1 with AddValue
// 0.5 and AddPercent 1 becomes 3, where the other order would give 2.5. Only OriginScale changes
// here, not the transform.
void Creature_DataProcess::ProcessScaleChange(const CreatureDataProcess& request, CreatureProperties& props) {
    float s = props.OriginScale;
    if (request.AddValue != 0) s += request.AddValue;
    // A factor here: 1 doubles the size.
    if (request.AddPercent != 0) s = BuffHelper::CalcFactor(s, request.AddPercent);
    props.OriginScale = s;
}

// The share is taken from the maximum as it stands before this request, so several requests in one
// buffer compound. With AddValue 50, AddPercent 0.25 and MaxHp 1000, d is 300 and the new maximum
// 1300.
void Creature_DataProcess::ProcessAddMaxHp(const CreatureDataProcess& request, CreatureProperties& props) {
    int64_t d = SaturatingCast<int32_t>(request.AddValue);
    if (request.AddPercent != 0) d += SaturatingCast<int32_t>(request.AddPercent * static_cast<float>(props.MaxHp));
    // A maximum of 1 at least, so every hit-point share stays defined.
    props.MaxHp = std::max(1, hp::Add(props.MaxHp, d));
    // Current hit points move by the same d, which keeps the missing amount unchanged: 400 of 1000
    // with d = 300 becomes 700 of 1300, 600 missing both times.
    if (d != 0) {
        props.CurHp = hp::Add(props.CurHp, d);
        if (props.CurHp <= 0) props.CurHp = 1;  // a lowered maximum never kills
    }
}

// Reads the flat value only; AddPercent has no effect for this kind.
void Creature_DataProcess::ProcessAddExtraHp(const CreatureDataProcess& request, CreatureProperties& props) {
    props.ExtraHp = hp::Add(props.ExtraHp, SaturatingCast<int32_t>(request.AddValue));
}

// Credits the creature if it carries LocalPlayerTag, and its SummonParent if that one does; with
// neither, the kills are dropped. Boss kills are contained in killCount, so three kills with one
// boss among them arrive as 3 and 1.
void Creature_DataProcess::ProcessKillEnemy(GlobalAspect& global, Entity creature, int32_t killCount,
                                            int32_t bossKillCount,
                                            const platform::ecs::ComponentLookup<LocalPlayerTag>& heroes,
                                            const platform::ecs::BufferLookup<UIUpdateBuffer>& events,
                                            CreatureProperties props, CommandBuffer& buffer) {
    const auto credit = [&](Entity hero) {
        // Only the script event depends on this buffer; the counters below go up without it.
        if (events.HasBuffer(hero))
            buffer.AppendToBuffer(hero, UIUpdateBuffer{UIEventToTS::OnKillMonster, static_cast<double>(killCount),
                                                       static_cast<double>(bossKillCount), 0, 0});
        global.SetKilledMonsterCount(hp::Add(global.KilledMonsterCount(), killCount));
        global.SetKilledBossCount(hp::Add(global.KilledBossCount(), bossKillCount));
    };
    if (heroes.HasComponent(creature)) credit(creature);
    // One summon level only: the kills of a servant's own summons count nowhere.
    if (heroes.HasComponent(props.SummonParent)) credit(props.SummonParent);
}

// Walks backwards so that a removal does not shift entries still to be visited. Duplicates of the
// entity all go, and an entity not in the list changes nothing.
void Creature_DataProcess::ProcessSummonDie(const CreatureDataProcess& request, DynamicBuffer<SummonEntities> summons) {
    for (int32_t i = summons.Length() - 1; i >= 0; --i)
        if (summons[i].Value == request.EntityValue) summons.RemoveAt(i);
}

void Creature_DataProcess::ProcessResetSummonAngle(const CreatureDataProcess& request,
                                                   DynamicBuffer<SummonEntities> summons,
                                                   const platform::ecs::ComponentLookup<MonsterMove>& moves) {
    const MonsterMove* reference = moves.TryGet(request.EntityValue);
    // The reference only names the ring. If it has no MonsterMove any more or is not in Round
    // mode, no angle is touched.
    if (!reference || reference->Mode != app::EMonsterMoveMode::Round) return;
    if (summons.IsEmpty()) return;
    // Rings are compared as whole numbers, so small float differences in Param1 do not split one
    // ring into two.
    const int32_t ring = app::MathHelper::ToInt(reference->Param1);
    // Shared by the counting and the placing pass, so both pick the same summons. If they
    // differed, the steps would no longer add up to a full circle.
    const auto onRing = [&](Entity summon) -> MonsterMove* {
        MonsterMove* move = moves.TryGet(summon);
        if (!move || move->Mode != app::EMonsterMoveMode::Round) return nullptr;
        return app::MathHelper::ToInt(move->Param1) == ring ? move : nullptr;
    };
    int32_t n = 0;
    for (int32_t i = 0; i < summons.Length(); ++i)
        if (onRing(summons[i].Value)) ++n;
    // The reference need not be in this creature's list, so the count can be 0 and would otherwise
    // be divided by below.
    if (n == 0) return;
    // Four summons on the ring get 0, 90, 180 and 270; summons elsewhere in the list use up no
    // step.
    const float step = 360.0f / static_cast<float>(n);
    float angle = 0;
    for (int32_t i = 0; i < summons.Length(); ++i) {
        MonsterMove* move = onRing(summons[i].Value);
        if (!move) continue;
        move->AroundAngle = angle;
        angle += step;
    }
}

// Moves the creature, then turns it towards its target. Characters, and creatures without a
// MonsterTarget, are moved but not turned.
void Creature_DataProcess::ProcessTeleport(Entity e, const CreatureDataProcess& request,
                                           const CreatureProperties& props, platform::ecs::EntityTransform& transform) {
    transform.Position = request.Float3Value;
    const MonsterTarget* target = Targets_.TryGet(e);
    if (!target || props.Type == app::ECreatureType::Character) return;
    // Measured from the landing point, so the position has to be written first. Landing at the
    // origin with the target at (3, 0, 4) gives a length of 5 and a facing of (0.6, 0, 0.8).
    const platform::engine::float3 d = target->Pos - transform.Position;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Landing on the target itself leaves no direction: the creature keeps its facing.
    if (!(len > 0) || !std::isfinite(len)) return;
    CreatureHelper::UpdateFaceForward(e, d / len, Forwards_, Dashing_, Commands());
}

// Gives one behaviour, whose id travels in the float AddValue, to the creature's own bullets that
// carry BulletTriggerData.
void Creature_DataProcess::ProcessCastBulletAction(Entity e, const GlobalAspect& global, const CacheAspect& cache,
                                                   const CreatureDataProcess& request) {
    const int32_t behaviour = app::MathHelper::ToInt(request.AddValue);
    CommandBuffer& cmd = Commands();
    Bullets_.ForEach([&](Entity bullet, const BulletProperties& b) {
        if (!BulletTriggerData_.HasComponent(bullet) || b.MasterCreature != e) return;
        BulletConfig row;
        // The row supplies the class id, so a bullet without one is passed over even when its own
        // id matches.
        if (!cache.GetBulletConfig(b.BulletId, row)) return;
        // Either match is enough: IntValue1 picks a bullet id, IntValue2 a whole class.
        if (b.BulletId != request.IntValue1 && row.ClassId != request.IntValue2) return;
        cmd.SetBufferEnabled<BulletTriggerBuffer>(bullet, true);
        cmd.SetBufferEnabled<BulletBehaviourBuffer>(bullet, true);
        BulletHelper::AddBehaviour(global, cache, behaviour, bullet, cmd);
    });
}

// Matches by bullet id alone, with no class as in ProcessCastBulletAction. The tag is switched on
// at playback, so no bullet changes while the query is being walked.
void Creature_DataProcess::ProcessUnbindBullet(Entity e, const CreatureDataProcess& request) {
    CommandBuffer& cmd = Commands();
    Bullets_.ForEach([&](Entity bullet, const BulletProperties& b) {
        if (b.BulletId == request.IntValue1 && b.MasterCreature == e)
            cmd.SetComponentEnabled<BulletDestroyTag>(bullet, true);
    });
}

void Creature_DataProcess::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    // A creature needs all five parts to be visited, so one without a summon or shield buffer
    // never has its requests handled here.
    Requests_ = w.Query<platform::ecs::Buffer<CreatureDataProcess>, CreatureProperties,
                        platform::ecs::EntityTransform, platform::ecs::Buffer<SummonEntities>,
                        platform::ecs::Buffer<ShieldBuffer>>();
    Bullets_ = w.Query<const BulletProperties>();
    Rules_ = RuleLookups(w);
    Heroes_ = w.Lookup<LocalPlayerTag>();
    Events_ = w.LookupBuffer<UIUpdateBuffer>();
    Numbers_ = w.LookupBuffer<DamageNumberBuffer>();
    Tilings_ = w.Lookup<MaterialTiling>();
    Offsets_ = w.Lookup<MaterialOffset>();
    Forwards_ = w.Lookup<CreatureForward>();
    Dashing_ = w.Lookup<InDashingTag>();
    Velocities_ = w.Lookup<platform::physics::BodyVelocity>();
    Moves_ = w.Lookup<MonsterMove>();
    Targets_ = w.Lookup<MonsterTarget>();
    BulletTriggerData_ = w.Lookup<BulletTriggerData>();
}

void Creature_DataProcess::Run(GlobalAspect& global) {
    CommandBuffer& cmd = Commands();
    auto& w = GetWorld();
    // May come back empty; SetActive and CastBulletAction requests are then used up without
    // effect, while the other kinds still run.
    const auto cache = CacheAspect::TryGet(w, w.GetSingletonEntity<CacheProperties>());
    const platform::ecs::BufferLookup<DestroyEffectChild> effectChildren(w);
    Requests_.ForEach([&](Entity e, DynamicBuffer<CreatureDataProcess> requests, CreatureProperties& props,
                          platform::ecs::EntityTransform& transform, DynamicBuffer<SummonEntities> summons,
                          DynamicBuffer<ShieldBuffer> shields) {
        int32_t kills = 0, bossKills = 0;
        // Newest first: a producer that needs an order appends in reverse.
        for (int32_t i = requests.Length() - 1; i >= 0; --i) {
            // Copied because RemoveAt takes the entry out of the buffer before the handlers read
            // it.
            const CreatureDataProcess request = requests[i];
            requests.RemoveAt(i);
            switch (request.Type) {
                case ECreatureDataProcess::Cure:
                    ProcessCure(e, global, request, props, Rules_, Numbers_, cmd);
                    break;
                case ECreatureDataProcess::AddScale: ProcessScaleChange(request, props); break;
                case ECreatureDataProcess::AddMaxHp: ProcessAddMaxHp(request, props); break;
                case ECreatureDataProcess::AddExtraHp: ProcessAddExtraHp(request, props); break;
                case ECreatureDataProcess::KillEnemy: {
                    ++kills;
                    // A victim already gone is a kill, never a boss kill.
                    const CreatureProperties* victim = Rules_.Creatures.TryGet(request.EntityValue);
                    if (victim && victim->Type == app::ECreatureType::Boss) ++bossKills;
                    break;
                }
                // Exactly 1 in IntValue1 passes true; any other value passes false.
                case ECreatureDataProcess::SetActive:
                    if (cache)
                        CreatureHelper::ProcessMasterActive(request.IntValue1 == 1, e, *cache, props, Tilings_,
                                                            Offsets_, Rules_.HybridActions, Forwards_, Velocities_,
                                                            cmd);
                    break;
                case ECreatureDataProcess::SummonEntitiesDie: ProcessSummonDie(request, summons); break;
                case ECreatureDataProcess::ResetSummonsAroundAngle:
                    ProcessResetSummonAngle(request, summons, Moves_);
                    break;
                case ECreatureDataProcess::Teleport: ProcessTeleport(e, request, props, transform); break;
                // Float3Value is passed on as it came, whereas ProcessTeleport hands over a unit
                // vector. Characters ignore the request.
                case ECreatureDataProcess::Turn:
                    if (props.Type != app::ECreatureType::Character)
                        CreatureHelper::UpdateFaceForward(e, request.Float3Value, Forwards_, Dashing_, cmd);
                    break;
                case ECreatureDataProcess::CastBulletAction:
                    if (cache) ProcessCastBulletAction(e, global, *cache, request);
                    break;
                case ECreatureDataProcess::UnbindBullet: ProcessUnbindBullet(e, request); break;
                case ECreatureDataProcess::AddShield:
                    ProcessAddShield(global, request, props, transform, shields, Rules_, e, cmd);
                    break;
                case ECreatureDataProcess::RemoveShield:
                    ProcessRemoveShield(global, e, request, shields, Rules_, effectChildren, cmd, request.BoolValue);
                    break;
                default:
                    break;  // unknown kinds are dropped
            }
        }
        if (kills >= 1 || bossKills >= 1)
            ProcessKillEnemy(global, e, kills, bossKills, Heroes_, Events_, props, cmd);
        // The buffer is already empty here; switching it off keeps the creature out of later
        // updates until a producer switches it on again.
        cmd.SetBufferEnabled<CreatureDataProcess>(e, false);
    });
}

}  // namespace battle
