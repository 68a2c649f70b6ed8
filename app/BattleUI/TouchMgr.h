// The touch dispatcher: every frame it turns the platform's touches (on a mobile platform) or the
// left mouse button as finger 0 (elsewhere) into TouchBegan and TouchEnd calls on its listeners.
// The listener lists are process-wide and outlast the dispatcher; a listener leaves them when it
// goes. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/BattleUI/ITouchX.h"
#include "platform/engine/Component.h"
#include "platform/engine/InputState.h"
#include "platform/engine/ObjectRef.h"

namespace platform::engine {
class Engine;
}

namespace app {

class TouchMgr : public platform::engine::Component {
public:
    // In registration order; a listener is in each list at most once.
    static inline std::vector<ITouchX*> BeganTouch;
    static inline std::vector<ITouchX*> EndTouch;
    static inline platform::engine::Ref<TouchMgr> Instance;

    // Once: a kept-alive scene object "TouchMgr" with the dispatcher.
    static void Init(platform::engine::Engine& engine);
    static void RegController(ITouchX* iTouch);
    static void RemoveController(ITouchX* iTouch);
    // Mobile: (x, y, 0) of the current touch of that finger, none without one. Elsewhere the mouse
    // position, always.
    static std::optional<platform::engine::float3> GetTouchPos(const platform::engine::InputState& input,
                                                               int32_t fingerId);
    // TouchEnd for every current touch, then ForceEnd to every listener of EndTouch.
    static void ForceTouchEndAll();
    static void ClearAll();

protected:
    void Update() override;
};

}  // namespace app
