#include "platform/ecs/BufferPool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GAME_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GAME_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GAME_POOL_POISON(p, n) ((void)(p), (void)(n))
#define GAME_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform::ecs {

namespace {

constexpr size_t kMinShift = 4;   // 16 bytes
constexpr size_t kMaxShift = 16;  // 64 KiB: a bullet's list of the foes it passed through
constexpr size_t kClasses = kMaxShift - kMinShift + 1;
// A thread keeps at most 2 MiB of free blocks of one size; the rest go back to the heap.
constexpr size_t kKeepBytes = size_t{1} << 21;

struct Free {
    Free* Next;
};

// Plain data, so that it stays readable after the thread's closer ran (a world that outlives its
// thread's objects at exit then frees straight to the heap). Free blocks are poisoned for the
// address sanitizer, so a buffer read after its entity went is still caught.
struct Lists {
    Free* Head[kClasses];
    uint32_t Count[kClasses];
    bool Closed;
};

constexpr size_t SizeOf(size_t c) { return size_t{1} << (c + kMinShift); }

// -1 beyond the largest class.
int ClassOf(size_t bytes) {
    if (bytes > SizeOf(kClasses - 1)) return -1;
    size_t c = 0;
    while (SizeOf(c) < bytes) ++c;
    return static_cast<int>(c);
}

Lists& Mine();

struct Closer {
    ~Closer() {
        Lists& l = Mine();
        for (size_t c = 0; c < kClasses; ++c) {
            for (Free* b = l.Head[c]; b;) {
                GAME_POOL_UNPOISON(b, SizeOf(c));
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

Lists& Mine() {
    thread_local Lists lists{};
    thread_local Closer closer;
    (void)closer;
    return lists;
}

}  // namespace

void* BufferBlocks::Take(size_t bytes) {
    const int c = ClassOf(bytes);
    if (c < 0) return ::operator new(bytes);
    const size_t size = SizeOf(static_cast<size_t>(c));
    Lists& l = Mine();
    Free*& head = l.Head[c];
    if (l.Closed || !head) return ::operator new(size);
    Free* block = head;
    GAME_POOL_UNPOISON(block, size);
    head = block->Next;
    --l.Count[c];
    return block;
}

void BufferBlocks::Give(void* p, size_t bytes) {
    const int c = ClassOf(bytes);
    if (c < 0) {
        ::operator delete(p);
        return;
    }
    const size_t size = SizeOf(static_cast<size_t>(c));
    Lists& l = Mine();
    if (l.Closed || l.Count[c] >= kKeepBytes / size) {
        ::operator delete(p);
        return;
    }
    Free* block = static_cast<Free*>(p);
    block->Next = l.Head[c];
    l.Head[c] = block;
    ++l.Count[c];
    GAME_POOL_POISON(block, size);
}

size_t BufferBlocks::FreeBlocks() {
    size_t n = 0;
    for (uint32_t c : Mine().Count) n += c;
    return n;
}

}  // namespace platform::ecs
