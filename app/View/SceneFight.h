// Marks a battle scene: while one exists the application counts as in a fight (the gamepad moves
// the hero only then).
#pragma once

#include "platform/engine/Component.h"

namespace app {

class SceneFight : public platform::engine::Component {
public:
    SceneFight() = default;
    SceneFight(const SceneFight& other) : Component(other) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace app
