// A UI group's shared state over its object's subtree: opacity, whether it blocks hit tests and
// whether it takes input. Data only; a window renderer and the input layer read it.
#pragma once

#include "platform/engine/Component.h"

namespace platform::engine {

class UIGroup : public Component {
public:
    UIGroup() = default;
    UIGroup(const UIGroup& other)
        : Component(other), Alpha(other.Alpha), BlocksRaycasts(other.BlocksRaycasts), Interactable(other.Interactable) {}

    float Alpha = 1;
    bool BlocksRaycasts = true;
    bool Interactable = true;
};

}  // namespace platform::engine
