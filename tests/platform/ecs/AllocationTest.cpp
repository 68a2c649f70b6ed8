// A warmed-up frame allocates nothing: every operator new of this test binary is counted.
#include <gtest/gtest.h>


#include "TestComponents.h"
#include <vector>

#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/engine/WorldClock.h"
#include "tests/support/AllocationCounter.h"

using namespace ecs_test;
using namespace platform::ecs;

namespace {

// Puts a steady load on the command buffer: per entity one component write, one enable switch and
// one buffer append from the parallel loop, plus a write from the system itself.
class Writer : public SystemBase {
protected:
    void OnCreate() override { Q_ = Query<const Health>(); }
    void OnUpdate() override {
        auto writer = Commands().AsParallelWriter();
        Q_.ParallelForEach([&](Entity e, int32_t i, const Health& h) {
            writer.SetComponent(i, e, Health{h.Value + 1});
            // Health grows by one per frame, so its lowest bit flips and Stunned is switched
            // between on and off from frame to frame.
            writer.SetComponentEnabled<Stunned>(i, e, (h.Value & 1) != 0);
            writer.AppendToBuffer(i, e, Hit{h.Value});
        });
        Commands().SetComponent(First_, Position{1, 2});
    }

public:
    Entity First_;

private:
    EntityQuery<const Health> Q_;
};

// Empties the hit buffers that Writer appends to. Without it they would gain a row per frame and
// in time outgrow their storage, which would show up as allocations.
class Drain : public SystemBase {
protected:
    void OnCreate() override {
        Q_ = Query<Buffer<Hit>>();
        Q_.IncludeDisabled();
    }
    void OnUpdate() override {
        Q_.ForEach([](DynamicBuffer<Hit> hits) { hits.Clear(); });
    }

private:
    EntityQuery<Buffer<Hit>> Q_;
};

// Returns the number of heap allocations made in ten frames, after five frames of warm-up.
// Creating the world, its systems and its 10000 entities falls before the first reading of the
// counter and is not included.
uint64_t AllocationsOverTenFrames(uint32_t workers) {
    World w;
    w.SetWorkerCount(workers);
    platform::engine::WorldClock clock;
    w.SetResource(&clock);
    FrameRunner runner(w);
    runner.InitializationPhase().Add(*runner.Steps().WorldClockUpdate);
    runner.SimulationPhase().Add(*runner.Steps().FixedStep);
    auto& writer = w.CreateSystem<Writer>();
    // Writer is added before Drain, which clears what Writer appends.
    runner.SimulationPhase().Add(writer);
    runner.SimulationPhase().Add(w.CreateSystem<Drain>());
    for (int i = 0; i < 10000; ++i) {
        const Entity e = w.CreateEntity(Health{i}, Stunned{}, Position{});
        w.AddBuffer<Hit>(e);
    }
    // Writer uses this entity in its update, so it has to be set before the first frame runs.
    writer.First_ = w.Query<Position>().First();
    // The first frames may allocate while storage and command blocks grow to their working size.
    for (int i = 0; i < 5; ++i) runner.RunFrame();
    const uint64_t before = test_support::AllocationCount();
    for (int i = 0; i < 10; ++i) runner.RunFrame();
    return test_support::AllocationCount() - before;
}

}  // namespace

TEST(AllocationTest, AWarmedUpFrameAllocatesNothing) {
    // The two runs cover the loop without worker threads and with two of them.
    for (uint32_t workers : {0u, 2u}) EXPECT_EQ(AllocationsOverTenFrames(workers), 0u) << workers << " workers";
}

// Entities with buffers made and destroyed every frame, as bullets and effects are: once the first
// rounds warmed the buffers' blocks and the world's storage, later rounds take nothing from the heap.
TEST(AllocationTest, EntitiesWithBuffersMadeAndDestroyedAgainAllocateNothing) {
    World w;
    CommandBuffer cmd(w);
    EntityQuery<const Health> made = w.Query<const Health>();
    std::vector<Entity> all;
    // Reserved ahead so that the test's own vector does not add to the count; a round needs 500
    // places.
    all.reserve(1000);
    auto round = [&] {
        for (int i = 0; i < 500; ++i) {
            // The handle can be used in further commands at once, but the query finds the entity
            // after Playback.
            const Entity e = cmd.CreateEntity();
            cmd.AddComponent(e, Health{i});
            cmd.AddBuffer<Hit>(e);
            for (int k = 0; k < 6; ++k) cmd.AppendToBuffer(e, Hit{k});  // grows past the reserved rows
        }
        cmd.Playback();
        // The entities are copied out first, so destroying them does not disturb a query in
        // progress.
        made.ToEntityArray(all);
        for (Entity e : all) w.DestroyEntity(e);
        return all.size();
    };
    EXPECT_EQ(round(), 500u);
    EXPECT_EQ(round(), 500u);
    // Two rounds have warmed the storage; the third is measured and must live on what they gave
    // back.
    const uint64_t before = test_support::AllocationCount();
    EXPECT_EQ(round(), 500u);
    EXPECT_EQ(test_support::AllocationCount() - before, 0u);
    // No entity is left over, so the rounds reused storage and did not pile up entities.
    EXPECT_EQ(w.EntityCount(), 0);
}
