// Memory for per-entity buffers. Bullets, effects and damage numbers are made and destroyed by the
// hundred every frame, each with buffers of a few rows; taking their blocks from the heap would make
// every steady frame allocate. Blocks come in power-of-two sizes up to 64 KiB and go back to a free
// list of the thread that releases them, to be handed out again; what a thread has no room for goes
// to a depot that every thread draws from, a chain of blocks at a time, so blocks freed on the main
// thread reach the workers that need them. When no chain is free, a size grows by a quarter of the
// blocks it has (at least one chain), as a table grows by a fraction of its rows. Larger blocks use the
// heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace platform::ecs {

class BufferBlocks {
public:
    static void* Take(size_t bytes);
    static void Give(void* p, size_t bytes);
    // How many free blocks the calling thread holds, and the depot (tests).
    static size_t FreeBlocks();
    static size_t SharedBlocks();
    // How many blocks of the size that holds `bytes` were ever made (tests).
    static size_t CarvedBlocks(size_t bytes);
};

// The allocator of buffer rows: blocks from BufferBlocks for ordinary alignments.
template <class T>
struct BufferAllocator {
    using value_type = T;
    BufferAllocator() = default;
    template <class U>
    BufferAllocator(const BufferAllocator<U>&) {}

    T* allocate(size_t n) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
        } else {
            return static_cast<T*>(BufferBlocks::Take(n * sizeof(T)));
        }
    }
    void deallocate(T* p, size_t n) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            ::operator delete(p, std::align_val_t{alignof(T)});
        } else {
            BufferBlocks::Give(p, n * sizeof(T));
        }
    }
    template <class U>
    bool operator==(const BufferAllocator<U>&) const {
        return true;
    }
};

}  // namespace platform::ecs
