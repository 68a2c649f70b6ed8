// The identity of a body: the entity that owns it. The physics world keys every body by it and
// reports it in every query hit; order among bodies is by Index.
#pragma once

#include <cstdint>

namespace platform::physics {

struct BodyEntity {
    int32_t Index = 0;
    int32_t Version = 0;

    friend constexpr bool operator==(BodyEntity, BodyEntity) = default;
};

}  // namespace platform::physics
