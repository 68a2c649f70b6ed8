/*
 * Ties the life of the battle's content to a scene object of the engine. The constructor attaches
 * the frame runner and registers Build for two scene names; a load then runs Build, which fills
 * the entity world and leaves a marker object behind. When the engine destroys that marker, its
 * OnDestroy calls Unbuild. Open_ guards the content and the readings, while Loads_ tells a current
 * marker from an outdated one.
 */
#include "BattleSession.h"

#include <string>

#include "app/Debug/Dbg.h"
#include "app/Resource/XPath.h"
#include "app/View/SceneFight.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/GlobalData.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/engine/Engine.h"

namespace game {

// The battle scene's object: its going (a single load of another scene, an unload, the quit)
// takes the scene's content out of the world.
class BattleSceneObject : public platform::engine::Component {
public:
    BattleSession* Session = nullptr;
    int32_t Load = 0;  // which load of the session made it

protected:
    void OnDestroy() override {
        // After an additive second load the first marker still exists with Load 1 while Loads_ is
        // 2. Its later destruction must not take out the content of the second scene.
        if (Session != nullptr && Session->Loads_ == Load) Session->Unbuild();
    }
};

BattleSession::BattleSession(platform::engine::Engine& engine) : Engine_(engine) {
    World_.SetResource(&engine.Clock());
    World_.SetResource(&engine.Input());
    Runner_.Steps().FixedStep->Add(World_.CreateSystem<platform::physics::PhysicsStepSystem>());
    engine.AttachBattle(&Runner_);
    for (const std::string_view scene : {SceneName, TestSceneName})
        engine.Scenes().Register(std::string(app::XPath::ContentURL) + std::string(scene),
                                 [this](platform::engine::Engine& e) { Build(e); });
}

BattleSession::~BattleSession() {
    Engine_.AttachBattle(nullptr);
    for (const std::string_view scene : {SceneName, TestSceneName}) {
        const std::string name = std::string(app::XPath::ContentURL) + std::string(scene);
        // The earlier callbacks captured this, which is about to dangle. The replacements capture
        // just the name, by value.
        Engine_.Scenes().Register(name, [name](platform::engine::Engine&) {
            app::Dbg::LogError("{0}: no battle world runs in this program any more", name);
        });
    }
    // The marker belongs to the engine and can outlive the session, so its pointer back is cleared
    // before the session's members go.
    if (BattleSceneObject* object = Object_.Get()) object->Session = nullptr;
    Unbuild();
}

void BattleSession::Build(platform::engine::Engine& engine) {
    // A second battle scene replaces the first one's content (an additive load leaves the first
    // scene's object in place, so its content goes here).
    Unbuild();
    // Raised before the marker copies it, so the new marker matches and older ones stop matching.
    if (++Loads_ == 1) FirstFrame_ = engine.FrameCount();
    platform::engine::SceneObject& object = engine.CreateObject("BattleScene");
    object.AddComponent<app::SceneFight>();
    Scene_ = battle::BattleSceneLoader::Load(World_, engine);
    BattleSceneObject& marker = object.AddComponent<BattleSceneObject>();
    marker.Session = this;
    marker.Load = Loads_;
    Object_ = platform::engine::RefTo(&marker);
    Open_ = true;
}

void BattleSession::Unbuild() {
    // Makes repeated calls harmless: the marker, Build and the destructor can each get here for
    // the same content.
    if (!Open_) return;
    battle::BattleSceneLoader::Unload(World_, Scene_);
    Open_ = false;
}

BattleSession::Counts BattleSession::CountAlive() {
    Counts counts;
    if (!Open_) return counts;
    auto monsters = World_.Query<const battle::MonsterProperties, const battle::CreatureProperties>();
    monsters.WithNone<battle::InDeadTag>();
    monsters.ForEach([&](const battle::MonsterProperties&, const battle::CreatureProperties& creature) {
        // The team is checked as well, so a living monster that fights for another team is not
        // counted as an enemy.
        if (creature.AtkValue.Team == battle::ETeamId::Monster) ++counts.Monsters;
    });
    counts.Bullets = World_.Query<const battle::BulletProperties>().Count();
    return counts;
}

int32_t BattleSession::HeroLevel() {
    if (!Open_) return 0;
    const auto* hero = World_.TryGetSingleton<battle::LocalPlayerTag>();
    return hero != nullptr ? hero->Level : 0;
}

int32_t BattleSession::KilledBossCount() const {
    // Scene_ keeps its old value after an unload, so Open_ is tested before its entity is used.
    const auto* data = Open_ ? World_.TryGetComponent<battle::GlobalData>(Scene_.Global) : nullptr;
    return data != nullptr ? data->KilledBossCount : 0;
}

int32_t BattleSession::TotalBossCount() const {
    const auto* data = Open_ ? World_.TryGetComponent<battle::GlobalData>(Scene_.Global) : nullptr;
    return data != nullptr ? data->TotalBossCount : 0;
}

}  // namespace game
