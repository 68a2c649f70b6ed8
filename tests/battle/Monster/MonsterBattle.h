// A booted battle whose monster constructor slot makes the monsters a test asks for, in the
// initialization phase of the next frame, the way the spawners do. Its own monster, drop and hit
// tables replace the boot fixture's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game/FightData.h"

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "tests/battle/BootTables.h"
#include "tests/battle/BootedBattle.h"

namespace battle::test {

// Monster rows: 11 a small monster with drops, a bar, a born effect and two skills; 12 a boss
// without a born effect; 13 a plain walker with a lifetime; 14 a servant; 15 a circler; 16 a
// random runner; 17 a distance keeper; 18 a mover without a mode; 19 a boss with a born effect;
// 890 to 894 servants that fade near their master (follow modes, fade steps 1/0.25, 1/0.5, 1/0.25,
// 0/0.25, 0/0).
inline constexpr std::string_view kMonsterRows =
    "id\tScale\tIsServant\tMoveMode\tMoveParam1\tMoveParam2\tMoveParam3\tMoveParam4\tMoveParam5\tMoveParam6\t"
    "CollisionType\tShowHp\tBornTime\tBornResId\tDieResId\tDieSound\tDelayDestroySec\tSkill1\tSkill2\t"
    "Drop1\tDrop2\tDrop3\tDropNeedKill\n"
    "11\t1\tfalse\tDirect\t3\t0.5\t0\t0\t0\t0\tDynamic_All\tTRUE\t0.11\t1\t3\t5\t0\t1\t1\t"
    "[[1,100,1]]\t[[2,100,2]]\t[[3,100,1]]\t0\n"
    "12\t1\tfalse\tDirect\t1\t0.5\t0\t0\t0\t0\tDynamic_All\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "13\t1\tfalse\tDirect\t0\t0\t0\t0\t0\t0\tDynamic_All\tfalse\t0\t0\t0\t0\t5\t1\t0\t[[1,100,1]]\t\t\t0\n"
    "14\t1\tTRUE\tDirect\t2\t0.5\t0\t0\t0\t0\tDynamic_None\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "890\t1\tTRUE\tFollow\t4\t2\t0\t0\t1\t0.25\tDynamic_None\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "891\t1\tTRUE\tFollow\t4\t2\t0\t0\t1\t0.5\tDynamic_None\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "892\t1\tTRUE\tFollowMasterNearEnemy\t4\t2\t0\t0\t1\t0.25\tDynamic_None\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "893\t1\tTRUE\tFollow\t4\t2\t0\t0\t0\t0.25\tDynamic_None\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "894\t1\tTRUE\tFollow\t4\t2\t0\t0\t0\t0\tDynamic_None\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "15\t1\tfalse\tRound\t0\t2\t4\t0\t0\t0\tDynamic_All\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "16\t1\tfalse\tRandomEnemy\t0\t5\t0\t0\t3\t60\tDynamic_All\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "17\t1\tfalse\tKeepDist\t2\t4\t0\t0\t0\t0\tDynamic_All\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t0\n"
    "18\t1\tfalse\tNone\t0\t0\t0\t0\t0\t0\tDynamic_All\tfalse\t0\t0\t0\t0\t0\t0\t0\t\t\t\t3\n"
    "19\t1\tfalse\tDirect\t1\t0.5\t0\t0\t0\t0\tDynamic_All\tfalse\t0.05\t1\t0\t0\t0\t0\t0\t\t\t\t0\n";
inline constexpr std::string_view kDropRows = "id\tAction\n1\tAddExp\n2\tAddGold\n3\tAddHp\n";

// Runs the queued calls once, in the initialization phase, with its own command buffer.
class MonsterMaker : public platform::ecs::SystemBase {
public:
    using Make = std::function<void(platform::ecs::CommandBuffer&, platform::ecs::World&)>;
    explicit MonsterMaker(std::string name) : SystemBase(std::move(name)) {}
    void Queue(Make make) { Next_.push_back(std::move(make)); }

protected:
    void OnUpdate() override {
        auto calls = std::move(Next_);
        Next_.clear();
        for (auto& call : calls) call(Commands(), GetWorld());
    }

private:
    std::vector<Make> Next_;
};

struct MonsterBattle {
    static constexpr std::string_view Slot = "FactoryMonsterSystem";
    BattleWorld W;
    BattleScene Scene;
    platform::ecs::Entity Hero;
    MonsterMaker* Maker = nullptr;

    explicit MonsterBattle(double frameStep = 1.0 / 60)
        : W([](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              if (name == "UISystem") return KeepHeroEvents(w, name);  // the tests read the hero's events
              if (name != Slot) return nullptr;
              return &w.CreateSystem<MonsterMaker>(std::string(Slot));
          }) {
        UseBootTables();
        app::TableDatabase::SetHotTableText("Monster", std::string(kMonsterRows));
        app::TableDatabase::SetHotTableText("DropItem", std::string(kDropRows));
        UseBootFightData();
        app::FightData::SmallSkills.clear();
        app::FightData::EliteSkills.clear();
        app::FightData::BossSkills.clear();
        app::FightData::ServantSkills.clear();
        W.Clock.SetFrameStep(frameStep);
        Scene = BattleSceneLoader::Load(W.World, W.Engine);
        Maker = static_cast<MonsterMaker*>(W.Frame->Find(Slot));
        Frames(1);
        auto& w = W.World;
        Hero = w.CreateEntity();
        w.AddComponent(Hero, LocalPlayerTag{1, 10});
        w.AddComponent(Hero, platform::ecs::EntityTransform{});
        w.AddBuffer<SkillEntities>(Hero);
        w.AddBuffer<UIUpdateBuffer>(Hero);
        Frames(1);
        // Monsters here drop only what their rows give them.
        Global().NormalDropItems.Clear();
        Global().BossDropItems.Clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) W.Runner.RunFrame();
    }
    GlobalAspect Global() { return *GlobalAspect::TryGet(W.World, Scene.Global); }
    platform::ecs::World& World() { return W.World; }

    struct Order {
        int32_t Id = 11;
        platform::engine::float3 Pos;
        app::ECreatureType Type = app::ECreatureType::Small;
        ETeamId Team = ETeamId::Monster;
        float Lifetime = 0;
        float BornAngle = 0;
        float ExpDropProb = 0;
        float ExpFactor = 0;
        MonsterMoveConfig Move;  // None: the row's
        platform::ecs::Entity Parent;
        std::function<void(platform::ecs::CommandBuffer&, platform::ecs::Entity)> Extra;
    };
    // Made in the initialization phase of the next frame.
    void Make(Order order) {
        Maker->Queue([order](platform::ecs::CommandBuffer& cmd, platform::ecs::World& w) {
            auto g = *GlobalAspect::TryGet(w, w.GetSingletonEntity<GlobalInitialized>());
            const auto cache = *CacheAspect::TryGet(w, w.GetSingletonEntity<CacheProperties>());
            SpawnMonsterProperties record;
            record.Id = 900;
            record.MonsterType = order.Type;
            record.ExpDropProb = order.ExpDropProb;
            record.ExpFactor = order.ExpFactor;
            record.MoveConfig = order.Move;
            const platform::ecs::Entity e = FactoryHelper::CreateMonster(
                g, cache, order.Id, record, order.Parent, g.MonsterProps(), order.Team, order.Pos, order.Pos, cmd,
                app::ESide::Up, order.Lifetime, order.BornAngle, 0, 0, order.Type, 1);
            if (order.Extra && !e.IsNull()) order.Extra(cmd, e);
        });
    }
    // The living monsters of a row, in query order.
    std::vector<platform::ecs::Entity> Monsters(int32_t id) {
        std::vector<platform::ecs::Entity> out;
        World().Query<const MonsterProperties>().ForEach([&](platform::ecs::Entity e, const MonsterProperties& m) {
            if (m.Id == id) out.push_back(e);
        });
        return out;
    }
    platform::ecs::Entity MakeOne(Order order) {
        const int32_t id = order.Id;
        const size_t before = Monsters(id).size();
        Make(std::move(order));
        Frames(1);
        const auto all = Monsters(id);
        return all.size() > before ? all.back() : platform::ecs::Entity::Null();
    }
    platform::engine::float3 At(platform::ecs::Entity e) {
        return World().GetComponent<platform::ecs::EntityTransform>(e).Position;
    }
};

}  // namespace battle::test
