// Wall time per system of a world, taken through the world's update observer: each system's
// time includes its command playback and, for a group, its members. Set up once with the
// world's systems; a frame then allocates nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ecs/System.h"

namespace game {

class SystemProfile final : public platform::ecs::UpdateObserver {
public:
    struct Entry {
        const platform::ecs::SystemBase* System = nullptr;
        int64_t Nanoseconds = 0;
        uint64_t Updates = 0;
    };

    // Every system the world owns right now; others are not timed.
    void Track(const platform::ecs::World& world);
    void Enter(const platform::ecs::SystemBase& system) override;
    void Leave(const platform::ecs::SystemBase& system) override;

    // Null when the system is not tracked.
    const Entry* Find(const platform::ecs::SystemBase& system) const;
    // The costliest systems that are not groups, most first (name order on ties).
    std::vector<Entry> Costliest(size_t count) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Open {
        Entry* Timed;
        Clock::time_point Start;
    };
    static constexpr size_t kMaxDepth = 32;

    Entry* Lookup(const platform::ecs::SystemBase& system);

    std::vector<Entry> Entries_;  // by system address
    Open Stack_[kMaxDepth]{};
    size_t Depth_ = 0;
};

}  // namespace game
