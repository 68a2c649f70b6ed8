/*
 * Advances flip-book effects in parallel. Step works on one effect's counters and shown frame and
 * touches nothing but its arguments; OnUpdate turns a true result into a destroy request on the
 * global entity.
 */
#include "battle/Effect/Effect_UpdateFrame.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Effect_UpdateFrame::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Effects_ = Query<EffectProperties, MaterialFrame>();
}

bool Effect_UpdateFrame::Step(EffectProperties& effect, MaterialFrame& frame, float dt) {
    EffectMaterial& m = effect.MaterialProperties;
    if (!effect.IsMaterial || m.Loop) return false;
    m.PassTime += dt;
    // A rate of 0 makes the step infinite: the book waits forever.
    if (m.FrameRate == 0) return false;
    const float step = 1.0f / static_cast<float>(m.FrameRate);
    // At a rate of 10 and a dt of 0.04 the step is 0.1, so the third update, at 0.12, takes it.
    if (m.PassTime < step) return false;
    m.PassTime = 0;
    m.CurFrame += 1;
    // With MaxFrame 4, three steps show frames 1 to 3; the fourth leaves 3 shown and returns
    // AutoDestroy.
    if (m.CurFrame < m.MaxFrame) {
        frame.Value = static_cast<float>(m.CurFrame);
        return false;
    }
    return m.AutoDestroy;
}

void Effect_UpdateFrame::OnUpdate() {
    const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Effects_.ParallelForEach([&](platform::ecs::Entity effect, int32_t key, EffectProperties& props, MaterialFrame& frame) {
        if (Step(props, frame, dt)) writer.AppendToBuffer(key, global, EntityDestroyBuffer{effect});
    });
}

}  // namespace battle
