/*
 * Carries out pending death requests in one parallel pass over the monsters. Each monster is
 * checked first, then marked dead, and its consequences are queued: entries in buffers on the
 * global entity, tag changes on the monster itself, and messages to its summons and master. Apart
 * from the two material values, which are written in place, the job records its changes through
 * the parallel writer, so nothing queued for one monster is seen by another in the same pass. The
 * entity itself stays until MonsterDestroySystem has run out the delay set here.
 */
#include "battle/Monster/MonsterDeadSystem.h"

#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Monster/MonsterDestroyTag.h"
#include "battle/Monster/MonsterSteps.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

namespace {
// Seconds between death and removal.
constexpr float kRemovalDelay = 0.2f;
// The death effect drifts along the killing hit at this speed.
constexpr float kDeathEffectSpeed = 3.0f;
}  // namespace

bool MonsterDeadSystem::DropGateOpen(int32_t needKill, const KillCountSave* earlier) {
    // This also catches zero and negative values, so the remainder below never divides by zero.
    if (needKill < 2) return true;
    if (!earlier) return false;
    // The stored count excludes the present kill, hence the added one. With needKill 3, a CurCount
    // of 2 gives ordinal 3 and drops, while a CurCount of 3 gives 4 and does not. The 64-bit type
    // keeps the addition from overflowing at the largest int32_t.
    const int64_t ordinal = static_cast<int64_t>(earlier->CurCount) + 1;
    return ordinal % needKill == 0;
}

void MonsterDeadSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Dying_ = Query<EnterDieTag, const MonsterProperties, platform::ecs::Buffer<MonsterDropInfo>,
                   const platform::ecs::EntityTransform, MaterialBlendOpacity, MaterialFpsFactor>();
    Rules_ = RuleLookups(w);
    Cache_ = Lookup<CacheProperties>();
    Dead_ = Lookup<InDeadTag>();
    DieRequests_ = Lookup<EnterDieTag>();
    Forwards_ = Lookup<CreatureForward>();
    Moves_ = Lookup<MonsterMove>();
    Bars_ = Lookup<ProgressBarComponent>();
    Summons_ = LookupBuffer<SummonEntities>();
    DataRequests_ = LookupBuffer<CreatureDataProcess>();
    Children_ = LookupBuffer<XChild>();
    Effects_ = Lookup<EffectProperties>();
    Kills_ = LookupBuffer<KillCountSave>();
}

void MonsterDeadSystem::OnUpdate() {
    if (Dying_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity g = global->Entity;
    const Entity cacheEntity = world.GetSingletonEntity<CacheProperties>();
    const bool dynamicExp = global->DynamicExpEnable();
    const bool dynamicGold = global->DynamicGoldEnable();
    // The kill counts sit on the global entity and are only read by the job; a death is reported
    // through MonsterDieEvent rather than by changing them here.
    const auto kills = Kills_.TryGet(g);
    auto writer = Commands().AsParallelWriter();

    Dying_.ParallelForEach([&](Entity e, int32_t index, EnterDieTag& request, const MonsterProperties& monster,
                               platform::ecs::DynamicBuffer<MonsterDropInfo> drops,
                               const platform::ecs::EntityTransform& transform, MaterialBlendOpacity& opacity,
                               MaterialFpsFactor& fps) {
        MonsterConfig row;
        if (!CacheHelper::GetMonsterConfig(monster.Id, cacheEntity, Cache_, row)) return;
        // A second request for a monster that is already dead stops here, so its drops, death
        // event and effect are not sent twice.
        if (Dead_.IsEnabled(e)) return;
        const CreatureProperties* creature = Rules_.Creatures.TryGet(e);
        if (!creature) return;
        // The request's flags steer several later steps: BanDrop the loot, BanTrigger the skills,
        // HitForward the effect's drift and FromHatch the message to the master.
        const EnterDieTag die = request;
        RuleWriter rules(writer, index);

        writer.SetComponentEnabled<EnterDieTag>(index, e, false);
        writer.SetComponentEnabled<InDeadTag>(index, e, true);
        // MonsterHitSystem sets this blend to 1 for its white flash, so a monster killed by a hit
        // would keep the flash if it were not cleared.
        opacity.Value = 0;
        fps.Value = 1;

        const KillCountSave* earlier = nullptr;
        if (kills.IsCreated())
            for (const KillCountSave& k : kills)
                if (k.MonsterId == row.Id) {
                    // The first entry with this id is used. If there is none, the pointer stays
                    // null, and a row that needs two or more kills drops nothing.
                    earlier = &k;
                    break;
                }
        const float3 pos = transform.Position;
        if (DropGateOpen(row.DropNeedKill, earlier) && !die.BanDrop) {
            int32_t place = 0;
            for (const MonsterDropInfo& drop : drops) {
                // Fixed experience or gold entries give way to the dynamic drop of the same kind.
                // They are skipped before the place number advances, so they leave no gap in the
                // ring.
                if ((dynamicExp && drop.IsExp) || (dynamicGold && drop.IsGold)) continue;
                DropItemCreateBuffer item;
                item.DropItemId = drop.ItemId;
                item.FromCreatureType = creature->Type;
                item.Pos = MonsterSteps::DropPlace(pos, place++, &app::MathHelper::GetCirclePos);
                item.Count = drop.ItemCount;
                writer.AppendToBuffer(index, g, item);
            }
            // The dynamic events take the first unused place: after three fixed items on places 0,
            // 1 and 2 this is place 3. Experience and gold share that point when both are sent.
            const float3 next = MonsterSteps::DropPlace(pos, place, &app::MathHelper::GetCirclePos);
            if (dynamicExp && monster.DynamicExpDropProb > 0)
                writer.AppendToBuffer(index, g,
                                      DynamicExpDropEvents{next, monster.DynamicExpDropProb, monster.DynamicExpFactor});
            if (dynamicGold && monster.DynamicGoldDropProb > 0)
                writer.AppendToBuffer(
                    index, g, DynamicGoldDropEvents{next, monster.DynamicGoldDropProb, monster.DynamicGoldFactor});
        }

        // The timer starts from zero here, and MonsterDestroySystem counts it up to the delay.
        // That system also requires InDeadTag, which was queued above.
        writer.SetComponent(index, e, MonsterDestroyTag{kRemovalDelay, 0});
        writer.SetComponentEnabled<MonsterDestroyTag>(index, e, true);

        BuffHelper::RemoveAllBuff(e, rules, Rules_);
        FactoryHelper::RemoveAllEffect(e, g, Children_, Effects_, writer, index);

        if (const auto summons = Summons_.TryGet(e); summons.IsCreated()) {
            for (const SummonEntities& s : summons) {
                // Summons that cannot take a death request are passed over. For the others a fresh
                // request is written before its tag is enabled, so flags from an earlier request
                // do not linger. With BanTrigger set they die without firing their own OnDead
                // skills. Being queued, these deaths are not handled within this pass, so a chain
                // of summons dies one level at a time.
                if (!DieRequests_.HasComponent(s.Value)) continue;
                EnterDieTag withMaster;
                withMaster.BanTrigger = true;
                writer.SetComponent(index, s.Value, withMaster);
                writer.SetComponentEnabled<EnterDieTag>(index, s.Value, true);
            }
        }

        // This comes after the call that removes the buffs, and is left out for monsters that die
        // along with their master.
        if (!die.BanTrigger) SkillHelper::DoSkillTrigger(e, SkillTriggerData(app::ESkillTrigger::OnDead), rules, Rules_);

        if (const ProgressBarComponent* bar = Bars_.TryGet(e)) {
            // The bar is a separate entity and may already be gone, so its destruction is
            // requested only if it still exists. The component is switched off in either case.
            if (world.Exists(bar->Value)) writer.AppendToBuffer(index, g, EntityDestroyBuffer{bar->Value});
            writer.SetComponentEnabled<ProgressBarComponent>(index, e, false);
        }

        // The event is sent whether or not the drop gate opened, so deaths with BanDrop set are
        // reported as well.
        writer.AppendToBuffer(index, g, MonsterDieEvent{monster.SpawnPointId, row.CollisionType, creature->Type,
                                                        monster.Id});

        if (Rules_.HybridActions.HasBuffer(e)) {
            HybridActionBuffer hide{};
            hide.HybridActionType = HybridActionType::SetActive;
            hide.Value = false;
            writer.AppendToBuffer(index, e, hide);
            writer.SetBufferEnabled<HybridActionBuffer>(index, e, true);
        }

        EffectCreateBuffer effect;
        effect.ResourceId = row.DieResId;
        effect.Caster = e;
        effect.Pos = pos;
        effect.Scale = transform.Scale;
        const CreatureForward* forward = Forwards_.TryGet(e);
        // A monster without a CreatureForward component gets an unflipped effect.
        effect.FlipToLeft = forward && forward->LookingLeft;
        effect.MoveData.Enable = true;
        effect.MoveData.Speed = kDeathEffectSpeed;
        effect.MoveData.Forward = die.HitForward;
        writer.AppendToBuffer(index, g, effect);

        CreatureDataProcess hideRequest;
        hideRequest.Type = ECreatureDataProcess::SetActive;
        hideRequest.BoolValue = false;
        writer.AppendToBuffer(index, e, hideRequest);
        writer.SetBufferEnabled<CreatureDataProcess>(index, e, true);

        if (row.DieSound >= 1) writer.AppendToBuffer(index, g, PlaySoundBuffer{row.DieSound, false, false});

        const Entity master = creature->SummonParent;
        // A master is told only while it still has its creature data and a request buffer to
        // receive the message; otherwise this step is skipped.
        if (Rules_.Creatures.HasComponent(master) && DataRequests_.HasBuffer(master)) {
            const MonsterMove* move = Moves_.TryGet(e);
            // Only a summon in Round mode asks for the others to be spaced out again, and not when
            // its death came from a hatch. That request is appended ahead of the death notice, so
            // the master's buffer holds them in this order.
            if (!die.FromHatch && move && move->Mode == app::EMonsterMoveMode::Round) {
                CreatureDataProcess respread;
                respread.Type = ECreatureDataProcess::ResetSummonsAroundAngle;
                respread.EntityValue = e;
                writer.AppendToBuffer(index, master, respread);
            }
            CreatureDataProcess gone;
            gone.Type = ECreatureDataProcess::SummonEntitiesDie;
            gone.EntityValue = e;
            writer.AppendToBuffer(index, master, gone);
            writer.SetBufferEnabled<CreatureDataProcess>(index, master, true);
        }
    });
}

}  // namespace battle
