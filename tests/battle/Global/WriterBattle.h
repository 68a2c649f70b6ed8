// A booted battle whose simulation phase holds a stand-in writer: what a test hands it is recorded
// through the writer's own command buffer in the next frame, so it becomes visible when that
// update ends, as the requests of the battle's real writers do.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/ecs/System.h"
#include "tests/battle/BootedBattle.h"

namespace battle::test {

class QueueWriter : public platform::ecs::SystemBase {
public:
    using Write = std::function<void(platform::ecs::CommandBuffer&, platform::ecs::Entity global)>;
    explicit QueueWriter(std::string name) : SystemBase(std::move(name)) {}
    void Next(Write write) { Next_ = std::move(write); }

protected:
    void OnUpdate() override {
        if (!Next_) return;
        Write write = std::move(Next_);
        Next_ = nullptr;
        write(Commands(), GetWorld().GetSingletonEntity<GlobalInitialized>());
    }

private:
    Write Next_;
};

struct WriterBattle : BootedBattle {
    // A slot of the simulation phase, after every factory and before the end-of-frame destruction.
    static constexpr std::string_view Slot = "PlayerDpsCalcSystem";
    // A slot of the spawn group, which runs before the global group: what the monster spawner
    // does there is seen by the factories of the same frame.
    static constexpr std::string_view SpawnSlot = "SpawnMonsterSystem";
    QueueWriter* Writer = nullptr;
    QueueWriter* Spawner = nullptr;

    // `extra` may put further stand-ins in their systems' slots.
    explicit WriterBattle(const BattleFrame::Replacement& extra = {})
        : BootedBattle(1, [extra](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              if (extra)
                  if (platform::ecs::SystemBase* s = extra(w, name)) return s;
              if (name != Slot && name != SpawnSlot) return nullptr;
              return &w.CreateSystem<QueueWriter>(std::string(name));
          }) {
        Writer = static_cast<QueueWriter*>(W.Frame->Find(Slot));
        Spawner = static_cast<QueueWriter*>(W.Frame->Find(SpawnSlot));
    }

    // Gives an entity what the factories test of a creature: a creature record and class, a
    // death tag (enabled when dead), a transform and empty buff and skill lists.
    platform::ecs::Entity MakeCreature(platform::ecs::Entity e, app::ECreatureType type, bool dead = false) {
        auto& w = World();
        CreatureProperties props;
        props.Type = type;
        w.AddComponent(e, props);
        w.AddComponent(e, CreatureTag{type, type == app::ECreatureType::Character ? ETeamId::Player : ETeamId::Monster});
        w.AddComponent(e, InDeadTag{});
        w.SetComponentEnabled<InDeadTag>(e, dead);
        if (!w.HasComponent<platform::ecs::EntityTransform>(e)) w.AddComponent(e, platform::ecs::EntityTransform{});
        if (!w.HasBuffer<BuffEntities>(e)) w.AddBuffer<BuffEntities>(e);
        if (!w.HasBuffer<SkillEntities>(e)) w.AddBuffer<SkillEntities>(e);
        return e;
    }
    platform::ecs::Entity Creature(app::ECreatureType type = app::ECreatureType::Small, bool dead = false) {
        return MakeCreature(World().CreateEntity(), type, dead);
    }
};

}  // namespace battle::test
