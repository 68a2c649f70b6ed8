// Asking for memory ahead of use. A line the step is about to write is often held by the cores
// that read it during the frame (the workers' queries, the battle's loops): asked for to be
// written, it arrives owned, instead of arriving shared and being claimed again at the store.
#pragma once

namespace platform::physics {

// Never faults, so any address will do, null included.
inline void PrefetchForWrite(const void* p) {
#if defined(__x86_64__)
    // The compilers' write hint falls back to a read prefetch unless the whole build targets
    // processors with the instruction; processors without it run it as a no-op.
    asm volatile("prefetchw (%0)" : : "r"(p));
#else
    __builtin_prefetch(p, 1);
#endif
}

}  // namespace platform::physics
