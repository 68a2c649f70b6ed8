// The last answer of a look-up whose result depends only on its key, kept for one loop of one
// system. Every bullet of one owner asks the same buff sums of that owner, and bullets of one owner
// lie next to each other in storage, so one remembered answer per thread serves nearly every row.
// The owner resets the memo on the main thread before each loop: within the loop nothing changes
// what the look-up reads (buffs change only when commands are played back), so a remembered answer
// is the one the look-up would give again. One slot per thread of the world's pool; a job touches
// only its own thread's slot.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ecs/JobPool.h"

namespace battle {

template <class Key, class Value>
class OwnerMemo {
public:
    // Main thread, before the loop: forgets every answer. Allocates only when the number of
    // threads changes.
    void Reset(uint32_t threads) {
        if (Slots_.size() != threads) Slots_.resize(threads);
        for (Slot& s : Slots_) s.Valid = false;
    }
    // compute() when the key differs from the last one asked on this thread.
    template <class Compute>
    const Value& Get(const Key& key, Compute&& compute) {
        Slot& s = Slots_[platform::ecs::CurrentJob().Worker];
        if (!s.Valid || !(s.Asked == key)) {
            s.Answer = compute();
            s.Asked = key;
            s.Valid = true;
        }
        return s.Answer;
    }

private:
    // Slots on lines of their own, so threads do not share the lines they write.
    struct alignas(64) Slot {
        Key Asked{};
        Value Answer{};
        bool Valid = false;
    };
    std::vector<Slot> Slots_;
};

}  // namespace battle
