// The view alpha of a servant.
#pragma once

namespace battle {

struct ServantAlpha {
    float Value = 0;
};

}  // namespace battle
