/*
 * Exchanges data between the running battle and the scripts once per update, in a fixed order.
 * Queued UIUpdateBuffer events become UIDataTransfer sends first, then the commands in
 * UIDataTransfer::UIEvents are executed and emptied, and last the polled fields are refreshed and
 * the time and boss status sent. Most entity changes go through the command buffer; the hero's
 * level, resumed health and damage rows are written directly, so the refresh already shows the
 * last two in the same update. Learning a skill is only queued here, in LearnSkillBuffer.
 */
#include "battle/UI/UISystem.h"

#include <string>

#include "app/Debug/Dbg.h"
#include "app/Game/ESkillTrigger.h"
#include "app/Utility/MathHelper.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/UI/UIDataTransfer.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;

namespace {

int32_t ToInt(double d) { return app::MathHelper::ToInt(d); }

// Serves the error text of HandleEvent. Since every named kind but None has a case there, it is
// reached with None or a value outside the enum, such as 18, which prints as "18".
std::string KindName(UIEventToTS type) {
    if (type == UIEventToTS::None) return "None";
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace

// Monsters_ demands a transform because a conversion needs the position; Living_ does not, so the
// save data also counts monsters without one.
void UISystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Monsters_ = Query<const CreatureProperties, const MonsterProperties, const EntityTransform>();
    Living_ = Query<const MonsterProperties, const CreatureProperties>();
    Dead_ = Lookup<InDeadTag>();
    Rules_ = RuleLookups(GetWorld());
}

void UISystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    // Points into the local optional above, so it must not be kept beyond this update. Null means
    // no cache, and each user handles that itself.
    const CacheAspect* cacheRows = cache ? &*cache : nullptr;

    // The hero's transform is taken once, and every command of this update works from that
    // position.
    Hero hero;
    hero.Entity = world.GetSingletonEntity<LocalPlayerTag>();
    if (hero.Entity.IsNull()) return;
    if (const auto* t = world.TryGetComponent<EntityTransform>(hero.Entity)) hero.Transform = *t;

    // Last queued first; each event reaches the scripts before the next one is read, so a listener
    // may answer with commands that run below in this same update.
    auto events = world.GetSingletonBuffer<UIUpdateBuffer>();
    if (events.IsCreated()) {
        for (int32_t i = events.Length() - 1; i >= 0; --i) {
            // Copied out and removed before it is handled, so the reference into the buffer is not
            // needed while scripts run.
            const UIUpdateBuffer event = events[i];
            events.RemoveAt(i);
            HandleEvent(event, *global, cacheRows);
        }
    }

    // No script runs during the walk, so the list cannot change under it.
    for (const UIEventData_ToCSharp& command : UIDataTransfer::UIEvents) Execute(command, hero, *global, cacheRows);
    // Emptying comes after the walk and before the two sends below, so a command queued by their
    // listeners waits for the next update instead of being lost.
    UIDataTransfer::UIEvents.clear();

    // Refreshed before the sends, so a listener that reads the polled fields finds this update's
    // values.
    RefreshPolledState(hero, *global);
    UIDataTransfer::SyncGlobalTime(global->MissionTime());
    UIDataTransfer::SyncBossStatus(global->CurrBossCount() > 0, global->CurrBossId(), global->CurrBossHpPercent());
}

// Maps each queued kind to its sender. Two kinds send nothing: SmallMonsterToElite changes the
// battle itself and is skipped without a cache, and TS_MissionTimeRate sets the time factor.
void UISystem::HandleEvent(const UIUpdateBuffer& e, GlobalAspect& global, const CacheAspect* cache) {
    switch (e.Type) {
        case UIEventToTS::Gold: UIDataTransfer::UpdateGold(ToInt(e.Param1)); break;
        case UIEventToTS::Exp: UIDataTransfer::UpdateExp(ToInt(e.Param1)); break;
        case UIEventToTS::OnKillMonster: UIDataTransfer::KillMonster(ToInt(e.Param1), ToInt(e.Param2)); break;
        case UIEventToTS::Dead: UIDataTransfer::Dead(); break;
        case UIEventToTS::SkillGox: UIDataTransfer::OpenSkillBox(); break;
        case UIEventToTS::GoldBox: UIDataTransfer::OpenGoldBox(); break;
        case UIEventToTS::AddItem: UIDataTransfer::PickupItem(ToInt(e.Param1), ToInt(e.Param2)); break;
        case UIEventToTS::OnPickupMapItem: UIDataTransfer::OnPickupMapItem(ToInt(e.Param1), ToInt(e.Param2)); break;
        case UIEventToTS::OnBattleNotice: UIDataTransfer::OnBattleNotice(ToInt(e.Param1)); break;
        case UIEventToTS::OnBossBorn: UIDataTransfer::OnBossBorn(ToInt(e.Param1)); break;
        case UIEventToTS::OnBossDead: UIDataTransfer::OnBossDead(ToInt(e.Param1)); break;
        case UIEventToTS::SmallMonsterToElite:
            if (cache) SmallMonsterToElite(global, *cache);
            break;
        case UIEventToTS::TS_MaxSkillTypeCount: UIDataTransfer::AddMaxSkillTypeCount(ToInt(e.Param1)); break;
        case UIEventToTS::TS_MissionTimeRate: {
            // Param1 is an offset from the normal factor 1: 0.5 gives 1.5. A result of zero or
            // less, as from -1, becomes 0.1, so the factor stays positive.
            const float r = app::MathHelper::ToFloat(e.Param1) + 1.0f;
            global.SetTimeFactor(r > 0 ? r : 0.1f);
            break;
        }
        case UIEventToTS::TS_UpgradeReselect: UIDataTransfer::AddUpgradeReselectCount(ToInt(e.Param1)); break;
        case UIEventToTS::TS_TotalReselect: UIDataTransfer::AddTotalReselectCount(ToInt(e.Param1)); break;
        case UIEventToTS::TS_UpgradeLearnSkillCount: UIDataTransfer::AddUpgradeLearnCountAdd(ToInt(e.Param1)); break;
        default: app::Dbg::LogError("位置的UIEventToTs:{0}", KindName(e.Type)); break;
    }
}

// Replaces at most one living small monster with its elite form, the first in query order that has
// one. The spawn and the removal are both recorded in the command buffer, so the query is not
// changed while it is walked.
void UISystem::SmallMonsterToElite(GlobalAspect& global, const CacheAspect& cache) {
    platform::ecs::CommandBuffer& cmd = Commands();
    bool converted = false;
    Monsters_.ForEach([&](Entity e, const CreatureProperties& creature, const MonsterProperties& monster,
                          const EntityTransform& transform) {
        // The walk is not broken off after a hit; the flag turns the remaining calls into no-ops.
        if (converted || creature.Type != app::ECreatureType::Small) return;
        // The tag must be present and disabled. A monster without the component is passed over
        // too, unlike in CollectionSaveData.
        if (!Dead_.HasComponent(e) || Dead_.IsEnabled(e)) return;
        MonsterConfig row;
        // A row without an elite id does not end the search; the next monster gets its turn,
        // because converted is set only after every check has passed.
        if (!cache.GetMonsterConfig(monster.Id, row) || row.EliteId < 1) return;
        converted = true;
        // The elite takes over place, properties and team, but starts at full health whatever the
        // small monster had left.
        MonsterCreateBuffer request;
        request.MonsterId = row.EliteId;
        request.BornPos = transform.Position;
        request.Props = creature.Props;
        request.TeamId = creature.AtkValue.Team;
        request.HpPercent = 1.0f;
        request.IsBoss = false;
        request.IsElite = true;
        cmd.AppendToBuffer(global.Entity, request);
        // The values are recorded before the component is enabled, so it becomes active with them
        // in place.
        cmd.SetComponent(e, MonsterDelayDestroy{0.1f, 0});
        cmd.SetComponentEnabled<MonsterDelayDestroy>(e, true);
    });
}

// Runs one script command. The meaning of Param1 to Param4 depends on the command: an id for
// RemoveSkill, a percentage for AddHp, three health values for ResumeFightHp.
void UISystem::Execute(const UIEventData_ToCSharp& c, const Hero& hero, GlobalAspect& global,
                       const CacheAspect* cache) {
    auto& world = GetWorld();
    platform::ecs::CommandBuffer& cmd = Commands();
    const Entity h = hero.Entity;
    switch (c.Command) {
        case UIEventToCSharp::AddSkill: AddSkill(c, hero, global, cache); break;
        case UIEventToCSharp::RemoveSkill: SkillHelper::RemoveSkill(global.Entity, h, c.Param1, cmd); break;
        case UIEventToCSharp::ClearAllSkill: SkillHelper::RemoveAllSkill(global.Entity, h, cmd, Rules_); break;
        case UIEventToCSharp::Revive: cmd.SetComponentEnabled<EnterReviveTag>(h, true); break;
        case UIEventToCSharp::UpgradeLevel: UpgradeLevel(c, hero, global, cache); break;
        case UIEventToCSharp::AddDropItem: {
            // Without a facing there is no direction to place the item in, so the command ends
            // with an error.
            const auto* forward = world.TryGetComponent<CreatureForward>(h);
            if (!forward) {
                app::Dbg::LogError("UI SYSTEM AddDropItem Error, no component CreatureForward");
                break;
            }
            DropItemCreateBuffer request;
            request.DropItemId = c.Param1;
            request.FromCreatureType = app::ECreatureType::None;
            // Param2 is the distance ahead of the hero: from (10, 0, 0) facing (1, 0, 0), a value
            // of 3 gives (13, 0, 0).
            request.Pos = hero.Transform.Position + forward->FaceForward * static_cast<float>(c.Param2);
            request.Count = 1;
            request.AvoidObstacle = false;
            request.RandomRange = 0.2f;
            cmd.AppendToBuffer(global.Entity, request);
            break;
        }
        // InPause is the state that RefreshPolledState publishes. Pause and UnPause set it both
        // ways, while each only raises its own tag.
        case UIEventToCSharp::Pause:
            global.SetInPause(true);
            global.SetPauseTag(true);
            break;
        case UIEventToCSharp::UnPause:
            global.SetInPause(false);
            global.SetUnPauseTag(true);
            break;
        case UIEventToCSharp::ClearPlayerDps: {
            auto rows = world.GetBuffer<LocalPlayerDpsBuffer>(h);
            if (!rows.IsCreated()) break;
            // Keeps every source's row but restarts its damage and clock, so the refresh later in
            // this update finds no elapsed time and publishes a rate of 0.
            for (int32_t i = 0; i < rows.Length(); ++i) rows[i] = {rows[i].SummonId, 0, global.Time()};
            break;
        }
        case UIEventToCSharp::ResumeFightHp:
            if (auto* creature = world.TryGetComponent<CreatureProperties>(h)) {
                // Written straight into the component, so RefreshPolledState reports the restored
                // health in this same update.
                creature->CurHp = c.Param1;
                creature->MaxHp = c.Param2;
                creature->ExtraHp = c.Param3;
            }
            break;
        case UIEventToCSharp::CollectionSaveData: CollectionSaveData(global); break;
        case UIEventToCSharp::RequestSkillList: RequestSkillList(h); break;
        case UIEventToCSharp::AddHp: {
            CreatureDataProcess cure;
            cure.Type = ECreatureDataProcess::Cure;
            // Param1 is in percent: 30 becomes 0.3.
            cure.AddPercent = static_cast<float>(c.Param1) / 100.0f;
            cmd.AppendToBuffer(h, cure);
            // Appending is not enough; the buffer is also an enableable component and has to be
            // switched on.
            cmd.SetBufferEnabled<CreatureDataProcess>(h, true);
            break;
        }
        default: break;  // None, CloseSkillPanel, GemEffect and unknown values do nothing here
    }
}

// Queues the choice and shows the upgrade effect on whoever it is for: Param2 is the servant's
// monster id, or 0 for the hero.
void UISystem::AddSkill(const UIEventData_ToCSharp& c, const Hero& hero, GlobalAspect& global,
                        const CacheAspect* cache) {
    auto& world = GetWorld();
    platform::ecs::CommandBuffer& cmd = Commands();
    // Queued before anything can return, so a missing cache or config row costs only the effect,
    // not the choice.
    cmd.AppendToBuffer(hero.Entity, LearnSkillBuffer{c.Param1, c.Param2, c.Param3, c.Param4, false});
    if (!cache) return;
    if (c.Param2 != 0) {
        MonsterConfig row;
        if (!cache->GetMonsterConfig(c.Param2, row)) return;
        auto summons = world.GetBuffer<SummonEntities>(hero.Entity);
        if (!summons.IsCreated()) return;
        // Every present summon with the id gets the effect. A servant still to be summoned is not
        // in the list and gets none.
        for (int32_t i = 0; i < summons.Length(); ++i) {
            const Entity summon = summons[i].Value;
            const auto* monster = world.TryGetComponent<MonsterProperties>(summon);
            if (!monster || monster->Id != c.Param2) continue;
            EffectCreateBuffer effect;
            effect.ResourceId = row.UpgradeEffectId;
            effect.Parent = summon;
            cmd.AppendToBuffer(global.Entity, effect);
        }
        return;
    }
    const auto* player = world.TryGetComponent<PlayerProperties>(hero.Entity);
    PlayerConfig row;
    if (!player || !cache->GetPlayerConfig(player->Id, row)) return;
    EffectCreateBuffer effect;
    effect.ResourceId = row.UpgradeEffect;
    effect.Parent = hero.Entity;
    cmd.AppendToBuffer(global.Entity, effect);
}

// Fires the level-up trigger, stores the new level and the experience needed, then plays effect
// and sound. Only the last part needs the cache, so its absence does not hold back the level.
void UISystem::UpgradeLevel(const UIEventData_ToCSharp& c, const Hero& hero, GlobalAspect& global,
                            const CacheAspect* cache) {
    auto& world = GetWorld();
    platform::ecs::CommandBuffer& cmd = Commands();
    SkillHelper::DoSkillTrigger(hero.Entity, SkillTriggerData(app::ESkillTrigger::OnLevelUp), cmd, Rules_);
    // The tag is changed directly and not through the command buffer, so later readers in this
    // update see the new level.
    if (auto* tag = world.TryGetComponent<LocalPlayerTag>(hero.Entity)) {
        tag->Level = c.Param1;
        tag->NeedExp = c.Param2;
    }
    const auto* player = world.TryGetComponent<PlayerProperties>(hero.Entity);
    PlayerConfig row;
    if (!cache || !player || !cache->GetPlayerConfig(player->Id, row)) return;
    // An id below 1 means no effect is configured, and the same holds for the sound below.
    if (row.UpgradeEffect >= 1) {
        EffectCreateBuffer effect;
        effect.ResourceId = row.UpgradeEffect;
        effect.Scale = hero.Transform.Scale;
        effect.Parent = hero.Entity;
        cmd.AppendToBuffer(global.Entity, effect);
    }
    if (row.UpgradeSound >= 1) cmd.AppendToBuffer(global.Entity, PlaySoundBuffer{row.UpgradeSound, false, false});
}

// Answers the save command with one row per monster id and its count: two monsters of id 7 and one
// of id 9 give counts 2 and 1. The list is cleared first, so repeated requests do not add up.
void UISystem::CollectionSaveData(const GlobalAspect& global) {
    auto& infos = UIDataTransfer::MonsterInfos;
    infos.clear();
    Living_.ForEach([&](Entity e, const MonsterProperties& monster, const CreatureProperties& creature) {
        if (creature.AtkValue.Team == ETeamId::Player) return;
        // A monster without the tag counts as living; only an enabled tag excludes it.
        if (Dead_.HasComponent(e) && Dead_.IsEnabled(e)) return;
        for (app::TSMonsterInfo& info : infos) {
            if (info.MonsterId == monster.Id) {
                ++info.Count;
                return;
            }
        }
        // The first monster met with an id also supplies the creature type of its row.
        infos.push_back({monster.Id, 1, creature.Type});
    });
    UIDataTransfer::TotalDropExp = global.TotalDropExp();
    UIDataTransfer::TotalDropGold = global.TotalDropGold();
}

// Lists each skill id once per layer: skill 5 at layer 3 gives 5, 5, 5, and layer 0 gives nothing.
void UISystem::RequestSkillList(Entity hero) {
    auto& world = GetWorld();
    // Cleared before the buffer check, so a hero without skills yields an empty list and not the
    // previous answer.
    UIDataTransfer::SkillList.clear();
    auto skills = world.GetBuffer<SkillEntities>(hero);
    if (!skills.IsCreated()) return;
    for (int32_t i = 0; i < skills.Length(); ++i) {
        const auto* skill = world.TryGetComponent<SkillProperties>(skills[i].Value);
        // Bound skills and skills with a root skill are left out, so the list holds only
        // root-level entries.
        if (!skill || skill->RootSkillId != 0 || skill->StartInfo.IsBindSkill) continue;
        for (int32_t n = 0; n < skill->CurrLayer; ++n) UIDataTransfer::SkillList.push_back(skill->Id);
    }
}

// Copies the hero's and the battle's current values into the shared fields. Where the hero lacks
// the health or facing component, the last published value stays.
void UISystem::RefreshPolledState(const Hero& hero, const GlobalAspect& global) {
    auto& world = GetWorld();
    if (const auto* creature = world.TryGetComponent<CreatureProperties>(hero.Entity))
        UIDataTransfer::SetHpInfo(creature->CurHp, creature->MaxHp, creature->ExtraHp);
    // Passed on without a check, because SetItemArrows treats a missing buffer as empty.
    UIDataTransfer::SetItemArrows(world.GetBuffer<PlayerMapItemInfo>(hero.Entity));
    UIDataTransfer::PlayerPos = hero.Transform.Position;
    UIDataTransfer::CurBossCount = global.CurrBossCount();
    if (const auto* forward = world.TryGetComponent<CreatureForward>(hero.Entity))
        UIDataTransfer::PlayerFace = forward->FaceForward;
    UIDataTransfer::InPause = global.InPause();
    UIDataTransfer::CameraFov = global.CameraFov();

    auto rows = world.GetBuffer<LocalPlayerDpsBuffer>(hero.Entity);
    if (!rows.IsCreated()) return;
    for (int32_t i = 0; i < rows.Length(); ++i) {
        const LocalPlayerDpsBuffer& row = rows[i];
        // The rate is an average since the row's start: 500 damage over 4 s gives 125.
        const float elapsed = global.Time() - row.DpsStartTime;
        // A row that starts this frame has had no time yet: no rate rather than a division by zero.
        const float dps = elapsed > 0 ? row.DpsTotalDamage / elapsed : 0.0f;
        bool found = false;
        // SummonId is the key. A known source is updated in place and keeps its position in the
        // list; a source whose row has gone keeps its last figures until UIDataTransfer::Clear.
        for (DpsInfo& info : UIDataTransfer::Dps) {
            if (info.SummonId != row.SummonId) continue;
            info.Dps = dps;
            info.Damage = row.DpsTotalDamage;
            found = true;
            break;
        }
        // A source seen for the first time is appended, even when its rate is still 0.
        if (!found) UIDataTransfer::Dps.push_back({row.SummonId, dps, row.DpsTotalDamage});
    }
}

}  // namespace battle
