#include "platform/ecs/BufferPool.h"

#include <algorithm>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GAME_POOL_ASAN 1
#define GAME_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GAME_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GAME_POOL_ASAN 0
#define GAME_POOL_POISON(p, n) ((void)(p), (void)(n))
#define GAME_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform::ecs {

namespace {

constexpr size_t kMinShift = 4;   // 16 bytes
constexpr size_t kMaxShift = 16;  // 64 KiB: a bullet's list of the foes it passed through
constexpr size_t kClasses = kMaxShift - kMinShift + 1;

constexpr size_t SizeOf(size_t c) { return size_t{1} << (c + kMinShift); }

// Blocks in one chain: about 64 KiB of them, at least 4 and at most 64. A thread holds at most two
// chains of a size; a chain is the unit that moves between a thread and the shared depot, so the
// depot's lock is taken once per chain, never per block. What threads hold is out of everyone
// else's reach, so chains of small blocks stay short: with 256 to a chain, eight threads could hold
// 4,096 blocks of a size of which the battle used 150 (bullets' hit lists, taken on the workers
// and given back on the main thread), and the size grew again whenever the workers' chains ran
// out at once. With 64, a size's first growth (256 KiB) holds two chains for each of 16 threads
// where blocks are 128 bytes or less, and for each of 8 where they are 256.
constexpr uint32_t ChainLength(size_t c) {
    const size_t n = (size_t{64} << 10) / SizeOf(c);
    return static_cast<uint32_t>(n < 4 ? 4 : n > 64 ? 64 : n);
}

// -1 beyond the largest class.
int ClassOf(size_t bytes) {
    if (bytes > SizeOf(kClasses - 1)) return -1;
    size_t c = 0;
    while (SizeOf(c) < bytes) ++c;
    return static_cast<int>(c);
}

// A free block: the next block of its chain, and in a chain's first block, the next chain of the
// depot. Free blocks are poisoned for the address sanitizer, so a buffer read after its entity went
// is still caught; the pool unpoisons a block only for the moment it reads or writes these links.
struct Free {
    Free* Next;
    Free* NextChain;
};

struct Chain {
    Free* Head = nullptr;
    uint32_t Count = 0;
};

void Push(Chain& chain, void* p, size_t size) {
    Free* block = static_cast<Free*>(p);
    block->Next = chain.Head;
    chain.Head = block;
    ++chain.Count;
    GAME_POOL_POISON(block, size);
}

void* Pop(Chain& chain, size_t size) {
    Free* block = chain.Head;
    GAME_POOL_UNPOISON(block, size);
    chain.Head = block->Next;
    --chain.Count;
    return block;
}

// New blocks come from the heap in chains carved from one allocation, and stay in the pool for the
// rest of the process. Under the address sanitizer every block is an allocation of its own
// instead, so that the sanitizer's guard zones stay around each live buffer and the blocks can go
// back to the heap at exit for the leak check.
void Carve(Chain& chain, char* slab, size_t size, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
#if GAME_POOL_ASAN
        (void)slab;
        Push(chain, ::operator new(size), size);
#else
        Push(chain, slab + size * i, size);
#endif
    }
}

// Where chains go that a thread has no room for, and where a thread that runs short takes them
// from: bullets' hit lists grow on the worker threads and are freed on the main thread, which
// would otherwise keep every block while the workers keep asking the heap.
class Depot {
public:
    Chain Take(size_t c) {
        std::lock_guard lock(Mutex_);
        Chain chain;
        if (Free* head = Full_[c]) {
            GAME_POOL_UNPOISON(head, sizeof(Free));
            Full_[c] = head->NextChain;
            GAME_POOL_POISON(head, sizeof(Free));
            chain.Head = head;
            chain.Count = ChainLength(c);
        } else {
            chain = std::exchange(Loose_[c], Chain{});
        }
        return chain;
    }
    // A full chain.
    void GiveChain(size_t c, Chain chain) {
        std::lock_guard lock(Mutex_);
        if (Closed_) return Release(c, chain);
        GAME_POOL_UNPOISON(chain.Head, sizeof(Free));
        chain.Head->NextChain = Full_[c];
        GAME_POOL_POISON(chain.Head, sizeof(Free));
        Full_[c] = chain.Head;
    }
    // Blocks one by one (a closing thread's partial chains): gathered into full chains.
    void GiveBlocks(size_t c, Chain chain) {
        const size_t size = SizeOf(c);
        while (chain.Count > 0) {
            void* block = Pop(chain, size);
            Chain full;
            {
                std::lock_guard lock(Mutex_);
                if (Closed_) {
                    Chain one;
                    Push(one, block, size);
                    Release(c, one);
                    continue;
                }
                Push(Loose_[c], block, size);
                if (Loose_[c].Count == ChainLength(c)) full = std::exchange(Loose_[c], Chain{});
            }
            if (full.Count > 0) GiveChain(c, full);
        }
    }
    // New chains when none is free anywhere a thread can take from. A size's blocks grow as a
    // table's rows do, by a fraction of what they already are: threads hold up to two chains of a
    // size each, and how full those are depends on which thread ran which batch, so the blocks the
    // battle needs at once swing with the threads' timing; a chain at a time met every new peak of
    // that swing in a frame of its own. A quarter more at each growth makes the warm-up reach the
    // swing's peaks. A growth is at least 256 KiB of blocks (a chain where one is more): a size few
    // lists use still needs a chain or two for every thread that takes from it, and a quarter of a
    // few chains is one, so each thread's first lists of that size, or a slow climb, made a growth
    // of their own. One chain goes to the caller, the others to the depot. Growths are made one at
    // a time, and a thread that waited for another's takes from it: workers that all found the
    // depot empty at once made a growth each.
    Chain Grow(size_t c) {
        std::lock_guard growing(Growing_);
        if (Chain chain = Take(c); chain.Count > 0) return chain;
        uint32_t chains = 1;
        {
            std::lock_guard lock(Mutex_);
            chains = std::max(Carved_[c] / 4, LeastGrowth(c));
            Carved_[c] += chains;
        }
        const size_t size = SizeOf(c);
        const uint32_t length = ChainLength(c);
        char* slab = nullptr;
#if !GAME_POOL_ASAN
        slab = static_cast<char*>(::operator new(size * length * chains));
#endif
        Chain first;
        Carve(first, slab, size, length);
        for (uint32_t k = 1; k < chains; ++k) {
            Chain more;
            Carve(more, slab ? slab + size * length * k : nullptr, size, length);
            GiveChain(c, more);
        }
        return first;
    }
    // Chains carved of a size so far (tests).
    uint32_t Carved(size_t c) {
        std::lock_guard lock(Mutex_);
        return Carved_[c];
    }
    void* TakeOne(size_t c) {
        Chain chain = Take(c);
        if (chain.Count == 0) chain = Grow(c);
        void* block = Pop(chain, SizeOf(c));
        if (chain.Count > 0) GiveBlocks(c, chain);
        return block;
    }
    size_t Blocks() {
        std::lock_guard lock(Mutex_);
        size_t n = 0;
        for (size_t c = 0; c < kClasses; ++c) {
            n += Loose_[c].Count;
            for (Free* head = Full_[c]; head;) {
                n += ChainLength(c);
                GAME_POOL_UNPOISON(head, sizeof(Free));
                Free* next = head->NextChain;
                GAME_POOL_POISON(head, sizeof(Free));
                head = next;
            }
        }
        return n;
    }
    ~Depot() {
        std::lock_guard lock(Mutex_);
        Closed_ = true;
        for (size_t c = 0; c < kClasses; ++c) {
            Release(c, std::exchange(Loose_[c], Chain{}));
            while (Free* head = Full_[c]) {
                GAME_POOL_UNPOISON(head, sizeof(Free));
                Full_[c] = head->NextChain;
                GAME_POOL_POISON(head, sizeof(Free));
                Release(c, Chain{head, ChainLength(c)});
            }
        }
    }

private:
    static uint32_t LeastGrowth(size_t c) {
        const size_t chainBytes = SizeOf(c) * ChainLength(c);
        return static_cast<uint32_t>(std::max<size_t>(1, (size_t{256} << 10) / chainBytes));
    }
    // Blocks that leave the pool for good (only at exit): back to the heap where each is an
    // allocation of its own; carved ones stay with their slab.
    static void Release(size_t c, Chain chain) {
#if GAME_POOL_ASAN
        while (chain.Count > 0) ::operator delete(Pop(chain, SizeOf(c)));
#else
        (void)c;
        (void)chain;
#endif
    }

    std::mutex Growing_;  // taken before Mutex_, never after
    std::mutex Mutex_;
    Free* Full_[kClasses]{};
    Chain Loose_[kClasses]{};
    uint32_t Carved_[kClasses]{};
    bool Closed_ = false;
};

Depot& Shared() {
    static Depot depot;
    return depot;
}

// Plain data, so that it stays readable after the thread's closer ran (a world that outlives its
// thread's objects at exit then goes straight to the depot). Per size: the chain blocks are taken
// from and given to, and a spare that is either empty or full.
struct Lists {
    Chain Current[kClasses];
    Chain Spare[kClasses];
    bool Closed;
};

Lists& Mine();

struct Closer {
    ~Closer() {
        Lists& l = Mine();
        Depot& depot = Shared();
        for (size_t c = 0; c < kClasses; ++c) {
            if (l.Spare[c].Count > 0) depot.GiveChain(c, std::exchange(l.Spare[c], Chain{}));
            depot.GiveBlocks(c, std::exchange(l.Current[c], Chain{}));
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
    const int ci = ClassOf(bytes);
    if (ci < 0) return ::operator new(bytes);
    const size_t c = static_cast<size_t>(ci);
    Lists& l = Mine();
    if (l.Closed) return Shared().TakeOne(c);
    Chain& current = l.Current[c];
    if (current.Count == 0) {
        if (l.Spare[c].Count > 0) {
            std::swap(current, l.Spare[c]);
        } else {
            current = Shared().Take(c);
            if (current.Count == 0) current = Shared().Grow(c);
        }
    }
    return Pop(current, SizeOf(c));
}

void BufferBlocks::Give(void* p, size_t bytes) {
    const int ci = ClassOf(bytes);
    if (ci < 0) {
        ::operator delete(p);
        return;
    }
    const size_t c = static_cast<size_t>(ci);
    const size_t size = SizeOf(c);
    Lists& l = Mine();
    if (l.Closed) {
        Chain one;
        Push(one, p, size);
        Shared().GiveBlocks(c, one);
        return;
    }
    Chain& current = l.Current[c];
    if (current.Count == ChainLength(c)) {
        if (l.Spare[c].Count > 0) Shared().GiveChain(c, l.Spare[c]);
        l.Spare[c] = std::exchange(current, Chain{});
    }
    Push(current, p, size);
}

size_t BufferBlocks::FreeBlocks() {
    const Lists& l = Mine();
    size_t n = 0;
    for (size_t c = 0; c < kClasses; ++c) n += l.Current[c].Count + l.Spare[c].Count;
    return n;
}

size_t BufferBlocks::SharedBlocks() { return Shared().Blocks(); }

size_t BufferBlocks::CarvedBlocks(size_t bytes) {
    const int ci = ClassOf(bytes);
    if (ci < 0) return 0;
    const size_t c = static_cast<size_t>(ci);
    return size_t{Shared().Carved(c)} * ChainLength(c);
}

}  // namespace platform::ecs
