// The battle world of the game program: the entity world with the battle frame and the physics
// step in the fixed-step group, attached to the engine so that every engine frame runs one battle
// frame. It registers the battle scene with the engine's scenes: loading "Battle.scene" (through
// XResource.LoadScene) bakes the scene's content into the world, and the scene's going takes it
// out again. It also reads what the summary reports of the battle.
#pragma once

#include <cstdint>
#include <string_view>

#include "battle/Global/BattleSceneLoader.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/World.h"
#include "platform/engine/ObjectRef.h"
#include "platform/physics/PhysicsStepSystem.h"

namespace platform::engine {
class Engine;
}

namespace game {

class BattleSceneObject;

class BattleSession {
public:
    // The content path the scripts load.
    static constexpr std::string_view SceneName = "Battle.scene";
    // The resource preview's test fights load this one beside the preview; it builds the same.
    static constexpr std::string_view TestSceneName = "Scenes/FightScene_Test.scene";

    explicit BattleSession(platform::engine::Engine& engine);
    BattleSession(const BattleSession&) = delete;
    BattleSession& operator=(const BattleSession&) = delete;
    // Detaches from the engine; a later load of the scene is logged and builds nothing.
    ~BattleSession();

    platform::ecs::World& World() { return World_; }
    battle::BattleFrame& Frame() { return Frame_; }
    platform::ecs::FrameRunner& Runner() { return Runner_; }

    // A battle scene has been loaded in this run (it may have gone again since).
    bool Started() const { return Loads_ > 0; }
    // Battle scene loads so far.
    int32_t Loads() const { return Loads_; }
    // The engine frame in which the first battle scene appeared (its first battle frame).
    uint64_t FirstFrame() const { return FirstFrame_; }

    // Readings of the open battle (0 without one).
    struct Counts {
        int32_t Monsters = 0;  // enemies alive
        int32_t Bullets = 0;
    };
    Counts CountAlive();
    int32_t HeroLevel();
    int32_t KilledBossCount() const;
    int32_t TotalBossCount() const;
    bool Open() const { return Open_; }

private:
    friend class BattleSceneObject;
    void Build(platform::engine::Engine& engine);
    void Unbuild();

    platform::engine::Engine& Engine_;
    platform::ecs::World World_;
    platform::ecs::FrameRunner Runner_{World_};
    battle::BattleFrame Frame_{Runner_};
    battle::BattleScene Scene_;
    platform::engine::Ref<BattleSceneObject> Object_;
    bool Open_ = false;
    int32_t Loads_ = 0;
    uint64_t FirstFrame_ = 0;
};

}  // namespace game
