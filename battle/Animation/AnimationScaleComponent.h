// An effect that swells from its scale to ScaleMultiple times it over MaxTime seconds.
#pragma once

namespace battle {

struct AnimationScaleComponent {
    float OriginScale = 0;
    float ScaleMultiple = 0;
    float MaxTime = 0;
    float Timer = 0;
};

}  // namespace battle
