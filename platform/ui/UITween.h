// Tweens: a value of up to four floats eased from one end to the other over a time, handed to a
// setter at every step. The runner owns them and advances them with the frame time it is given.
// A setter that answers false (its target is gone or hidden) stops its tween at once; nothing is
// called at completion but the optional completion callback.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/VectorTypes.h"
#include "platform/ui/UIEase.h"

namespace platform::ui {

using TweenId = uint32_t;

struct TweenSpec {
    engine::float4 From;
    engine::float4 To;
    float Duration = 0;  // seconds; 0 or less lands on To at the next step
    Ease Curve = Ease::Linear;
    // The eased value of the step; false stops the tween.
    std::function<bool(engine::float4)> OnUpdate;
    std::function<void()> OnComplete;
};

class TweenRunner {
public:
    // Starts at elapsed 0; the first value is handed over by the next Update.
    TweenId Start(TweenSpec spec);
    void Kill(TweenId id);
    void KillAll();
    bool IsRunning(TweenId id) const;
    size_t Count() const { return Tweens_.size() + Pending_.size(); }

    // Advances every tween by dt seconds. Tweens started from a callback join after this step.
    void Update(float dt);

    static engine::float4 Lerp(engine::float4 a, engine::float4 b, float f);

private:
    struct Running {
        TweenId Id = 0;
        TweenSpec Spec;
        float Elapsed = 0;
        bool Dead = false;
    };
    std::vector<Running> Tweens_;
    std::vector<Running> Pending_;
    TweenId Next_ = 1;
    bool Updating_ = false;
};

}  // namespace platform::ui
