// Current frame of a flip-book material ("_Frame"); 0 at creation.
#pragma once

namespace battle {

struct MaterialFrame {
    float Value = 0;
};

}  // namespace battle
