// A small real world for the combat rules: a global entity with every queue, a config cache built
// from in-memory rows, an empty template, and builders for creatures, buffs and skills.
#pragma once

#include <memory>
#include <vector>

#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/DisableBuffTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/BuiltinComponents.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/World.h"

namespace battle::test {

// The constructor builds the three entities, a test fills the row vectors and calls PublishRows,
// and G, C and L then give the rules their views of the same World. Creature has to come before
// Buff and Skill, because both append to lists that Creature puts on the owner. The builders write
// to the World directly, so their results are visible at once, with no playback.
struct RulesWorld {
    using Entity = platform::ecs::Entity;

    platform::ecs::World W;
    Entity Global;
    Entity Cache;
    Entity Empty;
    // Each PublishRows call builds its tables from whole vectors, so a test can add rows later and
    // publish again.
    std::vector<BuffConfig> BuffRows;
    std::vector<SkillConfig> SkillRows;
    std::vector<BulletConfig> BulletRows;
    std::vector<ElementConfig> ElementRows;
    std::vector<BulletBehaviourConfig> BehaviourRows;

    RulesWorld() {
        // Made first because the GlobalPrefabs component below stores this handle.
        Empty = W.CreateEntity();
        W.AddComponent(Empty, platform::ecs::TemplateTag{});
        Global = W.CreateEntity();
        // A fixed seed index makes random draws repeat from run to run, so a test can predict the
        // seed's next value.
        W.AddComponent(Global, app::RandomSeed::FromIndex(5));
        // The rules put their requests in these buffers. Nothing in this struct drains them, so a
        // test can still read a request after the command buffer was played back.
        W.AddBuffer<EntityDestroyBuffer>(Global);
        W.AddBuffer<BulletCreateBuffer>(Global);
        W.AddBuffer<EffectCreateBuffer>(Global);
        W.AddBuffer<EffectDestroyBuffer>(Global);
        W.AddBuffer<DropItemCreateBuffer>(Global);
        W.AddBuffer<SummonMonsterCreateBuffer>(Global);
        W.AddBuffer<MonsterCreateBuffer>(Global);
        W.AddBuffer<ProgressBarCreateBuffer>(Global);
        W.AddBuffer<ShadowCreateBuffer>(Global);
        W.AddBuffer<SetEntityAlphaBuffer>(Global);
        W.AddBuffer<PlaySoundBuffer>(Global);
        W.AddBuffer<PlayCameraShakeBuffer>(Global);
        W.AddBuffer<ControllerShakeBuffer>(Global);
        W.AddBuffer<SpawnFormationBuffer>(Global);
        W.AddBuffer<DamageNumberCreateBuffer>(Global);
        W.AddBuffer<CreateBuffData>(Global);
        W.AddBuffer<CreateSkillBuffer>(Global);
        W.AddBuffer<RemoveSkillBuffer>(Global);
        W.AddBuffer<MonsterDieEvent>(Global);
        W.AddBuffer<DynamicExpDropEvents>(Global);
        W.AddBuffer<DynamicGoldDropEvents>(Global);
        W.AddBuffer<NormalDropItems>(Global);
        W.AddBuffer<BossDropItems>(Global);
        W.AddBuffer<PlayerFeatures>(Global);
        W.AddBuffer<KillCountSave>(Global);
        W.AddBuffer<ResourceBuffer>(Global);
        GlobalPrefabs prefabs;
        prefabs.Empty = Empty;
        W.AddComponent(Global, prefabs);
        // These start with default values; a test sets the field it depends on, such as
        // GlobalData's Time.
        W.AddComponent(Global, GlobalData{});
        W.AddComponent(Global, GlobalMonsterPauseData{});
        W.AddComponent(Global, DynamicExpData{});
        W.AddComponent(Global, DynamicGoldData{});
        W.AddComponent(Global, GlobalBossInfo{});
        Cache = W.CreateEntity();
        W.AddComponent(Cache, HitEffectConfig{});
        // Added without tables; PublishRows fills in the pointers.
        W.AddComponent(Cache, CacheProperties{});
    }

    // Puts the rows in the cache; call after filling the row vectors.
    void PublishRows() {
        // A reference into the stored component, so the assignments below change the cache in
        // place.
        CacheProperties& p = W.GetComponent<CacheProperties>(Cache);
        // A new table replaces the pointer and the old table is not edited, so a holder of the
        // earlier shared_ptr keeps the rows it had.
        p.BuffConfig = std::make_shared<const CacheBuffConfig>(CacheBuffConfig{BuffRows});
        p.SkillConfig = std::make_shared<const CacheSkillConfig>(CacheSkillConfig{SkillRows});
        p.BulletConfig = std::make_shared<const CacheBulletConfig>(CacheBulletConfig{BulletRows});
        p.ElementConfig = std::make_shared<const CacheElementConfig>(CacheElementConfig{ElementRows});
        p.BulletBehaviourConfig =
            std::make_shared<const CacheBulletBehaviourConfig>(CacheBulletBehaviourConfig{BehaviourRows});
        // There are no row vectors for these three. Default-built tables keep the pointers
        // non-null.
        p.MonsterConfig = std::make_shared<const CacheMonsterConfig>();
        p.PlayerConfig = std::make_shared<const CachePlayerConfig>();
        p.DropItemConfig = std::make_shared<const CacheDropItemConfig>();
    }

    // The result of TryGet is dereferenced without a check, which relies on the constructor having
    // given the entity what the aspect looks up.
    GlobalAspect G() { return *GlobalAspect::TryGet(W, Global); }
    CacheAspect C() { return *CacheAspect::TryGet(W, Cache); }
    RuleLookups L() { return RuleLookups(W); }
    // Refers to the live seed. To compare before and after a rule, copy it first, because the
    // reference shows later steps too.
    app::RandomSeed& Random() { return W.GetComponent<app::RandomSeed>(Global); }

    // A creature with the parts the rules read.
    Entity Creature(app::ECreatureType type = app::ECreatureType::Small, Entity summonParent = {},
                    int32_t summonMonsterId = 0) {
        const Entity e = W.CreateEntity();
        CreatureProperties p;
        p.Type = type;
        p.SummonParent = summonParent;
        p.SummonMonsterId = summonMonsterId;
        // Starts at full health, 1000 of 1000.
        p.MaxHp = p.CurHp = 1000;
        W.AddComponent(e, p);
        W.AddComponent(e, platform::ecs::EntityTransform{});
        W.AddComponent(e, CreatureMove{});
        W.AddBuffer<BuffEntities>(e);
        W.AddBuffer<SkillEntities>(e);
        W.AddBuffer<ShieldBuffer>(e);
        W.AddBuffer<DamageBuffer>(e);
        // This buffer and the three parts after it are present but switched off, so a test can
        // tell whether a rule enabled them.
        W.SetBufferEnabled<DamageBuffer>(e, false);
        W.AddBuffer<CreatureDataProcess>(e);
        W.SetBufferEnabled<CreatureDataProcess>(e, false);
        W.AddComponent(e, DisableBuffTag{});
        W.SetComponentEnabled<DisableBuffTag>(e, false);
        W.AddComponent(e, InFreezeTag{});
        W.SetComponentEnabled<InFreezeTag>(e, false);
        return e;
    }
    // Returns the stored component, so a test can write through it, for example to set a rate
    // before calling a rule.
    CreatureProperties& Props(Entity e) { return W.GetComponent<CreatureProperties>(e); }

    // A buff entity on `owner`, with the payload given.
    Entity Buff(Entity owner, app::BuffType type, BuffCommonData data = {},
                app::EInfluenceSummon influence = app::EInfluenceSummon::OnlySelf, int32_t influenceId = 0,
                app::EBuffMoveStatus move = app::EBuffMoveStatus::None, int32_t buffId = 1, int32_t group = 0) {
        const Entity b = W.CreateEntity();
        // The buff starts with EBuffFrom::None. A test that needs it to come from a skill sets
        // From and FromId afterwards.
        W.AddComponent(b, BuffTag{buffId, type, EBuffFrom::None, 0, move, influence, influenceId});
        W.AddComponent(b, BuffProperties{buffId, group, {}, owner, 1, 0});
        W.AddComponent(b, data);
        W.AddComponent(b, BuffFreeze{});
        W.AddBuffer<BuffUpdateBuffer>(b);
        W.SetBufferEnabled<BuffUpdateBuffer>(b, false);
        // Links the other direction: BuffProperties names the owner, and this entry lets code that
        // walks the owner's list find the buff. The owner therefore needs a BuffEntities buffer.
        W.GetBuffer<BuffEntities>(owner).Add(BuffEntities{b});
        return b;
    }
    // Sets AddFactor alone and leaves the rest of the payload at its defaults. Every buff made
    // here gets buff id 1 and group 0, so call Buff when ids or groups must differ.
    Entity Factor(Entity owner, app::BuffType type, float factor,
                  app::EInfluenceSummon influence = app::EInfluenceSummon::OnlySelf, int32_t influenceId = 0) {
        BuffCommonData d;
        d.AddFactor = factor;
        return Buff(owner, type, d, influence, influenceId);
    }

    // A skill entity of row `id` on `owner`.
    Entity Skill(Entity owner, int32_t id) {
        // Bypasses SkillHelper: no row is looked up, group mates are left alone, and no
        // MasterCreature or own seed is added. It suits a test that needs a skill already in
        // place.
        const Entity s = W.CreateEntity();
        W.AddComponent(s, SkillTag{id});
        SkillProperties p;
        // The id is stored in both SkillTag and SkillProperties; keep the two equal.
        p.Id = id;
        W.AddComponent(s, p);
        W.AddBuffer<SkillLayerAddBuffer>(s);
        W.SetBufferEnabled<SkillLayerAddBuffer>(s, false);
        W.AddBuffer<SkillTriggerData>(s);
        W.GetBuffer<SkillEntities>(owner).Add(SkillEntities{s});
        return s;
    }

    // Copies the update values out in buffer order so that a test can compare them with a plain
    // list. The buffer is not cleared, so a second call returns the earlier events again.
    std::vector<EBuffUpdate> Events(Entity buff) {
        std::vector<EBuffUpdate> out;
        for (const BuffUpdateBuffer& u : W.GetBuffer<BuffUpdateBuffer>(buff)) out.push_back(u.Value);
        return out;
    }
};

}  // namespace battle::test
