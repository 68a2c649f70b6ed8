// Strength of the tint ("_BlendOpacity"); 0 shows no tint.
#pragma once

namespace battle {

struct MaterialBlendOpacity {
    float Value = 0;
};

}  // namespace battle
