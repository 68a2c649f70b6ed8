#include "battle/Common/XChildSync.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/RowPrefetch.h"

namespace battle {

void XChildSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Parents_ = GetWorld().Query<platform::ecs::Buffer<XChild>>();
    Transforms_ = GetWorld().Lookup<platform::ecs::EntityTransform>();
}

void XChildSync::OnUpdate() {
    const auto& transforms = Transforms_;
    auto prune = [&](platform::ecs::CommandBuffer::ParallelWriter& writer, platform::ecs::Entity parent, int32_t key,
                     platform::ecs::DynamicBuffer<XChild> list) {
        for (int32_t i = list.Length() - 1; i >= 0; --i)
            if (!transforms.HasComponent(list[i].Value)) list.RemoveAt(i);
        if (list.IsEmpty()) writer.SetBufferEnabled<XChild>(key, parent, false);
    };
    auto askEntries = [](platform::ecs::DynamicBuffer<XChild> list) { PrefetchEntries(list); };
    if (GetWorld().Jobs().WorkerCount() == 0) {
        // On one thread, in stages ahead of the walk: a list's entries eight lists ahead, then,
        // once they are there, where each of their entities lives, three lists ahead (both are
        // scattered: the entries over the buffer blocks, the entities over the whole table).
        const platform::ecs::World& world = GetWorld();
        auto near = [&](platform::ecs::DynamicBuffer<XChild> list) {
            for (const XChild& child : list) world.PrefetchLocation(child.Value);
        };
        auto writer = Commands().AsParallelWriter();
        Parents_.ForEachAhead<8, 3>(askEntries, near, [&](platform::ecs::Entity parent, int32_t key,
                                                   platform::ecs::DynamicBuffer<XChild> list) {
            prune(writer, parent, key, list);
        });
        return;
    }
    // With workers, every list's entries are asked for before the walk, so that their reads
    // overlap instead of each list waiting for its own.
    Parents_.ParallelForEach(askEntries);
    auto writer = Commands().AsParallelWriter();
    Parents_.ParallelForEach([&](platform::ecs::Entity parent, int32_t key, platform::ecs::DynamicBuffer<XChild> list) {
        prune(writer, parent, key, list);
    });
}

}  // namespace battle
