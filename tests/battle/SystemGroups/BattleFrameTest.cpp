#include "battle/SystemGroups/BattleFrame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "battle/Cache/CacheInitTag.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalInitTag.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapGenerateData.h"
#include "battle/Map/MapProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/engine/WorldClock.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::FrameRunner;
using platform::ecs::SystemBase;
using platform::ecs::TypeIdOf;
using platform::ecs::World;

namespace {

// A file that cannot be opened yields an empty string, so a wrong path shows up as a failed
// comparison with empty text.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A set-up system's stand-in: the real one's name and needs, and one action on its command buffer.
class StandIn : public SystemBase {
public:
    using Action = std::function<void(World&, platform::ecs::CommandBuffer&)>;
    StandIn(std::string name, std::vector<platform::ecs::TypeId> needs, Action action)
        : SystemBase(std::move(name)), NeedList_(std::move(needs)), Action_(std::move(action)) {}

protected:
    void OnCreate() override {
        for (auto t : NeedList_) RequireForUpdate(t);
    }
    // Actions record their changes in the command buffer. These are applied soon enough for a
    // later link to see them in the same frame.
    void OnUpdate() override { Action_(GetWorld(), Commands()); }

private:
    std::vector<platform::ecs::TypeId> NeedList_;
    Action Action_;
};

SystemBase* SetUpChain(World& w, std::string_view name) {
    if (name == "CacheInitialSystem")
        return &w.CreateSystem<StandIn>(std::string(name), std::vector{TypeIdOf<CacheInitTag>()},
                                        [](World& world, auto& cb) {
                                            const Entity e = world.GetSingletonEntity<CacheInitTag>();
                                            // The tag is also this system's need, so removing it
                                            // makes the step run once.
                                            cb.template RemoveComponent<CacheInitTag>(e);
                                            cb.template AddComponent<CacheInitialed>(e);
                                        });
    if (name == "GlobalInitialSystem")
        return &w.CreateSystem<StandIn>(std::string(name),
                                        std::vector{TypeIdOf<GlobalInitTag>(), TypeIdOf<CacheInitialed>()},
                                        [](World& world, auto& cb) {
                                            const Entity e = world.GetSingletonEntity<GlobalInitTag>();
                                            cb.template AddComponent<GlobalInitialized>(e);
                                            cb.template RemoveComponent<GlobalInitTag>(e);
                                        });
    if (name == "MapInitialSystem")
        return &w.CreateSystem<StandIn>(std::string(name),
                                        std::vector{TypeIdOf<MapGenerateData>(), TypeIdOf<GlobalInitialized>()},
                                        [](World& world, auto& cb) {
                                            const Entity e = world.GetSingletonEntity<MapGenerateData>();
                                            // MapGenerateData stays in place, so this runs every
                                            // frame; the check keeps it from adding the map twice.
                                            if (!world.HasComponent<MapProperties>(e)) cb.AddComponent(e, MapProperties{20, 3, 3});
                                        });
    if (name == "SpawnLocalPlayerSystem")
        return &w.CreateSystem<StandIn>(std::string(name),
                                        std::vector{TypeIdOf<GlobalInitialized>(), TypeIdOf<MapProperties>()},
                                        [](World& world, auto& cb) {
                                            // This need also stays met after the first run.
                                            // Without the count check, the next frame would spawn
                                            // a second hero.
                                            if (world.LiveCount<LocalPlayerTag>() == 0)
                                                cb.AddComponent(cb.CreateEntity(), LocalPlayerTag{1, 10});
                                        });
    return nullptr;
}

struct Battle {
    // Members are built in declaration order: Runner takes W and Frame takes Runner, so the three
    // must keep this order.
    World W;
    platform::engine::WorldClock Clock;
    FrameRunner Runner{W};
    BattleFrame Frame;
    explicit Battle(const BattleFrame::Replacement& replace = SetUpChain) : Frame(Runner, replace) {
        W.SetResource(&Clock);
    }
    void Bake() {
        W.CreateEntity(CacheInitTag{});
        W.CreateEntity(GlobalInitTag{});
        W.CreateEntity(MapGenerateData{});
    }
    // Runs one frame and returns the names of the battle systems that did not run.
    std::set<std::string> Frame1Skips() {
        // A system ran if its update count moved during the frame. Each call advances the battle
        // by one frame, whichever frame that is.
        std::map<const SystemBase*, uint64_t> before;
        for (const SystemBase* s : Frame.Systems()) before[s] = s->UpdateCount();
        Runner.RunFrame();
        std::set<std::string> skipped;
        for (const SystemBase* s : Frame.Systems())
            if (s->UpdateCount() == before[s]) skipped.insert(s->Name());
        return skipped;
    }
};

}  // namespace

TEST(BattleFrameTest, OrderListingEqualsTheGoldenFile) {
    Battle b;
    EXPECT_EQ(b.Runner.OrderListing(), ReadFixture("battle/frame_order.txt"));
    EXPECT_EQ(b.Frame.Systems().size(), 117u);
    EXPECT_EQ(b.Frame.Groups().size(), 14u);
    std::map<size_t, int> needCounts;
    for (const SystemBase* s : b.Frame.Systems()) ++needCounts[s->Needs().size()];
    // 2 + 81 + 34 = 117, so no system has three or more needs.
    EXPECT_EQ(needCounts[0], 2);
    EXPECT_EQ(needCounts[1], 81);  // 80 on GlobalInitialized alone, CacheInitialSystem
    EXPECT_EQ(needCounts[2], 34);
}

TEST(BattleFrameTest, SetUpChainRunsThroughTheFirstTwoFrames) {
    Battle b;
    const std::set<std::string> all = [&] {
        std::set<std::string> s;
        for (const SystemBase* x : b.Frame.Systems()) s.insert(x->Name());
        return s;
    }();
    // No battle entities: only the two hybrid systems run.
    std::set<std::string> idle = b.Frame1Skips();
    // The two that run match the two systems without needs counted in the order test.
    EXPECT_EQ(all.size() - idle.size(), 2u);
    EXPECT_FALSE(idle.contains("HybridInitSystem"));
    EXPECT_FALSE(idle.contains("HybridDestroySystem"));

    b.Bake();
    const std::set<std::string> frame1 = b.Frame1Skips();
    // These 16 run in the next frame, so they are held back because their turn comes before the
    // chain has supplied what they need.
    const std::set<std::string> expected1 = {
        "SpawnTimelineInitSystem", "SpawnDynamicSystem", "SpawnMonsterInitialSystem", "SpawnMonsterSystem",
        "FactoryDamageNumberSystem", "FactoryBulletSystem", "FactoryDropItemSystem", "FactorySkillDeleteSystem",
        "GlobalPauseSystem", "FactorySkillSystem", "MonsterDieEventSystem", "FactoryMonsterSystem",
        "FactoryEffectSystem", "FactoryBuffSystem", "MissionEndSystem", "MapGenerateSystem"};
    EXPECT_EQ(frame1, expected1);
    // 117 systems less the 16 skipped.
    EXPECT_EQ(all.size() - frame1.size(), 101u);
    EXPECT_EQ(b.W.LiveCount<LocalPlayerTag>(), 1);
    EXPECT_EQ(b.W.LiveCount<GlobalInitTag>(), 0);
    EXPECT_EQ(b.W.LiveCount<CacheInitTag>(), 0);

    const std::set<std::string> frame2 = b.Frame1Skips();
    // Their tags are gone after the first frame, so the two steps rest while the map and hero
    // steps keep running.
    EXPECT_EQ(frame2, (std::set<std::string>{"CacheInitialSystem", "GlobalInitialSystem"}));
    EXPECT_EQ(b.W.LiveCount<LocalPlayerTag>(), 1);
    // Exactly one fixed step per headless frame.
    EXPECT_EQ(b.Runner.Steps().FixedStep->LastStepCount(), 1u);
}

TEST(BattleFrameTest, WithoutTheLocalHeroItsThirtySystemsWaitAndTheRestRun) {
    Battle b([](World&, std::string_view) -> SystemBase* { return nullptr; });
    // Global set-up is declared done by hand, so a system waits only for the hero or for some
    // other component.
    b.W.CreateEntity(GlobalInitialized{});
    const std::set<std::string> skipped = b.Frame1Skips();
    int heroNeeds = 0;
    for (const SystemBase* s : b.Frame.Systems()) {
        bool needsHero = false, other = false;
        for (auto t : s->Needs()) {
            needsHero = needsHero || t == TypeIdOf<LocalPlayerTag>();
            other = other || (t != TypeIdOf<LocalPlayerTag>() && t != TypeIdOf<GlobalInitialized>());
        }
        heroNeeds += needsHero;
        // The check works both ways: a system with an unmet need must be skipped, and one without
        // must have run.
        EXPECT_EQ(skipped.contains(s->Name()), needsHero || other) << s->Name();
    }
    EXPECT_EQ(heroNeeds, 30);
}

TEST(BattleFrameTest, EntitiesBakedDuringSceneStreamingStartTheChainNextFrame) {
    Battle b;
    bool baked = false;
    auto& streaming = b.W.CreateSystem<platform::ecs::EngineStep>("load battle scene", [&](World&) {
        // The step runs every frame, so the flag keeps it from baking a second set of tags.
        if (!baked) b.Bake();
        baked = true;
    });
    b.Runner.Steps().SceneStreaming->Add(streaming);
    const std::set<std::string> frame1 = b.Frame1Skips();
    // Scene streaming comes after the set-up systems have had their turn in this frame, so the
    // tags are first seen in the next one.
    EXPECT_TRUE(frame1.contains("CacheInitialSystem"));
    EXPECT_TRUE(frame1.contains("GlobalInitialSystem"));
    EXPECT_EQ(b.W.LiveCount<GlobalInitialized>(), 0);
    const std::set<std::string> frame2 = b.Frame1Skips();
    EXPECT_FALSE(frame2.contains("CacheInitialSystem"));
    EXPECT_FALSE(frame2.contains("GlobalInitialSystem"));
    // Once started, the whole chain completes within a single frame, down to the hero.
    EXPECT_EQ(b.W.LiveCount<LocalPlayerTag>(), 1);
}
