// Destroys every entity queued for destruction, at the very end of the frame, after every other
// battle system has run; until then a doomed entity stays readable. An entity that is already gone
// or listed twice does no harm. Main thread; keeps working while the battle is paused.
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class EntityDestroySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
