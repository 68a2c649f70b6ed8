// Cell of a damage digit on the digit sheet ("_Tile").
#pragma once

namespace battle {

struct MaterialTile {
    float Value = 0;
};

}  // namespace battle
