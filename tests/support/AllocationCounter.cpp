/*
 * Replaces the global operator new and delete for the program. Both new forms first go through
 * Count, which raises an atomic total and calls the installed hook, then take memory from malloc
 * or aligned_alloc, so each delete form can end in free.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<test_support::AllocationHook> gHook{nullptr};
// Per thread, so a hook running on one thread does not suppress the hook on another.
thread_local bool tInHook = false;

void Count(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (test_support::AllocationHook hook = gHook.load(std::memory_order_acquire); hook != nullptr && !tInHook) {
        tInHook = true;
        hook(n);
        tInHook = false;
    }
}
}  // namespace

uint64_t test_support::AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void test_support::SetAllocationHook(AllocationHook hook) { gHook.store(hook, std::memory_order_release); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    Count(n);
    // malloc(0) may return null, which would look like failure.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    Count(n);
    const size_t align = static_cast<size_t>(a);
    // Rounds the size up to a multiple of the alignment: 100 at 64 gives 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
