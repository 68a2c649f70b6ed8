// What one call from the host into script code may take: wall-clock time and memory. A call that
// runs past its budget is stopped at the engine's next interrupt point, cannot be caught by the
// script, and fails like a call that threw.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::js {

struct ScriptLimits {
    // A module load with its imports, and the call of the bootstrap's default export.
    int64_t LoadBudgetMs = 5000;
    // One callback into the scripts (per-frame callbacks, events, the call function).
    int64_t CallBudgetMs = 1000;
    // The promise jobs of one frame, together.
    int64_t JobBudgetMs = 1000;
    // All memory the scripts hold at once: the engine's heap and what it allocates besides it
    // (array elements, typed-array and string contents). 0 turns the bound off.
    size_t MemoryBudgetBytes = size_t{512} * 1024 * 1024;
};

// Why the last call into the scripts was stopped.
enum class ScriptStop : uint8_t { None, Timeout, Memory };

}  // namespace platform::js
