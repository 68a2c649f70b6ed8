/*
 * Runs small battles frame by frame and checks how the ground map is built around the hero and
 * around the mission's items. MapBattle writes its own mission and tile tables, loads the scene,
 * and the tests then step frames and read the map aspect, the chunk entities and the queued drop
 * requests. Set-up is staged over three frames, so the number of frames a test runs decides what
 * it may expect to find. Tests of the static helpers need no battle and pass plain numbers. Table
 * texts and fight data are shared between tests, so MapBattle clears what it changed when it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapAspect.h"
#include "battle/Map/MapChunkTag.h"
#include "battle/Map/MapDropItemGenerateTag.h"
#include "battle/Map/MapFirstGenerateTag.h"
#include "battle/Map/MapInitialSystem.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "tests/battle/BootTables.h"

namespace battle {
namespace {

using platform::ecs::Entity;
using platform::engine::float2;
using platform::engine::float3;
using platform::engine::LogLevel;

// Keeps the drop requests in their queue, so a test can read them.
class NoDropFactory : public platform::ecs::SystemBase {
public:
    // Takes the name of the slot it fills and brings no update of its own, so nothing empties the
    // queue between frames.
    NoDropFactory() : SystemBase("FactoryDropItemSystem") {}
};

// Each side has exactly one usable row, so a weighted pick has one possible result and the tests
// don't depend on the random seed. Right uses a different template from the rest.
const char* const kTiles =
    "id\tSide\tPath\tProb\n"
    "1\tCenter\tEffects/Spark\t1\n"
    "2\tUp\tEffects/Spark\t1\n"
    "3\tDown\tEffects/Spark\t1\n"
    "4\tLeft\tEffects/Spark\t1\n"
    "5\tRight\tEffects/Hero\t1\n"
    "6\tCenter\t\t1\n";

// Mission 1 of the boot fixture on a tiled 5 x 3 map of 10 m chunks (no timeline), with the real
// hero (character 1).
struct MapBattle {
    test::BattleWorld W;
    BattleScene Scene;

    // The parameters are the Mission row, the tile table and the mission's items. Width and height
    // limits and the chunk size are the row's fourth to sixth columns.
    explicit MapBattle(const std::string& missionRow = "1\tTiles\t\t5\t3\t10\tTiles\t20",
                       const std::string& tiles = kTiles, std::vector<app::MissionItemInfo> items = {})
        : W([](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              // Only the drop factory is replaced. Every other name gets null, and the map systems
              // under test still run.
              if (name == "FactoryDropItemSystem") return &w.CreateSystem<NoDropFactory>();
              return nullptr;
          }) {
        test::UseBootTables();
        test::UseBootFightData();
        app::FightData::CharacterId = 1;
        app::FightData::MapItems = std::move(items);
        app::TableDatabase::SetHotTableText(
            "Mission", "id\tName\tSpawnTimeline\tMapWidthLimit\tMapHeightLimit\tMapChunkSize\tMapResourceTab\tTime\n" +
                           missionRow + "\n2\tOther\t\t0\t0\t10\tTiles\t20\n");
        app::TableDatabase::SetHotTableText("Map/Tiles", tiles);
        // Tables and items must be in place before the load below, because loading bakes the map
        // rows from them. Clearing the cache first keeps tables parsed by an earlier test out of
        // this one.
        app::TableDatabase::ClearCache();
        Scene = BattleSceneLoader::Load(W.World, W.Engine);
    }
    ~MapBattle() {
        app::FightData::MapItems.clear();
        app::TableDatabase::ClearTextCache();
        app::TableDatabase::ClearCache();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) W.Runner.RunFrame();
    }
    platform::ecs::World& World() { return W.World; }
    MapAspect Map() { return *MapAspect::TryGet(W.World, Scene.Map); }
    // Counts entities, not distinct indexes, so a chunk made twice at one place would raise the
    // number and fail the tests.
    int32_t Chunks() { return W.World.Query<const platform::ecs::EntityTransform>().WithAll<MapChunkTag>().Count(); }
    Entity Hero() { return W.World.GetSingletonEntity<LocalPlayerTag>(); }
    // Returns copies, so the result stays usable after more frames have run.
    std::vector<DropItemCreateBuffer> DropRequests() {
        std::vector<DropItemCreateBuffer> out;
        for (const auto& r : W.World.GetBuffer<DropItemCreateBuffer>(Scene.Global)) out.push_back(r);
        return out;
    }
    // Moves the hero directly, without the movement systems, and drops the matrix that belonged to
    // the old place.
    void PlaceHero(float3 pos) {
        W.World.GetComponent<platform::ecs::EntityTransform>(Hero()).Position = pos;
        W.World.RemoveComponent<platform::ecs::WorldMatrix>(Hero());
    }
    // The chunk made at an index, or null.
    Entity ChunkAt(float2 index) {
        Entity found;
        const float size = Map().ChunkSize();
        W.World.Query<const platform::ecs::EntityTransform>().WithAll<MapChunkTag>().ForEach(
            [&](Entity e, const platform::ecs::EntityTransform& t) {
                // Exact float comparison works here because the tests use small whole indexes and
                // a size of 10, whose products have no rounding error.
                if (t.Position.x == index.x * size && t.Position.y == index.y * size) found = e;
            });
        return found;
    }
};

// Follows the two tags through the stages: after frame two the first-generate tag is gone and the
// drop-item tag is set, and after frame three that one is gone too. An item is given as id, x, y
// and slot.
TEST(MapGenerate, SetUpInTheFirstFrameChunksInTheNextItemDropsInTheThird) {
    MapBattle b("1\tTiles\t\t5\t3\t10\tTiles\t20", kTiles, {{21, 35, 0, 2}, {22, -4, 3, 5}});
    b.Frames(1);
    const MapAspect map = b.Map();
    EXPECT_FLOAT_EQ(map.ChunkSize(), 10);
    EXPECT_EQ(map.WidthLimit(), 5);
    EXPECT_EQ(map.HeightLimit(), 3);
    EXPECT_FALSE(b.Hero().IsNull());  // the hero waits for the map, in the same frame
    EXPECT_EQ(b.Chunks(), 0);
    EXPECT_EQ(map.CenterList.Length(), 1);  // the row without a path is left out at baking
    EXPECT_EQ(map.UpList.Length(), 1);
    EXPECT_EQ(map.RightList[0].Value.Id, 5);
    ASSERT_EQ(map.DropItemList.Length(), 2);
    EXPECT_EQ(map.DropItemList[1].Value.Slot, 5);
    EXPECT_EQ(map.DropItemList[1].Value.Pos, (float3{-4, 3, 0}));

    // Item one at x = 35 lies in chunk 4, so its block spans columns 1 to 7 and adds columns 4 to
    // 7, 4 * 7 = 28 chunks. Item two at (-4, 3) lies in chunk (0, 0) and adds none.
    b.Frames(1);
    // The origin's block and the first item's block at chunk (4, 0) overlap in columns 1 to 3.
    EXPECT_EQ(b.Chunks(), 49 + 7 * 4);
    EXPECT_TRUE(b.World().HasComponent<MapDropItemGenerateTag>(b.Scene.Map));
    EXPECT_FALSE(b.World().HasComponent<MapFirstGenerateTag>(b.Scene.Map));
    EXPECT_TRUE(b.DropRequests().empty());

    b.Frames(1);
    const auto requests = b.DropRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].DropItemId, 21);
    EXPECT_EQ(requests[0].Pos, (float3{35, 0, 0}));
    EXPECT_EQ(requests[0].Count, 1);
    EXPECT_TRUE(requests[0].AvoidObstacle);
    EXPECT_FLOAT_EQ(requests[0].RandomRange, 0.2f);
    EXPECT_FALSE(b.World().HasComponent<MapDropItemGenerateTag>(b.Scene.Map));
}

TEST(MapGenerate, ChunksCarryTheirSideLookAndPlace) {
    MapBattle b;
    b.Frames(2);
    ASSERT_EQ(b.Chunks(), 49);
    struct Case {
        float2 Index;
        float2 Tiling, Offset;
    };
    // With limits 5 x 3 these indexes are Right, Left, Up and Center. Mirroring needs both values:
    // tiling -1 runs x backwards, and offset 1 brings it back into the range 0 to 1.
    const Case cases[] = {
        {{3, 0}, {-1, 1}, {1, 0}},  // Right, mirrored
        {{-3, 0}, {1, 1}, {0, 0}},
        {{0, 2}, {1, 1}, {0, 0}},
        {{1, -1}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Entity e = b.ChunkAt(c.Index);
        ASSERT_FALSE(e.IsNull()) << c.Index.x << "," << c.Index.y;
        EXPECT_EQ(b.World().GetComponent<MaterialTiling>(e).Value, c.Tiling);
        EXPECT_EQ(b.World().GetComponent<MaterialOffset>(e).Value, c.Offset);
        const auto& t = b.World().GetComponent<platform::ecs::EntityTransform>(e);
        EXPECT_EQ(t.Position.z, 1);
        EXPECT_EQ(t.Scale, 10);
    }
}

TEST(MapGenerate, StepsIntoTheNextChunkMakeOnlyTheNewColumn) {
    MapBattle b;
    b.Frames(3);
    ASSERT_EQ(b.Chunks(), 49);
    b.PlaceHero({4.9f, 4.9f, 0});  // still chunk (0, 0)
    b.Frames(1);
    EXPECT_EQ(b.Chunks(), 49);
    b.PlaceHero({5, 0, 0});  // half a chunk is already the next one
    b.Frames(1);
    // The block around chunk 1 spans columns -2 to 4. Only column 4 is new, which gives 49 + 7,
    // and column -3 behind the hero is kept.
    EXPECT_EQ(b.Chunks(), 56);
    EXPECT_EQ(b.Map().CurChunkIndex(), (float2{1, 0}));
    for (int j = -3; j <= 3; ++j) EXPECT_FALSE(b.ChunkAt({4, static_cast<float>(j)}).IsNull());
}

TEST(MapGenerate, SideOfChunk) {
    struct Case {
        float2 Index;
        int32_t W, H;
        app::EMapChunkSide Side;
    };
    using S = app::EMapChunkSide;
    // Width 5 leaves columns -2 to 2 inside and makes -3 and 3 the borders. A side column wins
    // over a row at the corners, as (3, 2) shows. Past the border column the row still counts: (4,
    // 2) is Up but (4, 0) is Center. A limit of 0 means no border, and an even width is lopsided:
    // for 4, column -2 is Left while 2 is still Center.
    const Case cases[] = {
        {{0, 0}, 5, 3, S::Center}, {{-3, 0}, 5, 3, S::Left},  {{3, 0}, 5, 3, S::Right},
        {{0, -2}, 5, 3, S::Down},  {{0, 2}, 5, 3, S::Up},     {{3, 2}, 5, 3, S::Right},
        {{-3, -2}, 5, 3, S::Left}, {{4, 0}, 5, 3, S::Center}, {{4, 2}, 5, 3, S::Up},
        {{9, 9}, 0, 0, S::Center}, {{-2, 0}, 4, 0, S::Left},  {{2, 0}, 4, 0, S::Center},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapAspect::GetSide(c.Index, c.W, c.H), c.Side) << c.Index.x << "," << c.Index.y;
}

TEST(MapGenerate, ChunkIndexOfAPosition) {
    struct Case {
        float3 Pos;
        float2 Index;
    };
    // Matches floor(x / size + 0.5), so halves go up on both sides of zero: -5 gives floor(0) = 0,
    // where rounding away from zero would give -1, and -25 gives -2. The z value plays no part.
    const Case cases[] = {
        {{5, 0, 7}, {1, 0}}, {{-5, 0, 0}, {0, 0}}, {{-5.01f, 4.99f, 0}, {-1, 0}}, {{25, -25, 0}, {3, -2}}};
    for (const Case& c : cases) EXPECT_EQ(MapAspect::GetChunkIndex(c.Pos, 10), c.Index) << c.Pos.x;
}

TEST(MapGenerate, WeightsOfZeroPickNothingAndLogEachTry) {
    platform::engine::LogCapture log;
    // Without limits all 49 indexes are Center, the one side that has a row here, so each index
    // makes one failed pick and logs once.
    MapBattle b("1\tTiles\t\t0\t0\t10\tTiles\t20", "id\tSide\tPath\tProb\n1\tCenter\tEffects/Spark\t0\n");
    b.Frames(2);
    EXPECT_EQ(b.Chunks(), 0);
    size_t misses = 0;
    for (const std::string& t : log.Texts(LogLevel::Error)) misses += t == "随机地图快错误, 一个都随机不出来?";
    EXPECT_EQ(misses, 49u);
}

// Each block has its own log and battle, so a message can't come from an earlier case.
TEST(MapGenerate, UnusableCentresAndSizesLogAndMakeNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    {
        platform::engine::LogCapture log;
        MapBattle b("1\tTiles\t\t0\t0\t0\tTiles\t20", kTiles, {{21, 1, 1, 0}});
        b.Frames(3);
        EXPECT_FALSE(b.Hero().IsNull());
        EXPECT_EQ(b.Chunks(), 0);
        EXPECT_EQ(b.DropRequests().size(), 1u);  // the items still drop
        EXPECT_TRUE(log.Contains(LogLevel::Error, "map chunk size 0"));
    }
    {
        platform::engine::LogCapture log;
        // At 1e30 the chunk index would be 1e29, far beyond the range where a float can still tell
        // neighbouring whole numbers apart.
        MapBattle b("1\tTiles\t\t0\t0\t10\tTiles\t20", kTiles, {{21, 1e30f, 0, 0}});
        b.Frames(2);
        EXPECT_EQ(b.Chunks(), 49);  // the origin's block only
        EXPECT_TRUE(log.Contains(LogLevel::Error, "map item 0"));
    }
    {
        platform::engine::LogCapture log;
        MapBattle b("1\tTiles\t\t0\t0\t10\tTiles\t20");
        b.Frames(2);
        // The first block exists by now, so this covers the later updates that follow the hero,
        // not the set-up.
        b.PlaceHero({inf, 0, 0});
        b.Frames(2);
        EXPECT_EQ(b.Chunks(), 49);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "hero"));
    }
}

TEST(MapGenerate, BakingNamesTemplatesAndLogsMissingOnes) {
    // The capture must exist before the battle, since baking and its errors happen inside the
    // constructor. No frame is run in this test.
    platform::engine::LogCapture log;
    MapBattle b("1\tTiles\t\t5\t3\t10\tTiles\t20", kTiles + std::string("7\tUp\tMap/Nowhere\t1\n"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bake map error, gameObj is null:Map/Nowhere"));
    const auto rows = b.World().GetBuffer<MapResource>(b.Scene.Map);
    ASSERT_EQ(rows.Length(), 10);  // five rows for each of the two missions
    EXPECT_EQ(rows[0].MissionId, 1);
    EXPECT_EQ(rows[5].MissionId, 2);
    EXPECT_EQ(rows[0].Prefab, rows[5].Prefab);  // one template, one row per mission
    EXPECT_EQ(rows[4].Side, app::EMapChunkSide::Right);
    // Both missions share the template, and the name it ends up with is that of the second
    // mission, with the tile row's id at the end.
    EXPECT_EQ(b.W.Engine.Templates().Find("Effects/Hero.prefab")->Name(), "Mission_2_Map_5");
}

TEST(MapGenerate, MapGeneratorSeedFollowsTheFrameStep) {
    // A step of 1/60 s is 16.67 ms, and the expected index equals its whole milliseconds.
    EXPECT_EQ(MapInitialSystem::GetSeedIndex(1.0f / 60), 16u);
    EXPECT_EQ(app::RandomSeed::FromIndex(16).Value, 47277009u);
}

}  // namespace
}  // namespace battle
