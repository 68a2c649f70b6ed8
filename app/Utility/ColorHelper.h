// The fixed colours of the battle: status tints and damage-number colours. Plain values, safe on
// any thread.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace app {

class ColorHelper {
public:
    using float4 = platform::engine::float4;

    static constexpr float4 Default() { return {1, 1, 1, 1}; }  // the neutral tint
    static constexpr float4 White() { return {1, 1, 1, 1}; }
    static constexpr float4 Freeze() { return {0, 0, 1, 1}; }
    static constexpr float4 Paralysis() { return {1, 1, 0, 1}; }
    static constexpr float4 Curse() { return {0.7f, 0, 0.7f, 1}; }
    static constexpr float4 Yellow() { return {1, 1, 0, 1}; }
    static constexpr float4 Orange() { return {1, 0.5f, 0, 1}; }
    static constexpr float4 Red() { return {1, 0, 0, 1}; }
    static constexpr float4 Cyan() { return {0.2f, 1, 1, 1}; }
    static constexpr float4 Green() { return {0, 1, 0, 1}; }
};

}  // namespace app
