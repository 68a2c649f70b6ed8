/*
 * Matches the uids listed on an owner against the effects among its children. The query supplies
 * the list, while child buffers and effect records are reached through lookups that the parallel
 * jobs share. The list is edited in place; destroy requests and the disabling of an emptied list
 * go through the command writer.
 */
#include "battle/Effect/Effect_DestroyByUid.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

namespace {

// The last listed child effect named by the uid; null when none is.
platform::ecs::Entity FindEffect(const platform::ecs::DynamicBuffer<XChild>& children,
                                 const platform::ecs::ComponentLookup<EffectProperties>& effects, uint32_t uid) {
    for (int32_t c = children.Length() - 1; c >= 0; --c) {
        const platform::ecs::Entity child = children[c].Value;
        const EffectProperties* effect = effects.TryGet(child);  // a gone child has none
        // The test for 0 keeps a listed uid of 0 from matching the anonymous effects, which carry
        // 0 too.
        if (effect != nullptr && effect->Uid != 0 && effect->Uid == uid) return child;
    }
    return platform::ecs::Entity::Null();
}

}  // namespace

void Effect_DestroyByUid::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Owners_ = Query<platform::ecs::Buffer<DestroyEffectChild>>();
    Children_ = LookupBuffer<XChild>();
    Effects_ = Lookup<EffectProperties>();
}

void Effect_DestroyByUid::OnUpdate() {
    const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    auto writer = Commands().AsParallelWriter();
    const auto& childLists = Children_;
    const auto& effects = Effects_;
    Owners_.ParallelForEach([&](platform::ecs::Entity owner, int32_t key,
                                platform::ecs::DynamicBuffer<DestroyEffectChild> list) {
        // An owner without a child buffer skips the matching, but its list is still trimmed below.
        const platform::ecs::DynamicBuffer<XChild> children = childLists.TryGet(owner);
        if (children.IsCreated()) {
            // From the end, so removals leave the unvisited indices in place.
            for (int32_t i = list.Length() - 1; i >= 0; --i) {
                const platform::ecs::Entity match = FindEffect(children, effects, list[i].Uid);
                if (match.IsNull()) continue;
                list.RemoveAt(i);
                writer.AppendToBuffer(key, global, EntityDestroyBuffer{match});
            }
        }
        if (list.Length() > MaxEntries) {
            // Shifts the newest entries to the front: with 70 entries drop is 6, so items 6 to 69
            // move to 0 to 63. Ascending order reads each source before it is overwritten.
            auto items = list.AsSpan();
            const int32_t drop = list.Length() - MaxEntries;
            for (int32_t i = 0; i < MaxEntries; ++i) items[static_cast<size_t>(i)] = items[static_cast<size_t>(i + drop)];
            list.ResizeUninitialized(MaxEntries);
        }
        if (list.IsEmpty()) writer.SetBufferEnabled<DestroyEffectChild>(key, owner, false);
    });
}

}  // namespace battle
