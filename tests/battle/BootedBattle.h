// A battle world booted from the boot fixture, with the hero added after the first frame the way
// the hero's spawner adds him, so the systems that wait for him start in frame 2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "battle/Creature/SkillEntities.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "platform/ecs/Transforms.h"
#include "tests/battle/BootTables.h"

namespace battle::test {

// A bridge to the scripts that delivers nothing, for tests that read the events producers queue
// on the hero.
struct IdleBridge : platform::ecs::SystemBase {
    using SystemBase::SystemBase;
};
inline platform::ecs::SystemBase* KeepHeroEvents(platform::ecs::World& w, std::string_view name) {
    return name == "UISystem" ? &w.CreateSystem<IdleBridge>(std::string(name)) : nullptr;
}
// Boot() makes the hero, so the real spawner stays out unless a test asks for it.
class HeroSpawnerStandIn : public platform::ecs::SystemBase {
public:
    HeroSpawnerStandIn() : SystemBase("SpawnLocalPlayerSystem") {}
};

struct BootedBattle {
    BattleWorld W;
    BattleScene Scene;
    platform::ecs::Entity Hero;

    static BattleFrame::Replacement WithHeroSpawner(BattleFrame::Replacement replace, bool realHero) {
        return [replace, realHero](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
            if (replace)
                if (platform::ecs::SystemBase* s = replace(w, name)) return s;
            if (!realHero && name == "SpawnLocalPlayerSystem") return &w.CreateSystem<HeroSpawnerStandIn>();
            return nullptr;
        };
    }

    explicit BootedBattle(int32_t missionId = 1, const BattleFrame::Replacement& replace = {}, bool realHero = false)
        : W(WithHeroSpawner(replace, realHero)) {
        UseBootTables();
        UseBootFightData();
        app::FightData::MissionId = missionId;
        Scene = BattleSceneLoader::Load(W.World, W.Engine);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) W.Runner.RunFrame();
    }
    // Frame 1, then the hero.
    void Boot() {
        Frames(1);
        auto& w = W.World;
        Hero = w.CreateEntity();
        w.AddComponent(Hero, LocalPlayerTag{1, 10});
        w.AddComponent(Hero, platform::ecs::EntityTransform{});
        w.AddBuffer<SkillEntities>(Hero);
        w.AddBuffer<UIUpdateBuffer>(Hero);
    }
    GlobalAspect Global() { return *GlobalAspect::TryGet(W.World, Scene.Global); }
    platform::ecs::World& World() { return W.World; }
};

}  // namespace battle::test
