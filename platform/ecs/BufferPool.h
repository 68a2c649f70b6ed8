// Memory for per-entity buffers. Bullets, effects and damage numbers are made and destroyed by the
// hundred every frame, each with buffers of a few rows; taking their blocks from the heap would make
// every steady frame allocate. Blocks come in power-of-two sizes up to 4 KiB and go back to a free
// list of the thread that releases them, to be handed out again; larger ones use the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GAME_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GAME_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GAME_POOL_POISON(p, n) ((void)(p), (void)(n))
#define GAME_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform::ecs {

class BufferBlocks {
public:
    static constexpr size_t kMinShift = 4;    // 16 bytes
    static constexpr size_t kMaxShift = 12;   // 4 KiB
    static constexpr size_t kClasses = kMaxShift - kMinShift + 1;
    // A thread keeps at most 2 MiB of free blocks of one size; the rest go back to the heap.
    static constexpr size_t kKeepBytes = size_t{1} << 21;

    static void* Take(size_t bytes) {
        const int c = ClassOf(bytes);
        if (c < 0) return ::operator new(bytes);
        Lists& l = Mine();
        if (l.Closed) return ::operator new(SizeOf(c));
        Free*& head = l.Head[c];
        if (!head) return ::operator new(SizeOf(c));
        Free* block = head;
        GAME_POOL_UNPOISON(block, SizeOf(c));
        head = block->Next;
        --l.Count[c];
        return block;
    }

    static void Give(void* p, size_t bytes) {
        const int c = ClassOf(bytes);
        if (c < 0) {
            ::operator delete(p);
            return;
        }
        Lists& l = Mine();
        if (l.Closed || l.Count[c] >= (kKeepBytes >> (static_cast<size_t>(c) + kMinShift))) {
            ::operator delete(p);
            return;
        }
        Free* block = static_cast<Free*>(p);
        block->Next = l.Head[c];
        l.Head[c] = block;
        ++l.Count[c];
        GAME_POOL_POISON(block, SizeOf(c));
    }

    // How many free blocks the calling thread holds (tests).
    static size_t FreeBlocks() {
        size_t n = 0;
        for (uint32_t c : Mine().Count) n += c;
        return n;
    }

private:
    struct Free {
        Free* Next;
    };
    // Plain data, so that it stays readable after the thread's closer ran (a world that outlives
    // its thread's objects at exit then frees straight to the heap).
    struct Lists {
        Free* Head[kClasses];
        uint32_t Count[kClasses];
        bool Closed;
    };
    struct Closer {
        ~Closer() {
            Lists& l = Mine();
            for (size_t c = 0; c < kClasses; ++c) {
                for (Free* b = l.Head[c]; b;) {
                    GAME_POOL_UNPOISON(b, SizeOf(static_cast<int>(c)));
                    Free* next = b->Next;
                    ::operator delete(b);
                    b = next;
                }
                l.Head[c] = nullptr;
                l.Count[c] = 0;
            }
            l.Closed = true;
        }
    };

    static constexpr size_t SizeOf(int c) { return size_t{1} << (static_cast<size_t>(c) + kMinShift); }
    static int ClassOf(size_t bytes) {
        if (bytes > (size_t{1} << kMaxShift)) return -1;
        int c = 0;
        while (SizeOf(c) < bytes) ++c;
        return c;
    }
    static Lists& Mine() {
        thread_local Lists lists{};
        thread_local Closer closer;
        (void)closer;
        return lists;
    }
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
