#include "battle/Common/XChildSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void XChildSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Parents_ = GetWorld().Query<platform::ecs::Buffer<XChild>>();
    Transforms_ = GetWorld().Lookup<platform::ecs::EntityTransform>();
}

void XChildSync::OnUpdate() {
    // A list's entries live apart from the list itself: all of them are asked for before the
    // walk, so that their reads overlap instead of each list waiting for its own.
    Parents_.ParallelForEach([](platform::ecs::DynamicBuffer<XChild> list) {
        if (list.IsEmpty()) return;
        __builtin_prefetch(list.begin());
        __builtin_prefetch(list.end() - 1);
    });
    auto writer = Commands().AsParallelWriter();
    const auto& transforms = Transforms_;
    Parents_.ParallelForEach([&](platform::ecs::Entity parent, int32_t key, platform::ecs::DynamicBuffer<XChild> list) {
        for (int32_t i = list.Length() - 1; i >= 0; --i)
            if (!transforms.HasComponent(list[i].Value)) list.RemoveAt(i);
        if (list.IsEmpty()) writer.SetBufferEnabled<XChild>(key, parent, false);
    });
}

}  // namespace battle
