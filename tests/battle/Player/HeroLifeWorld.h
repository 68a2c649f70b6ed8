// A hero world for hits, death and revive: 1/60 s frames, character rows with hit and death sounds
// and effects (1 has them all, 2 none), a skill on the hero that records its triggers, the real
// creature revive, and a script bridge stand-in that leaves the hero's event queue for the test to read.
#pragma once

#include <string>
#include <string_view>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/ecs/System.h"
#include "tests/battle/Player/HeroWorld.h"

namespace battle::test {

// The script bridge's slot, doing nothing.
class QuietBridge : public platform::ecs::SystemBase {
public:
    QuietBridge() : SystemBase("UISystem") {}
};

inline platform::ecs::SystemBase* HeroLifeSlots(platform::ecs::World& w, std::string_view name) {
    if (name == "UISystem") return &w.CreateSystem<QuietBridge>();
    return nullptr;
}

struct HeroLifeWorld : HeroWorld {
    static constexpr std::string_view kCharacterRows =
        "id\tScale\tMoveSpeed\tHitEffect\tHitSound\tDieEffect\tDieSound\n"
        "1\t1.5\t5\t5\t21\t6\t22\n"
        "2\t1\t5\t0\t0\t0\t0\n";

    platform::ecs::Entity Skill;

    explicit HeroLifeWorld(int32_t characterId = 1, bool autoRevive = false) : HeroWorld(&HeroLifeSlots) {
        W.Clock.SetFrameStep(1.0 / 60);
        app::TableDatabase::SetHotTableText("Character", std::string(kCharacterRows));
        app::FightData::CharacterId = characterId;
        app::FightData::PlayerProps.Hp = 100;
        app::FightData::Params.AutoRevive = autoRevive;
        Spawn();
        auto& w = World();
        Skill = w.CreateEntity(SkillTag{1}, SkillProperties{});
        w.AddBuffer<SkillTriggerData>(Skill);
        w.GetBuffer<SkillEntities>(Hero).Add({Skill});
    }

    // The trigger kinds the hero's skill holds, then forgets them.
    std::vector<app::ESkillTrigger> TakeTriggers() {
        std::vector<app::ESkillTrigger> out;
        auto events = World().GetBuffer<SkillTriggerData>(Skill);
        for (const SkillTriggerData& t : events) out.push_back(t.Type);
        events.Clear();
        return out;
    }
    bool Dead() { return World().IsComponentEnabled<InDeadTag>(Hero); }
    CreatureProperties& Creature() { return World().GetComponent<CreatureProperties>(Hero); }
};

}  // namespace battle::test
