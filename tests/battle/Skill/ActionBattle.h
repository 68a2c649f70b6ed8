// A booted battle for the end actions on creatures and on the battle: the hero as the master of
// one test skill whose trigger never fires by itself, entries handed straight to its action pass,
// creatures carrying every request slot, and a probe that runs right after the skill and buff
// groups, before any creature or presentation system takes the requests away.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Utility/RandomSeed.h"
#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureSkillMove.h"
#include "battle/Creature/DisableBuffTag.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Skill/SkillActionLookups.h"
#include "tests/battle/Skill/SkillBattle.h"

namespace battle::test {

class Probe : public platform::ecs::SystemBase {
public:
    using SystemBase::SystemBase;
    std::function<void(platform::ecs::World&)> Look;

protected:
    void OnUpdate() override {
        if (Look) Look(GetWorld());
    }
};

struct ActionBattle : WriterBattle {
    static constexpr std::string_view ProbeSlot = "Creature_CollisionDamageCD";
    static constexpr int32_t SkillId = 6090;
    Probe* Seen = nullptr;
    SharedColliders Colliders = BuildSharedColliders();
    platform::ecs::Entity Skill;

    // The test skill's End_1 action and parameters; further rows and tables where a test needs them.
    ActionBattle(const std::string& action, const std::vector<std::string>& params,
                 const std::map<std::string, std::string>& tables = {},
                 std::vector<std::map<std::string, std::string>> rows = {})
        : WriterBattle([](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              if (name == ProbeSlot) return &w.CreateSystem<Probe>(std::string(name));
              return KeepHeroEvents(w, name);
          }) {
        Seen = static_cast<Probe*>(W.Frame->Find(ProbeSlot));
        std::map<std::string, std::string> row{{"id", std::to_string(SkillId)}, {"ClassId", "7"},
                                               {"TriggerMethod", "Delay"}, {"TriggerParam1", "100000"},
                                               {"TargetMethod", "Self"}, {"CastMethod", "Imminently"},
                                               {"End_1", action}};
        for (size_t i = 0; i < params.size(); ++i) row["End_1_Param" + std::to_string(i + 1)] = params[i];
        rows.insert(rows.begin(), row);
        app::TableDatabase::SetHotTableText("Skill", SkillTable(rows));
        app::TableDatabase::SetHotTableText("Bullet", "id\tResourceId\tScale\tVelocity\tContTime\tBombRadius\n"
                                                      "6001\t3\t1\t10\t2\t1.5\n");
        app::TableDatabase::SetHotTableText("Buff", "id\tDuration\tLayerLimit\tBuffType\tParam1\n"
                                                    "200\t4\t1\tCrit\t0.1\n201\t4\t1\tCrit\t0.1\n3\t2\t1\tCrit\t0.1\n");
        for (const auto& [name, text] : tables) app::TableDatabase::SetHotTableText(name, text);
        W.Runner.Steps().FixedStep->Add(World().CreateSystem<platform::physics::PhysicsStepSystem>());
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
        World().AddComponent(Hero, app::RandomSeed::FromIndex(1));
        auto& props = World().GetComponent<CreatureProperties>(Hero);
        props.AtkValue.Team = ETeamId::Player;
        props.CurHp = props.MaxHp = 100;
        Slots(Hero);
        World().AddBuffer<HybridActionBuffer>(Hero);
        World().SetBufferEnabled<HybridActionBuffer>(Hero, false);
        Global().CreateSkillBuffer.Add(
            CreateSkillBuffer(Hero, SkillId, AtkValue(5, 0, 0, ETeamId::Player), Hero, {0, 0, 0}));
        Frames(1);
        for (const SkillEntities& s : World().GetBuffer<SkillEntities>(Hero)) Skill = s.Value;
    }

    // Every request slot the actions write, empty and off, as a creature of the factory has them.
    void Slots(platform::ecs::Entity e) {
        auto& w = World();
        w.AddComponent(e, CreatureForward{{1, 0, 0}, {1, 0, 0}, false});
        w.AddBuffer<CreatureDataProcess>(e);
        w.SetBufferEnabled<CreatureDataProcess>(e, false);
        w.AddBuffer<CreatureDrawLineData>(e);
        w.SetBufferEnabled<CreatureDrawLineData>(e, false);
        Off<DashStartTag>(e);
        Off<DashFollowLineTag>(e);
        Off<CreatureAbsorbTag>(e);
        Off<CreatureForceTargetTag>(e);
        Off<DisableMoveTag>(e);
        Off<EnterDieTag>(e);
        Off<CreatureSkillMove>(e);
        Off<DisableBuffTag>(e);
    }
    template <class T>
    void Off(platform::ecs::Entity e) {
        World().AddComponent(e, T{});
        World().SetComponentEnabled<T>(e, false);
    }

    platform::ecs::Entity Monster(platform::engine::float3 at, int32_t hp = 10) {
        const platform::ecs::Entity e = Creature();
        auto& w = World();
        auto& props = w.GetComponent<CreatureProperties>(e);
        props.AtkValue.Team = ETeamId::Monster;
        props.CurHp = props.MaxHp = hp;
        w.GetComponent<platform::ecs::EntityTransform>(e).Position = at;
        w.AddComponent(e, platform::physics::BodyCollider{Colliders.Sphere_Creature});
        platform::ecs::CommandBuffer ecb(w);
        PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, ecb, 1, 0);
        ecb.Playback();
        Slots(e);
        return e;
    }

    // An entry aimed at an entity (or, with a null entity, at `pos`) from `start`.
    static SkillActionBuffer Entry(platform::ecs::Entity target, platform::engine::float3 pos = {},
                                   platform::engine::float3 start = {}) {
        SkillActionBuffer e;
        e.Idx = 1;
        e.Entity = target;
        e.Pos = pos;
        e.StartPos = start;
        return e;
    }
    // Runs the entries in the next frame; `look` sees the world right after the action pass.
    void Run(const std::vector<SkillActionBuffer>& entries,
             const std::function<void(platform::ecs::World&)>& look = {}) {
        auto buffer = World().GetBuffer<SkillActionBuffer>(Skill);
        for (const SkillActionBuffer& e : entries) buffer.Add(e);
        World().SetBufferEnabled<SkillActionBuffer>(Skill, true);
        Seen->Look = look;
        Frames(1);
        Seen->Look = nullptr;
    }

    template <class T>
    static std::vector<T> Queue(platform::ecs::World& w) {
        std::vector<T> out;
        for (const T& e : w.GetBuffer<T>(w.GetSingletonEntity<GlobalInitialized>())) out.push_back(e);
        return out;
    }
    template <class T>
    static std::vector<T> On(platform::ecs::World& w, platform::ecs::Entity e) {
        std::vector<T> out;
        for (const T& x : w.GetBuffer<T>(e)) out.push_back(x);
        return out;
    }
    template <class T>
    bool Enabled(platform::ecs::Entity e) {
        return World().IsComponentEnabled<T>(e);
    }
    template <class T>
    T& Get(platform::ecs::Entity e) {
        return World().GetComponent<T>(e);
    }
};

}  // namespace battle::test
