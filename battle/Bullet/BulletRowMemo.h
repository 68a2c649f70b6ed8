// The bullet table's row of the id a thread found last, kept for one loop of one system. Bullets
// of one kind lie next to each other in storage, so nearly every row asks for the id the row before
// asked for, and the index's binary search runs once per run of them. Only found rows are kept: an
// id without a row is searched (and reported) every time, as without the memo. The owner resets it
// on the main thread before each loop; one slot per thread of the world's pool.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rules/CacheHelper.h"
#include "platform/ecs/JobPool.h"

namespace battle {

class BulletRowMemo {
public:
    // Main thread, before the loop. Allocates only when the number of threads changes.
    void Reset(uint32_t threads) {
        if (Slots_.size() != threads) Slots_.resize(threads);
        for (Slot& s : Slots_) s.Row = nullptr;
    }
    const BulletConfig* Find(const BulletConfigIndex& rows, int32_t id) {
        Slot& s = Slots_[platform::ecs::CurrentJob().Worker];
        if (s.Row && s.Id == id) return s.Row;
        const BulletConfig* row = rows.Find(id);
        if (row) {
            s.Id = id;
            s.Row = row;
        }
        return row;
    }

private:
    // Slots on lines of their own, so threads do not share the lines they write.
    struct alignas(64) Slot {
        int32_t Id = 0;
        const BulletConfig* Row = nullptr;
    };
    std::vector<Slot> Slots_;
};

}  // namespace battle
