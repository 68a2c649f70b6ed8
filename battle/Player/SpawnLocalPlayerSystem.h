// Creates the local hero whenever none exists (in a battle, the first frame in which the map is
// ready), with his tag and the empty queues of the script bridge. Main thread; the hero exists for
// every later system of the same frame. A character without a config row is reported once and the
// battle goes on without a hero.
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class SpawnLocalPlayerSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    bool GaveUp_ = false;  // the hero's row is missing from the cache
};

}  // namespace battle
