// How many times operator new has run in this program, aligned forms included. Link
// AllocationCounter.cpp into the benchmark or test that wants it: it replaces the global allocation
// functions for the whole program, so it must be linked once, and never into the game.
#pragma once

#include <cstddef>
#include <cstdint>

namespace test_support {

uint64_t AllocationCount();

// Called inside operator new, on the allocating thread, before the memory is taken; null: none.
// The hook must not allocate (an allocation made from inside it is counted but not hooked again).
using AllocationHook = void (*)(std::size_t bytes);
void SetAllocationHook(AllocationHook hook);

}  // namespace test_support
