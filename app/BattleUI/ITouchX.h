// A listener of the touch dispatcher. Positions are screen pixels (z is 0 for touches and the
// mouse's own depth for the mouse).
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace app {

class ITouchX {
public:
    virtual void TouchBegan(int32_t fingerId, platform::engine::float3 pos) = 0;
    virtual void TouchEnd(int32_t fingerId, platform::engine::float3 pos) = 0;
    // The touch ends whatever finger holds it.
    virtual void ForceEnd() = 0;

protected:
    ~ITouchX() = default;
};

}  // namespace app
