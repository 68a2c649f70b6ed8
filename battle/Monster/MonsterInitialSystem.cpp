/*
 * Finishes monsters that still carry MonsterInitTag. OnUpdate works out the values shared by the
 * frame, such as luck and the drop cutoff, and then takes each tagged monster through drops, spawn
 * ordinals, skills and birth. Nearly everything is queued in the command buffer or appended to
 * buffers on the global entity, while the spawn counters and DefaultMatrixScale are written at
 * once. Removing the tag is what makes the set-up happen once per monster.
 */
#include "battle/Monster/MonsterInitialSystem.h"

#include <cmath>
#include <memory>

#include "app/Game/FightData.h"
#include "app/Game/MonsterDeploy.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Monster/MonsterDisableShadow.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterInitTag.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

namespace {

using platform::ecs::Entity;
using platform::engine::float3;

// A boss's born effect is drawn at this scale, whatever the boss's own.
constexpr float kBossBornEffectScale = 2.5f;
// Locks of the born phase; they run out by themselves.
constexpr float kBornLockSeconds = 3.0f;
// No random drops in the mission's last second.
constexpr float kDropCutoffSeconds = 1.0f;

// Length of the column's xyz part, which is the scale along that axis even when the matrix also
// rotates. The sign of a mirrored axis is lost.
float AxisLength(platform::engine::float4 c) { return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z); }

// One roll on one drop cell. A roll that fails or yields no item adds nothing; otherwise the two
// flags mark experience and gold, and both stay false for other items.
void AddDrop(platform::ecs::CommandBuffer& cmd, Entity monster, const std::vector<std::vector<int32_t>>& cell,
             float luck) {
    std::shared_ptr<const app::DropItemDeploy> item;
    int32_t count = 0;
    if (!app::MonsterDeploy::RandomDropItem(cell, luck, item, count) || !item) return;
    cmd.AppendToBuffer(monster, MonsterDropInfo{item->Action == app::EDropItemAction::AddExp,
                                                item->Action == app::EDropItemAction::AddGold, item->id, count});
}

// Scans the whole list, so several entries with the same Index all drop from the same monster.
// Each gives one piece, flagged as neither experience nor gold.
void AddScriptedDrops(platform::ecs::CommandBuffer& cmd, Entity monster, auto list, int32_t ordinal) {
    for (int32_t i = 0; i < list.Length(); ++i)
        if (list[i].Index == ordinal) cmd.AppendToBuffer(monster, MonsterDropInfo{false, false, list[i].Value, 1});
}

}  // namespace

void MonsterInitialSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Monsters_ = Query<MonsterProperties, const CreatureProperties, const platform::ecs::EntityTransform>();
    Monsters_.WithAll<MonsterInitTag>();
    Rules_ = RuleLookups(w);
    PostMatrices_ = Lookup<platform::ecs::PostMatrix>();
    ShadowBans_ = Lookup<MonsterDisableShadow>();
    Tilings_ = Lookup<MaterialTiling>();
    Offsets_ = Lookup<MaterialOffset>();
    Actions_ = LookupBuffer<HybridActionBuffer>();
    Forwards_ = Lookup<CreatureForward>();
    Velocities_ = Lookup<platform::physics::BodyVelocity>();
}

void MonsterInitialSystem::OnUpdate() {
    if (Monsters_.IsEmpty()) return;
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheProperties>());
    // Leaving before the loop keeps the tags in place, so the same monsters are tried again on the
    // next update.
    if (!global || !cache) return;
    GlobalAspect& g = *global;
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    const bool heroHearsEvents = world.HasBuffer<UIUpdateBuffer>(hero);
    platform::ecs::CommandBuffer& cmd = Commands();
    // Read once from the hero, so all monsters set up in this frame roll with the same luck.
    const float luck = BuffHelper::GetBuffAddFactor(hero, app::BuffType::Lucky, 0, 0, 0, false, Rules_);
    // With a total of 300 seconds, a monster set up at 298.9 still rolls and one at 299 does not.
    // Scripted drops ignore this limit.
    const bool randomDrops = g.MissionTime() < g.TotalMissionTime() - kDropCutoffSeconds;

    Monsters_.ForEach([&](Entity e, MonsterProperties& monster, const CreatureProperties& creature,
                          const platform::ecs::EntityTransform& transform) {
        // Queued before the row is looked up, so a monster whose id has no row is not retried each
        // frame. It gets none of the steps below.
        cmd.RemoveComponent<MonsterInitTag>(e);
        MonsterConfig row;
        if (!cache->GetMonsterConfig(monster.Id, row)) return;

        // Keeps the template's own scale for MonsterHitUpdateSystem, which multiplies its squash
        // factors onto it. It has to be stored before a hit overwrites the matrix.
        if (const auto* post = PostMatrices_.TryGet(e))
            monster.DefaultMatrixScale = {AxisLength(post->Value.c0), AxisLength(post->Value.c1),
                                          AxisLength(post->Value.c2)};
        else
            monster.DefaultMatrixScale = {1, 1, 1};

        const float3 pos = transform.Position;
        if (row.ShowHp) cmd.AppendToBuffer(g.Entity, ProgressBarCreateBuffer{pos, 1.0f, e});
        if (!ShadowBans_.IsEnabled(e))
            cmd.AppendToBuffer(g.Entity, ShadowCreateBuffer{e, row.ShadowYOffset, row.ShadowXOffset, transform.Scale});

        if (randomDrops) {
            if (const auto deploy = app::MonsterDeploy::GetDeploy(monster.Id)) {
                AddDrop(cmd, e, deploy->Drop1, luck);
                AddDrop(cmd, e, deploy->Drop2, luck);
                AddDrop(cmd, e, deploy->Drop3, luck);
            }
        }

        // The counters are written straight into the global record, so monsters set up in one
        // frame take consecutive ordinals.
        if (creature.Type == app::ECreatureType::Boss) {
            // The ordinal is the count before this boss is added, so the drops must be looked up
            // before the counter moves on.
            AddScriptedDrops(cmd, e, g.BossDropItems, g.RefreshedBossCount());
            g.SetRefreshedBossCount(g.RefreshedBossCount() + 1);
        } else if (creature.SummonParent.IsNull() && creature.Type != app::ECreatureType::Fence &&
                   creature.Type != app::ECreatureType::Servant) {
            // Summons, fences and servants take no ordinal, so they neither receive scripted drops
            // nor shift the numbering for the monsters after them.
            AddScriptedDrops(cmd, e, g.NormalDropItems, g.RefreshMonsterCount());
            g.SetRefreshMonsterCount(g.RefreshMonsterCount() + 1);
        }

        RuleWriter writer(cmd);
        // The row's own skills come first and the extra skills of the creature type follow. All of
        // them use this monster's attack value and its spawn position.
        for (const int32_t skill : {row.Skill1, row.Skill2, row.Skill3, row.Skill4, row.Skill5})
            SkillHelper::AddSkill(g.Entity, e, skill, creature.AtkValue, pos, writer);
        switch (creature.Type) {
        case app::ECreatureType::Small:
            for (const int32_t skill : app::FightData::SmallSkills)
                SkillHelper::AddSkill(g.Entity, e, skill, creature.AtkValue, pos, writer);
            break;
        case app::ECreatureType::Elite:
            for (const int32_t skill : app::FightData::EliteSkills)
                SkillHelper::AddSkill(g.Entity, e, skill, creature.AtkValue, pos, writer);
            break;
        case app::ECreatureType::Boss:
            for (const int32_t skill : app::FightData::BossSkills)
                SkillHelper::AddSkill(g.Entity, e, skill, creature.AtkValue, pos, writer);
            break;
        case app::ECreatureType::Servant:
            // The list is shared by all servants, so entries are matched by row id, and a servant
            // with several entries gets several skills.
            for (const auto& entry : app::FightData::ServantSkills)
                if (entry.MonsterId == row.Id)
                    SkillHelper::AddSkill(g.Entity, e, entry.SkillId, creature.AtkValue, pos, writer);
            break;
        default:
            break;
        }

        // A row with a born effect starts locked and in its born phase; one without is active at
        // once and gets its contact damage here.
        if (row.BornResId >= 1) {
            EffectCreateBuffer effect;
            effect.ResourceId = row.BornResId;
            effect.Pos = pos;
            effect.Scale = creature.Type == app::ECreatureType::Boss ? kBossBornEffectScale : transform.Scale;
            cmd.AppendToBuffer(g.Entity, effect);
            if (!row.IsServant)
                CreatureHelper::ProcessMasterActive(false, e, *cache, creature, Tilings_, Offsets_, Actions_,
                                                    Forwards_, Velocities_, cmd);
            // Setting the value does not switch an enableable component on, so each lock needs
            // both commands. MonsterMoveSystem holds a monster still while DisableMoveTag or
            // InBornTag is enabled.
            cmd.SetComponent(e, DisableMoveTag{0, kBornLockSeconds});
            cmd.SetComponentEnabled<DisableMoveTag>(e, true);
            cmd.SetComponent(e, DisableHurtTag{0, kBornLockSeconds});
            cmd.SetComponentEnabled<DisableHurtTag>(e, true);
            // Unlike the two locks above, this one is given no duration here.
            cmd.SetComponentEnabled<DisableAutoTargetTag>(e, true);
            cmd.SetComponent(e, InBornTag{row.BornTime});
            cmd.SetComponentEnabled<InBornTag>(e, true);
        } else {
            cmd.SetComponentEnabled<CollisionDamage>(e, true);
            // The event needs a buffer on the hero to land in, hence the check made before the
            // loop. A boss with a born effect sends no event from here.
            if (creature.Type == app::ECreatureType::Boss && heroHearsEvents) {
                UIUpdateBuffer born;
                born.Type = UIEventToTS::OnBossBorn;
                born.Param1 = row.Id;
                cmd.AppendToBuffer(hero, born);
            }
        }
    });
}

}  // namespace battle
