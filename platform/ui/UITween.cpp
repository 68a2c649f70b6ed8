/*
 * Advances tweens in Tweens_ and lets their callbacks start or kill tweens meanwhile. During
 * Update, new ones wait in Pending_ and ended ones are only marked Dead, so the indices and
 * references in use stay valid. The end of Update erases the dead and then appends the pending.
 */
#include "platform/ui/UITween.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

TweenId TweenRunner::Start(TweenSpec spec) {
    const TweenId id = Next_++;
    // Skips 0 on wrap-around, as the tween functions return it for no tween.
    if (Next_ == 0) Next_ = 1;
    (Updating_ ? Pending_ : Tweens_).push_back(Running{id, std::move(spec), 0, false});
    return id;
}

void TweenRunner::Kill(TweenId id) {
    for (Running& t : Tweens_)
        if (t.Id == id) t.Dead = true;
    std::erase_if(Pending_, [id](const Running& t) { return t.Id == id; });
    if (!Updating_) std::erase_if(Tweens_, [](const Running& t) { return t.Dead; });
}

void TweenRunner::KillAll() {
    for (Running& t : Tweens_) t.Dead = true;
    Pending_.clear();
    if (!Updating_) Tweens_.clear();
}

bool TweenRunner::IsRunning(TweenId id) const {
    for (const Running& t : Tweens_)
        if (t.Id == id && !t.Dead) return true;
    for (const Running& t : Pending_)
        if (t.Id == id) return true;
    return false;
}

engine::float4 TweenRunner::Lerp(engine::float4 a, engine::float4 b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
}

void TweenRunner::Update(float dt) {
    Updating_ = true;
    // By index: callbacks may start tweens, which wait in Pending_, so Tweens_ never moves here.
    for (size_t i = 0; i < Tweens_.size(); ++i) {
        Running& t = Tweens_[i];
        if (t.Dead) continue;
        // A negative dt counts as 0, so time does not run backward.
        t.Elapsed += dt > 0 ? dt : 0;
        const float fraction = t.Spec.Duration > 0 ? std::min(t.Elapsed / t.Spec.Duration, 1.0f) : 1.0f;
        const engine::float4 value = Lerp(t.Spec.From, t.Spec.To, Evaluate(t.Spec.Curve, fraction));
        if (t.Spec.OnUpdate && !t.Spec.OnUpdate(value)) {
            Tweens_[i].Dead = true;
            continue;
        }
        // Dead is checked again because OnUpdate may have killed its own tween, which must then
        // not complete.
        if (fraction >= 1 && !Tweens_[i].Dead) {
            // Marked before OnComplete runs, so IsRunning already answers false inside it.
            Tweens_[i].Dead = true;
            if (Tweens_[i].Spec.OnComplete) {
                std::function<void()> done = std::move(Tweens_[i].Spec.OnComplete);
                done();
            }
        }
    }
    Updating_ = false;
    std::erase_if(Tweens_, [](const Running& t) { return t.Dead; });
    for (Running& t : Pending_) Tweens_.push_back(std::move(t));
    Pending_.clear();
}

}  // namespace platform::ui
