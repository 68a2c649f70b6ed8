// An entity handle: a slot index and the slot's version when the handle was made. A destroyed
// entity's slot gets a new version, so every old handle fails its lookups, also after the index is
// reused. Version 0 is never live, which makes {0, 0} the null entity.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::ecs {

struct Entity {
    int32_t Index = 0;
    int32_t Version = 0;

    static constexpr Entity Null() { return {}; }
    constexpr bool IsNull() const { return Index == 0 && Version == 0; }
    // Entities a command buffer will create exist only as negative indices until playback.
    constexpr bool IsDeferred() const { return Index < 0; }

    friend constexpr bool operator==(Entity a, Entity b) = default;
    friend constexpr auto operator<=>(Entity a, Entity b) = default;
};

static_assert(sizeof(Entity) == 8);

}  // namespace platform::ecs

template <>
struct std::hash<platform::ecs::Entity> {
    size_t operator()(platform::ecs::Entity e) const noexcept {
        return std::hash<uint64_t>{}((static_cast<uint64_t>(static_cast<uint32_t>(e.Index)) << 32) |
                                     static_cast<uint32_t>(e.Version));
    }
};
