// How many times operator new has run in this program, aligned forms included. Link
// AllocationCounter.cpp into the benchmark or test that wants it: it replaces the global allocation
// functions for the whole program, so it must be linked once, and never into the game.
#pragma once

#include <cstdint>

namespace test_support {

uint64_t AllocationCount();

}  // namespace test_support
