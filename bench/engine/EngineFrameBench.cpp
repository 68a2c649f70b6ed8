// One engine frame over 10,000 scene objects with one update callback each (target: under 1 ms),
// and the heap allocations such a frame makes after warm-up (target: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/Engine.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

class Mover : public platform::engine::Component {
public:
    float X = 0;

protected:
    void Update() override { X += 1.0f; }
};

void BM_EngineFrame10kUpdates(benchmark::State& state) {
    platform::engine::Engine engine;
    for (int i = 0; i < 10'000; ++i) engine.CreateObject("mover").AddComponent<Mover>();
    for (int i = 0; i < 3; ++i) engine.RunFrame();  // starts and first growth of every list

    const uint64_t before = gAllocations.load();
    uint64_t frames = 0;
    for (auto _ : state) {
        engine.RunFrame();
        ++frames;
    }
    const uint64_t allocations = gAllocations.load() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(engine.ObjectCount());
    if (allocations != 0) state.SkipWithError("the frame allocates on the heap");
}
BENCHMARK(BM_EngineFrame10kUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocator: every heap allocation of the process passes here. GCC cannot see that these
// replace the global pair and warns that free() meets new; the pairing is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
