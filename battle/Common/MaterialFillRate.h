// Fill of a hit-point bar ("_FillRate").
#pragma once

namespace battle {

struct MaterialFillRate {
    float Value = 0;
};

}  // namespace battle
