// Whole-entity transparency of an entity drawn by the entity renderer ("_Alpha"): 1 is opaque.
#pragma once

namespace battle {

struct MaterialAlpha {
    float Value = 1;
};

}  // namespace battle
