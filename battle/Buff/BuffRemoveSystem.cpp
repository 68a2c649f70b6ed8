/*
 * Turns an expired lifetime into a pending Remove event. The job zeroes the lifetime in place,
 * while the event goes through the command buffer for the buff update to consume.
 */
#include "battle/Buff/BuffRemoveSystem.h"

#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

namespace {

struct BuffRemoveJob {
    float CurrTime = 0;
    platform::ecs::CommandBuffer::ParallelWriter Writer;

    void Execute(platform::ecs::Entity buff, int32_t sortKey, BuffTimeProperty& time) {
        // A lifetime of zero or less never expires here, which also stops a buff already queued.
        // With StartTime 10 and ContTime 3, time 13 stays and 13.1 expires.
        if (!(time.ContTime > 0) || !(time.ContTime < CurrTime - time.StartTime)) return;
        time.ContTime = 0;
        Writer.AppendToBuffer(sortKey, buff, BuffUpdateBuffer{EBuffUpdate::Remove});
        // The buff update clears this bit after draining the queue.
        Writer.SetBufferEnabled<BuffUpdateBuffer>(sortKey, buff, true);
    }
};

}  // namespace

void BuffRemoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Timed_ = Query<BuffTimeProperty>();
}

void BuffRemoveSystem::OnUpdate() {
    if (Timed_.IsEmpty()) return;
    auto& world = GetWorld();
    const GlobalData* data = world.TryGetComponent<GlobalData>(world.GetSingletonEntity<GlobalInitialized>());
    if (!data || data->InPause) return;
    BuffRemoveJob job{data->Time, Commands().AsParallelWriter()};
    Timed_.ParallelForEach(
        [&](platform::ecs::Entity buff, int32_t key, BuffTimeProperty& time) { job.Execute(buff, key, time); });
}

}  // namespace battle
