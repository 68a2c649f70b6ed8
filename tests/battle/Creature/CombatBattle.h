// A booted battle for the creature combat systems: a stand-in in the bullet hit slot queues hits
// and requests through its own command buffer the way bullet hits and skill actions do, and a
// stand-in after the creature group records, each frame, what the group produced (number
// requests, kill events, skill triggers, death requests) and empties those queues, so the
// consumers of later frames see nothing twice.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Game/BuffType.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Global/DamageNumberCreateBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/DpsCalcBuffer.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/CreatureHelper.h"
#include "platform/ecs/System.h"
#include "tests/battle/BootedBattle.h"

namespace battle::test {

// Commands are only recorded here, through Commands(), so a write takes effect when that buffer is
// played back and not while the loop runs. Each runs after the writes have been recorded.
class StandIn : public platform::ecs::SystemBase {
public:
    using Write = std::function<void(platform::ecs::CommandBuffer&, platform::ecs::Entity global)>;
    explicit StandIn(std::string name) : SystemBase(std::move(name)) {}
    // One-shot work: the next update runs the entries in the order they were pushed and then drops
    // them.
    std::vector<Write> Pending;
    // Unlike Pending this stays set and runs on every update; an empty function is skipped.
    std::function<void()> Each;

protected:
    void OnUpdate() override {
        const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
        // The list is moved out before it runs, so a write that pushes another one neither
        // disturbs the loop nor runs in the same update.
        std::vector<Write> now = std::move(Pending);
        Pending.clear();
        for (auto& w : now) w(Commands(), global);
        if (Each) Each();
    }
};

struct CombatBattle : BootedBattle {
    using Entity = platform::ecs::Entity;
    // Both names must match the frame's system names exactly, since the constructor compares them
    // as text and Stub looks them up again.
    static constexpr std::string_view WriterSlot = "BulletHitSystem";
    static constexpr std::string_view ProbeSlot = "PlayerDpsCalcSystem";

    // What one frame produced.
    struct FrameLog {
        std::vector<DamageNumberCreateBuffer> Numbers;
        std::vector<UIUpdateBuffer> Events;
        std::vector<std::pair<Entity, SkillTriggerData>> Triggers;  // (owner, event)
        // Filled by comparing with Dying, so a tag that stays enabled for three frames gives one
        // entry, in the first of them.
        std::vector<Entity> Raised;                                 // EnterDieTag newly enabled
        std::vector<DpsCalcBuffer> Dps;
    };

    StandIn* Writer = nullptr;
    StandIn* Probe = nullptr;
    // Record appends one entry each time the probe updates, so frame 1 run by Start is in here
    // too. Tests that need a later range note Log.size() first.
    std::vector<FrameLog> Log;
    std::map<Entity, Entity> Listener;  // creature -> its skill
    // In order of creation. Its size also gives the next creature its seed, so removing entries
    // would repeat seeds.
    std::vector<Entity> Tracked;
    // The EnterDieTag state seen at the previous Record, kept to tell a new death from a
    // continuing one.
    std::map<Entity, bool> Dying;

    // `stubs` names further systems to put stand-ins in place of (see Stub).
    explicit CombatBattle(std::vector<std::string> stubs = {})
        : BootedBattle(1, [stubs](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              // The writer and probe slots are replaced in every battle, the names in stubs on top
              // of them; for any other name the callback returns null.
              bool stub = name == WriterSlot || name == ProbeSlot;
              for (const auto& s : stubs) stub = stub || name == s;
              return stub ? &w.CreateSystem<StandIn>(std::string(name)) : nullptr;
          }) {
        Writer = Stub(WriterSlot);
        Probe = Stub(ProbeSlot);
        // The hook captures this, so the battle must stay at its address: a copied or moved one
        // would leave the probe recording into the old object.
        Probe->Each = [this] { Record(); };
    }
    // The cast is unchecked, so name must be one of the two slots or one passed in stubs; a real
    // system under that name would be treated as a StandIn.
    StandIn* Stub(std::string_view name) { return static_cast<StandIn*>(W.Frame->Find(name)); }

    // Frame 1, then the hero with `hp` hit points, as the hero's constructor records him.
    void Start(int32_t hp = 100) {
        Frames(1);
        Global().GlobalData->ShowDamageNumber = true;
        Hero = Make(app::ECreatureType::Character, ETeamId::Player, hp, {0, 0, 0});
        auto& w = World();
        w.AddComponent(Hero, LocalPlayerTag{1, 10});
        // Record takes the presence of this buffer as a sign that DpsCalcBuffer exists as well, so
        // no frame may run between adding the two.
        w.AddBuffer<UIUpdateBuffer>(Hero);
        w.AddBuffer<DpsCalcBuffer>(Hero);
        w.SetBufferEnabled<DpsCalcBuffer>(Hero, false);
    }

    // A creature from the creature set-up, with one listening skill.
    Entity Make(app::ECreatureType type, ETeamId team, int32_t hp, platform::engine::float3 pos,
                app::EElement element = app::EElement::None, Entity summonParent = Entity::Null(),
                int32_t summonId = 0) {
        auto& w = World();
        platform::ecs::CommandBuffer cb(w);
        const Entity e = w.CreateEntity();
        // Seeds follow the order of creation: the first creature gets 1000, the second 1001.
        // Making the same creatures in the same order therefore repeats the same seeds.
        const uint32_t seed = 1000u + static_cast<uint32_t>(Tracked.size());
        CreatureHelper::InitAsCreature(type, element, seed, team, app::FightProps{}, hp, cb, e, 10, 0, 1.5f, 2, 1, 1,
                                       summonParent, summonId, 1, app::ECollisionType::Dynamic_All);
        cb.AddComponent(e, platform::ecs::EntityTransform{pos, {}, 1});
        // The set-up above is only recorded until this point. It has to be applied before the code
        // below asks for the SkillEntities buffer of the new creature.
        cb.Playback();
        // A skill record keeps it listed past the late phase's pruning.
        const Entity skill = w.CreateEntity(SkillTag{1}, SkillProperties{});
        // Triggers aimed at the creature's skill land in this buffer, where Record picks them up
        // and files them under the creature.
        w.AddBuffer<SkillTriggerData>(skill);
        w.GetBuffer<SkillEntities>(e).Add({skill});
        Listener[e] = skill;
        Tracked.push_back(e);
        Dying[e] = false;
        return e;
    }
    // Writes to the world directly, so the buff is linked before the next frame starts, whereas
    // Queue and Request wait for the writer's slot. The owner must already have a BuffEntities
    // buffer, as creatures from Make do.
    void AddBuff(Entity owner, app::BuffType type, BuffCommonData data) {
        auto& w = World();
        BuffTag tag;
        tag.BuffType = type;
        const Entity b = w.CreateEntity(tag, data, BuffProperties{});
        w.GetBuffer<BuffEntities>(owner).Add({b});
    }

    // A plain bullet hit with Crit at 0. Tests change single fields of the returned copy, such as
    // Crit or CritDamage, before queueing it.
    static DamageBuffer Hit(Entity attacker, float atk, float factor = 1) {
        DamageBuffer h;
        h.From = EDamageFrom::Bullet;
        h.FromParam = 9999;
        h.DamageCalc = app::EDamageCalc::RoleDamage;
        h.DamageFactor = factor;
        h.SourceAtk = atk;
        h.Crit = 0;
        h.CritDamage = 1.5f;
        h.Attacker = attacker;
        return h;
    }
    // Queued in the next frame's bullet hit slot, in this order.
    void Queue(Entity target, const DamageBuffer& hit) {
        // Target and hit are captured by value because the lambda runs in a later frame, after the
        // caller's variables may have changed or gone.
        Writer->Pending.push_back([=](platform::ecs::CommandBuffer& cb, Entity) {
            cb.AppendToBuffer(target, hit);
            // The buffer can be switched off while it exists, so each append also enables it.
            cb.SetBufferEnabled<DamageBuffer>(target, true);
        });
    }
    void Request(Entity target, const CreatureDataProcess& r) {
        Writer->Pending.push_back([=](platform::ecs::CommandBuffer& cb, Entity) {
            cb.AppendToBuffer(target, r);
            cb.SetBufferEnabled<CreatureDataProcess>(target, true);
        });
    }

    CreatureProperties& Props(Entity e) { return World().GetComponent<CreatureProperties>(e); }
    // Needs at least one recorded frame, because back() on an empty log is undefined.
    const FrameLog& Last() const { return Log.back(); }
    // Keeps the order in which the triggers were recorded; a creature without any gives an empty
    // list.
    std::vector<app::ESkillTrigger> TriggersOf(Entity e, const FrameLog& f) const {
        std::vector<app::ESkillTrigger> out;
        for (const auto& [owner, t] : f.Triggers)
            if (owner == e) out.push_back(t.Type);
        return out;
    }

private:
    // Copies each queue before clearing it and works on the world directly, so the queues are
    // already empty when the systems after the probe run.
    void Record() {
        auto& w = World();
        FrameLog f;
        const Entity g = w.GetSingletonEntity<GlobalInitialized>();
        if (!g.IsNull()) {
            auto numbers = w.GetBuffer<DamageNumberCreateBuffer>(g);
            for (const auto& n : numbers) f.Numbers.push_back(n);
            numbers.Clear();
        }
        // False during frame 1, when Start has not made the hero yet.
        if (!Hero.IsNull() && w.HasBuffer<UIUpdateBuffer>(Hero)) {
            auto events = w.GetBuffer<UIUpdateBuffer>(Hero);
            for (const auto& e : events) f.Events.push_back(e);
            events.Clear();
            auto dps = w.GetBuffer<DpsCalcBuffer>(Hero);
            for (const auto& d : dps) f.Dps.push_back(d);
            dps.Clear();
        }
        for (const Entity e : Tracked) {
            const bool dying = w.HasComponent<EnterDieTag>(e) && w.IsComponentEnabled<EnterDieTag>(e);
            // Only the change from not dying to dying counts. If the tag is disabled in one frame
            // and enabled in a later one, the creature is listed again.
            if (dying && !Dying[e]) f.Raised.push_back(e);
            Dying[e] = dying;
            const Entity skill = Listener[e];
            // The skill may no longer have its buffer. The check comes after the death
            // bookkeeping, so such a creature still has its deaths recorded.
            if (!w.HasBuffer<SkillTriggerData>(skill)) continue;
            auto triggers = w.GetBuffer<SkillTriggerData>(skill);
            for (const auto& t : triggers) f.Triggers.emplace_back(e, t);
            triggers.Clear();
        }
        Log.push_back(std::move(f));
    }
};

}  // namespace battle::test
