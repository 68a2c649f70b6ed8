// The held state of the four move keys, read by the battle's input system in keyboard mode.
// Process-wide plain values: the keyboard device writes them once it exists; until then tests and
// the headless runner's scripts do.
#pragma once

namespace app {

struct MoveKeys {
    static inline bool W = false;
    static inline bool A = false;
    static inline bool S = false;
    static inline bool D = false;
};

}  // namespace app
