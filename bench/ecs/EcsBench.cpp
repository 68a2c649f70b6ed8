// Speed of the entity runtime and of an idle or empty battle frame. Run by hand on one core:
//   taskset -c 2 build/bench/bench/ecs/bench_ecs
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "battle/Cache/CacheInitTag.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalInitTag.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapGenerateData.h"
#include "battle/Map/MapProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/Ecs.h"
#include "platform/ecs/FrameRunner.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace platform::ecs;

struct Position {
    float X = 0, Y = 0;
};
struct Velocity {
    float X = 1, Y = 2;
};
struct Speed {
    float Value = 0.5f;
};
// Enableable marks the type for SetComponentEnabled, which the benchmarks below use to switch it
// per entity without adding or removing it.
struct Active {
    static constexpr bool Enableable = true;
    int32_t Frames = 0;
};
struct Health {
    int32_t Value = 100;
};
struct Marker {};
struct Hit {
    // The benchmarks append at most one hit per entity between clears, so a buffer stays within
    // these two places as long as the clearing is kept.
    static constexpr int InlineCapacity = 2;
    int32_t Damage = 0;
};

// One row costs two multiply-adds: with the default values each pass adds 1 * 0.5 = 0.5 to X and 2
// * 0.5 = 1 to Y.
void BM_Iterate3(benchmark::State& state) {
    World w;
    for (int i = 0; i < 100000; ++i) w.CreateEntity(Position{}, Velocity{}, Speed{});
    auto q = w.Query<Position, const Velocity, const Speed>();
    for (auto _ : state) {
        q.ForEach([](Position& p, const Velocity& v, const Speed& s) {
            p.X += v.X * s.Value;
            p.Y += v.Y * s.Value;
        });
        // Makes the compiler treat the written positions as observed, so it cannot drop the
        // stores.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Iterate3)->Unit(benchmark::kMillisecond);

void BM_IterateEnableableHalfDisabled(benchmark::State& state) {
    World w;
    for (int i = 0; i < 100000; ++i) {
        const Entity e = w.CreateEntity(Position{}, Velocity{}, Active{});
        // Odd entities are switched off, so enabled and disabled ones alternate in creation order,
        // 50,000 of each.
        if (i % 2) w.SetComponentEnabled<Active>(e, false);
    }
    auto q = w.Query<Position, const Velocity, Active>();
    for (auto _ : state) {
        q.ForEach([](Position& p, const Velocity& v, Active& a) {
            p.X += v.X;
            p.Y += v.Y;
            ++a.Frames;
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IterateEnableableHalfDisabled)->Unit(benchmark::kMillisecond);

void BM_RandomLookups(benchmark::State& state) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 100000; ++i) {
        es.push_back(w.CreateEntity(Health{i}));
        if (i % 3 == 0) w.AddComponent(es.back(), Position{});  // two archetypes
    }
    // The fixed seed repeats the same shuffle on every run, and the shuffle keeps the lookups from
    // following creation order.
    std::mt19937 rng(7);
    std::shuffle(es.begin(), es.end(), rng);
    const ComponentLookup<Health> health = w.Lookup<Health>();
    for (auto _ : state) {
        // The values 0 to 99,999 add up to 4,999,950,000, which does not fit in 32 bits.
        int64_t sum = 0;
        for (Entity e : es)
            if (const Health* h = health.TryGet(e)) sum += h->Value;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RandomLookups)->Unit(benchmark::kMillisecond);

// W has to stay declared before Cb, because members are initialised in declaration order and Cb is
// built on W. The 9,000 entities have no Position, which is how the mixed benchmark's cleanup
// tells them from instantiated copies.
struct PlaybackFixture {
    World W;
    std::vector<Entity> Es;
    Entity Template;
    CommandBuffer Cb{W};
    std::vector<Entity> Spawned;
    PlaybackFixture() {
        Template = W.CreateEntity(Health{}, Position{}, TemplateTag{});
        for (int i = 0; i < 9000; ++i) {
            Es.push_back(W.CreateEntity(Health{}, Active{}));
            W.AddBuffer<Hit>(Es.back());
        }
    }
};

// 10 000 commands: 2 250 each of set, enable, append and add-or-remove, and 1 000 instantiations.
void BM_PlaybackMixed(benchmark::State& state) {
    PlaybackFixture f;
    bool add = true;
    for (auto _ : state) {
        // The four kinds work on separate quarters of Es, so no entity gets two commands in a
        // round: i = 10 sets entity 10, switches 2260, appends to 4510 and adds or removes the
        // marker on 6760.
        for (int i = 0; i < 2250; ++i) {
            const Entity e = f.Es[static_cast<size_t>(i)];
            f.Cb.SetComponent(e, Health{i});
            f.Cb.SetComponentEnabled<Active>(f.Es[static_cast<size_t>(i + 2250)], (i & 1) != 0);
            f.Cb.AppendToBuffer(f.Es[static_cast<size_t>(i + 4500)], Hit{i});
            if (add) f.Cb.AddComponent<Marker>(f.Es[static_cast<size_t>(i + 6750)]);
            else f.Cb.RemoveComponent<Marker>(f.Es[static_cast<size_t>(i + 6750)]);
        }
        for (int i = 0; i < 1000; ++i) f.Cb.Instantiate(f.Template);
        f.Cb.Playback();
        // Alternating makes each round a real change: the first adds the marker, the second takes
        // it off again. Repeated adds would find it already there.
        add = !add;
        state.PauseTiming();
        // Copies are gathered into a list first, so nothing is destroyed while the query is being
        // walked. The template has Health and Position too and must stay out of this result, since
        // the next round instantiates it again.
        f.W.Query<Health>().WithAll<Position>().ToEntityArray(f.Spawned);
        for (Entity e : f.Spawned) f.W.DestroyEntity(e);
        // Only this quarter received hits. Left alone, its buffers would grow by one each round
        // and later rounds would time different work.
        for (int i = 4500; i < 6750; ++i) f.W.GetBuffer<Hit>(f.Es[static_cast<size_t>(i)]).Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaybackMixed)->Unit(benchmark::kMillisecond);

// 10 000 keyed commands recorded in reverse key order, so playback has to sort all of them.
void BM_PlaybackKeyed(benchmark::State& state) {
    PlaybackFixture f;
    for (auto _ : state) {
        auto writer = f.Cb.AsParallelWriter();
        for (int i = 8999; i >= 0; --i) {
            const Entity e = f.Es[static_cast<size_t>(i)];
            if (i % 3 == 0) writer.SetComponent(i, e, Health{i});
            else if (i % 3 == 1) writer.SetComponentEnabled<Active>(i, e, (i & 2) != 0);
            else writer.AppendToBuffer(i, e, Hit{i});
        }
        // These 1,000 bring the 9,000 above to 10,000 and use keys 0 to 999 a second time: key 999
        // carries both Health{999} and Health{-999} for the same entity.
        for (int i = 999; i >= 0; --i) writer.SetComponent(i, f.Es[static_cast<size_t>(i)], Health{-i});
        f.Cb.Playback();
        state.PauseTiming();
        for (Entity e : f.Es) f.W.GetBuffer<Hit>(e).Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaybackKeyed)->Unit(benchmark::kMillisecond);

void BM_BattleFrameNeedsMissing(benchmark::State& state) {
    World w;
    FrameRunner runner(w);
    battle::BattleFrame frame(runner);
    for (auto _ : state) {
        runner.RunInitialization();
        runner.RunSimulation();
        runner.RunPresentation();
    }
}
BENCHMARK(BM_BattleFrameNeedsMissing)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameNeedsMet(benchmark::State& state) {
    World w;
    FrameRunner runner(w);
    battle::BattleFrame frame(runner);
    // These four entities are the only difference from BM_BattleFrameNeedsMissing, so the gap
    // between the two timings comes from their presence.
    w.CreateEntity(battle::CacheInitTag{}, battle::CacheInitialed{});
    w.CreateEntity(battle::GlobalInitTag{}, battle::GlobalInitialized{});
    w.CreateEntity(battle::MapGenerateData{}, battle::MapProperties{});
    w.CreateEntity(battle::LocalPlayerTag{});
    for (auto _ : state) {
        runner.RunInitialization();
        runner.RunSimulation();
        runner.RunPresentation();
    }
}
BENCHMARK(BM_BattleFrameNeedsMet)->Unit(benchmark::kMicrosecond);

// A frame's worth of writes through a system's command buffer, and a consumer draining the
// buffers, run inside the battle frame. Reports heap allocations per frame after warm-up.
class Writer : public SystemBase {
protected:
    void OnCreate() override { Q_ = Query<const Health>(); }
    void OnUpdate() override {
        auto writer = Commands().AsParallelWriter();
        // The row index i is the sort key, so playback order does not depend on which thread
        // recorded a command. Health is only read here and its new value goes through the buffer:
        // an entity at 4 gets Health 5, Active off and Hit{4}, and on the next frame Health 6,
        // Active on and Hit{5}.
        Q_.ParallelForEach([&](Entity e, int32_t i, const Health& h) {
            writer.SetComponent(i, e, Health{h.Value + 1});
            writer.SetComponentEnabled<Active>(i, e, (h.Value & 1) != 0);
            writer.AppendToBuffer(i, e, Hit{h.Value});
        });
    }

private:
    EntityQuery<const Health> Q_;
};
class Drain : public SystemBase {
protected:
    void OnCreate() override {
        Q_ = Query<Buffer<Hit>>();
        Q_.IncludeDisabled();
    }
    void OnUpdate() override {
        // Empties what Writer appends, one hit per entity each frame; otherwise the buffers would
        // keep growing and the frames would never become steady.
        Q_.ForEach([](DynamicBuffer<Hit> hits) { hits.Clear(); });
    }

private:
    EntityQuery<Buffer<Hit>> Q_;
};

void BM_FrameAllocations(benchmark::State& state) {
    World w;
    FrameRunner runner(w);
    battle::BattleFrame frame(runner);
    runner.SimulationPhase().Add(w.CreateSystem<Writer>());
    runner.SimulationPhase().Add(w.CreateSystem<Drain>());
    for (int i = 0; i < 10000; ++i) {
        const Entity e = w.CreateEntity(Health{i}, Active{});
        w.AddBuffer<Hit>(e);
    }
    // Ten unmeasured frames let the command buffers and other lists reach their working size
    // before the starting count is read below.
    for (int i = 0; i < 10; ++i) runner.RunFrame();
    uint64_t frames = 0;
    const uint64_t before = test_support::AllocationCount();
    for (auto _ : state) {
        runner.RunFrame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(test_support::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
