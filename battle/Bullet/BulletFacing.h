// The rotation a flying bullet shows: its template's forward (+y) turned onto its running direction,
// MathHelper::RotateQuaternion(identity, -Forward2Angle(direction)) bit for bit. A straight flight
// mostly keeps its direction's bits from one frame to the next (normalising the same step again
// rounds to the same unit vector), so the last rotation is kept beside the direction bits it was
// worked out from, and the arc tangent, sine and cosine run again only when those bits change. The
// result is a function of the direction's x and y alone (Forward2Angle reads nothing else), so a
// kept rotation is exactly what working it out again would give.
#pragma once

#include <bit>
#include <cstdint>

#include "app/Utility/MathHelper.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct BulletFacing {
    uint32_t X = 0;  // bits of the direction's x and y the rotation below belongs to
    uint32_t Y = 0;
    float Z = 0;  // the rotation's z and w; its x and y are +0. W == 0: nothing kept (zeroed rows included)
    float W = 0;

    platform::engine::quaternion Of(platform::engine::float3 direction) {
        const uint32_t x = std::bit_cast<uint32_t>(direction.x);
        const uint32_t y = std::bit_cast<uint32_t>(direction.y);
        if (W != 0.0f && x == X && y == Y) return {0.0f, 0.0f, Z, W};
        const platform::engine::quaternion q = app::MathHelper::RotateQuaternion(
            platform::engine::quaternion::identity(), -app::MathHelper::Forward2Angle(direction));
        // Kept only in the shape a hit rebuilds: x and y +0 (the product with the identity gives
        // that for every finite angle) and a w that marks the entry as filled.
        if (std::bit_cast<uint32_t>(q.x) == 0 && std::bit_cast<uint32_t>(q.y) == 0 && q.w != 0.0f) {
            X = x;
            Y = y;
            Z = q.z;
            W = q.w;
        }
        return q;
    }
};

}  // namespace battle
