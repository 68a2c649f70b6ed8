// One frame of attachment posing and draw depth: 20,000 positioned entities, 5,000 of them
// attached to the others, serially (the reference run). Target: under 2 ms a frame, with no
// allocation beyond the posing system's command buffer. Run by hand on one core:
//   taskset -c 2 build/bench/bench/battle/bench_battle_depth
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "battle/Common/EntityType.h"
#include "battle/Common/XLocal.h"
#include "battle/Common/XLocalSyncSystem.h"
#include "battle/Common/XParent.h"
#include "battle/Common/ZPositionSystem.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/ecs/World.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Every allocation through operator new is counted, aligned ones included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const size_t align = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void BM_XLocalSyncAndZPosition(benchmark::State& state) {
    platform::ecs::World world;
    const auto global = world.CreateEntity();
    world.AddComponent(global, battle::GlobalInitialized{});
    world.AddBuffer<battle::EntityDestroyBuffer>(global);
    std::vector<platform::ecs::Entity> roots;
    for (int i = 0; i < 15000; ++i) {
        const auto e = world.CreateEntity();
        world.AddComponent(e, battle::EntityType{static_cast<battle::EEntityType>(i % 7), 0});
        world.AddComponent(e, platform::ecs::EntityTransform{{i * 0.01f, i * 0.02f, 0}, {}, 1});
        roots.push_back(e);
    }
    for (int i = 0; i < 5000; ++i) {
        const auto e = world.CreateEntity();
        world.AddComponent(e, battle::EntityType{battle::EEntityType::Effect, 0});
        world.AddComponent(e, platform::ecs::EntityTransform{});
        world.AddComponent(e, battle::XParent{roots[static_cast<size_t>(i) * 3]});
        world.AddComponent(e, battle::XLocal{{0, 1, -0.1f}, {}, 1});
    }
    auto& sync = world.CreateSystem<battle::XLocalSyncSystem>();
    auto& depth = world.CreateSystem<battle::ZPositionSystem>();
    sync.Update();  // the first frame sizes the command buffer's pages
    depth.Update();
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        sync.Update();
        depth.Update();
    }
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_XLocalSyncAndZPosition)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
