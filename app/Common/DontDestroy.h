// Keeps its scene object (and the object's children) alive across single scene loads.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace app {

class DontDestroy : public platform::engine::Component {
protected:
    void OnCreate() override { Object().SetKeptAlive(true); }
};

}  // namespace app
