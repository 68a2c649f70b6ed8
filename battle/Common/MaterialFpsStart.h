// Start offset of a monster's shader frame animation ("_FpsStart"), a whole number 0 to 9, so a crowd does not step in lockstep.
#pragma once

namespace battle {

struct MaterialFpsStart {
    float Value = 0;
};

}  // namespace battle
