// A booted battle for the skill passes: a table of test skill rows, the hero as a player-team
// creature, monsters with physics bodies, and a stand-in in the timed-shooting slot that turns each
// emitter the actions leave on a creature into one bullet request, remembering what it saw (or the
// real timed shooting, on request).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "tests/battle/Global/WriterBattle.h"

namespace battle::test {

// Stands in for timed shooting: one bullet per emitter, straight from its shoot position.
class EmitterRecorder : public platform::ecs::SystemBase {
public:
    using SystemBase::SystemBase;
    std::vector<std::pair<platform::ecs::Entity, ShootBulletBuffer>> Seen;

protected:
    void OnUpdate() override {
        auto& w = GetWorld();
        const platform::ecs::Entity global = w.GetSingletonEntity<GlobalInitialized>();
        std::vector<platform::ecs::Entity> shooters;
        w.Query<platform::ecs::Buffer<ShootBulletBuffer>>().ToEntityArray(shooters);
        for (const platform::ecs::Entity e : shooters) {
            auto emitters = w.GetBuffer<ShootBulletBuffer>(e);
            for (const ShootBulletBuffer& s : emitters) {
                Seen.emplace_back(e, s);
                BulletCreateBuffer r;
                r.BulletId = s.BulletId;
                r.ShootPos = s.ForceShootPos;
                r.Direction = s.Direction;
                r.ParentCreature = e;
                r.SkillEntity = s.SkillEntity;
                Commands().AppendToBuffer(global, r);
            }
            emitters.Clear();
            Commands().SetBufferEnabled<ShootBulletBuffer>(e, false);
        }
    }
};

// "Skill" table text from rows of column values; unnamed columns stay empty.
inline std::string SkillTable(const std::vector<std::map<std::string, std::string>>& rows) {
    std::vector<std::string> columns = {"id", "ClassId", "Group", "BindingGroup", "MaxTriggerCount", "CastCount",
                                        "TriggerMethod"};
    for (int i = 1; i <= 8; ++i) columns.push_back("TriggerParam" + std::to_string(i));
    columns.push_back("TargetMethod");
    for (int i = 1; i <= 8; ++i) columns.push_back("TargetParam" + std::to_string(i));
    columns.push_back("CastMethod");
    for (int i = 1; i <= 8; ++i) columns.push_back("CastParam" + std::to_string(i));
    for (int e = 1; e <= 6; ++e) {
        columns.push_back("End_" + std::to_string(e));
        for (int i = 1; i <= 8; ++i) columns.push_back("End_" + std::to_string(e) + "_Param" + std::to_string(i));
    }
    std::string text;
    for (size_t c = 0; c < columns.size(); ++c) text += (c ? "\t" : "") + columns[c];
    text += "\n";
    for (const auto& row : rows) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const auto it = row.find(columns[c]);
            text += (c ? "\t" : "") + (it == row.end() ? std::string() : it->second);
        }
        text += "\n";
    }
    return text;
}

struct SkillBattle : WriterBattle {
    static constexpr std::string_view ShooterSlot = "Creature_ShootBullet";
    EmitterRecorder* Shooter = nullptr;
    SharedColliders Colliders = BuildSharedColliders();

    // `extra` may put further stand-ins in their systems' slots.
    explicit SkillBattle(const std::vector<std::map<std::string, std::string>>& rows, bool realShooter = false,
                         const BattleFrame::Replacement& extra = {})
        : SkillBattle(SkillTable(rows), realShooter, extra) {}
    // The "Skill" table as text, the content's own for example.
    explicit SkillBattle(const std::string& skillTable, bool realShooter = false,
                         const BattleFrame::Replacement& extra = {})
        : WriterBattle([realShooter, extra](platform::ecs::World& w,
                                            std::string_view name) -> platform::ecs::SystemBase* {
              if (extra)
                  if (platform::ecs::SystemBase* s = extra(w, name)) return s;
              if (realShooter || name != ShooterSlot) return nullptr;
              return &w.CreateSystem<EmitterRecorder>(std::string(name));
          }) {
        if (!realShooter) Shooter = static_cast<EmitterRecorder*>(W.Frame->Find(ShooterSlot));
        // Read by the config cache in frame 1.
        app::TableDatabase::SetHotTableText("Skill", skillTable);
        app::TableDatabase::SetHotTableText("Bullet", "id\tResourceId\tScale\tVelocity\tContTime\n"
                                                      "3001\t3\t1\t10\t2\n3002\t3\t1\t10\t2\n");
        app::TableDatabase::SetHotTableText(
            "Character", "id\tMoveSpeed\tb_ShowReloadNormal\tb_ShowReloadUltimate\n1\t5\ttrue\tfalse\n");
        // The physics step of the game's session, so enemy searches find the monsters' bodies.
        W.Runner.Steps().FixedStep->Add(World().CreateSystem<platform::physics::PhysicsStepSystem>());
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
        World().AddBuffer<ShootBulletBuffer>(Hero);
        // As the creature factory leaves every creature: timed shooting draws from it.
        World().AddComponent(Hero, app::RandomSeed::FromIndex(1));
        auto& props = World().GetComponent<CreatureProperties>(Hero);
        props.AtkValue.Team = ETeamId::Player;
        props.CurHp = props.MaxHp = 100;
    }

    platform::ecs::Entity Monster(platform::engine::float3 at, int32_t hp = 10) {
        const platform::ecs::Entity e = Creature();
        auto& w = World();
        auto& props = w.GetComponent<CreatureProperties>(e);
        props.AtkValue.Team = ETeamId::Monster;
        props.CurHp = props.MaxHp = hp;
        w.GetComponent<platform::ecs::EntityTransform>(e).Position = at;
        w.AddComponent(e, platform::physics::BodyCollider{Colliders.Sphere_Creature});
        w.AddBuffer<ShootBulletBuffer>(e);
        platform::ecs::CommandBuffer ecb(w);
        PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, ecb, 1, 0);
        ecb.Playback();
        return e;
    }

    void Learn(platform::ecs::Entity master, int32_t id) {
        Global().CreateSkillBuffer.Add(
            CreateSkillBuffer(master, id, AtkValue(5, 0, 0, ETeamId::Player), master, {0, 0, 0}));
    }
    // The master's live skills of a row id.
    std::vector<platform::ecs::Entity> Skills(platform::ecs::Entity master, int32_t id = 0) {
        std::vector<platform::ecs::Entity> out;
        for (const SkillEntities& s : World().GetBuffer<SkillEntities>(master))
            if (const auto* p = World().TryGetComponent<SkillProperties>(s.Value))
                if (id == 0 || p->Id == id) out.push_back(s.Value);
        return out;
    }
    SkillProperties& Props(platform::ecs::Entity skill) { return World().GetComponent<SkillProperties>(skill); }
    template <class T>
    platform::ecs::DynamicBuffer<T> Buf(platform::ecs::Entity skill) {
        return World().GetBuffer<T>(skill);
    }
    template <class T>
    bool On(platform::ecs::Entity skill) {
        return World().IsBufferEnabled<T>(skill);
    }
    std::vector<platform::ecs::Entity> Bullets() {
        std::vector<platform::ecs::Entity> out;
        World().Query<const BulletProperties>().ToEntityArray(out);
        return out;
    }
};

}  // namespace battle::test
