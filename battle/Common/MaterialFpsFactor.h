// Playback speed of the entity's shader frame animation ("_FpsFactor"): 0 stops it, 1 is normal.
#pragma once

namespace battle {

struct MaterialFpsFactor {
    float Value = 1;
};

}  // namespace battle
