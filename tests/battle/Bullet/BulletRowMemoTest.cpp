#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "battle/Bullet/BulletRowMemo.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/rules/CacheHelper.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/World.h"
#include "platform/engine/EngineLog.h"

using namespace battle;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {

// The memo answers what the index answers for every id in any order, and an id without a row is
// searched and reported on every ask, also right after the same miss.
TEST(BulletRowMemoTest, AnswersAsTheIndexDoesAndReportsEveryMiss) {
    platform::ecs::World world;
    const platform::ecs::Entity cache = world.CreateEntity();
    auto t = std::make_shared<CacheBulletConfig>();
    for (const int32_t id : {9, 3, 9, -4}) {
        BulletConfig row;
        row.Id = id;
        t->BulletConfig.push_back(row);
    }
    CacheProperties props;
    props.BulletConfig = CacheBlob<CacheBulletConfig>(std::move(t));
    world.AddComponent(cache, props);
    BulletConfigIndex index;
    index.Refresh(cache, world.Lookup<CacheProperties>());

    BulletRowMemo memo;
    memo.Reset(1);
    LogCapture log;
    size_t misses = 0;
    for (const int32_t id : {9, 9, 3, 3, 5, 5, 9, 5, -4, 0, 0, 3}) {
        SCOPED_TRACE(id);
        const BulletConfig* expected = index.Find(id);
        misses += expected ? 0 : 1;
        EXPECT_EQ(memo.Find(index, id), expected);
        misses += expected ? 0 : 1;
        EXPECT_EQ(log.Count(LogLevel::Error), misses);
    }
    EXPECT_EQ(misses, 10u);
    memo.Reset(1);  // a new loop: nothing kept, the same answers
    EXPECT_EQ(memo.Find(index, 3), index.Find(3));
}

}  // namespace
