#include "battle/Common/XLocalSyncSystem.h"

#include "battle/Common/ZPositionSystem.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void XLocalSyncSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Children_ = GetWorld().Query<const EntityType, const XParent, const XLocal>();
    Posed_ = GetWorld().Query<platform::ecs::EntityTransform, const EntityType, const XParent, const XLocal>();
    Transforms_ = GetWorld().Lookup<platform::ecs::EntityTransform>();
    Types_ = GetWorld().Lookup<EntityType>();
    Linked_ = GetWorld().Lookup<XParent>();
    EngineParented_ = GetWorld().Lookup<platform::ecs::Parent>();
}

void XLocalSyncSystem::OnUpdate() {
    const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    auto writer = Commands().AsParallelWriter();
    const auto& transforms = Transforms_;
    const auto& types = Types_;
    const auto& linked = Linked_;
    const auto& engineParented = EngineParented_;
    const int32_t count = Children_.Count();
    if (count == 0) return;
    if (Poses_.size() < static_cast<size_t>(count)) Poses_.resize(static_cast<size_t>(count));
    Pose* poses = Poses_.data();
    // The parent as it stands, found once for everything read of it; null when it has no
    // transform, and then (when `report`) the attachment is unlinked and queued for destruction.
    auto parentOf = [&](platform::ecs::Entity child, int32_t key, const XParent& parent, bool report,
                        platform::ecs::EntityLocation& at) -> const platform::ecs::EntityTransform* {
        at = transforms.Locate(parent.Value);
        const platform::ecs::EntityTransform* p = transforms.TryGet(at);
        if (p == nullptr && report) {
            writer.RemoveComponent<XParent>(key, child);
            writer.RemoveComponent<XLocal>(key, child);
            writer.AppendToBuffer(key, global, EntityDestroyBuffer{child});
        }
        return p;
    };
    auto poseFrom = [&](const EntityType& type, const XLocal& local, const platform::ecs::EntityLocation& at,
                        const platform::ecs::EntityTransform& p) {
        platform::ecs::EntityTransform t;
        const float x = p.Position.x + local.Position.x;
        const float y = p.Position.y + local.Position.y;
        float z = 0;
        if (type.Value == EEntityType::Shadow) {
            // Just behind its owner, at the depth the owner has once this frame's depths are set.
            const bool root = !linked.HasComponent(at) && !engineParented.HasComponent(at);
            z = ZPositionSystem::ShadowZ(ZPositionSystem::OwnerZ(types.TryGet(at), root, p.Position));
        } else {
            z = ZPositionSystem::GetPosZ(type, {x, y, 0}).z;
        }
        t.Position = {x, y, z + local.Position.z};
        t.Scale = local.Scale * p.Scale;
        t.Rotation = p.Rotation * local.Rotation;
        return t;
    };
    const bool allPosed = Posed_.Count() == count;
    bool reported = false;
    if (allPosed && GetWorld().Jobs().WorkerCount() == 0) {
        // On one thread, with a transform on every attachment: each pose is written as it is made,
        // the one before kept. That reads every parent as it was before this update unless some
        // parent is an attachment itself (a grandchild's), which is seen on the way: then every
        // pose is put back and the update goes the way below, every parent read first.
        bool chained = false;
        Posed_.ForEach([&](platform::ecs::Entity child, int32_t key, platform::ecs::EntityTransform& own,
                           const EntityType& type, const XParent& parent, const XLocal& local) {
            Pose& kept = poses[key];
            platform::ecs::EntityLocation at;
            const platform::ecs::EntityTransform* p = parentOf(child, key, parent, true, at);
            kept.Placed = p != nullptr;
            if (p == nullptr) return;
            chained |= linked.HasComponent(at);
            kept.Value = own;
            own = poseFrom(type, local, at, *p);
        });
        if (!chained) return;
        Posed_.ForEach([&](platform::ecs::Entity, int32_t key, platform::ecs::EntityTransform& own, const EntityType&,
                           const XParent&, const XLocal&) {
            if (poses[key].Placed) own = poses[key].Value;
        });
        reported = true;
    }
    // All parents are read before any pose is written: a grandchild follows its parent's pose of
    // the frame before.
    Children_.ParallelForEach([&](platform::ecs::Entity child, int32_t key, const EntityType& type,
                                  const XParent& parent, const XLocal& local) {
        Pose& pose = poses[key];
        platform::ecs::EntityLocation at;
        const platform::ecs::EntityTransform* p = parentOf(child, key, parent, !reported, at);
        pose.Placed = p != nullptr;
        if (p != nullptr) pose.Value = poseFrom(type, local, at, *p);
    });
    if (allPosed) {
        Posed_.ParallelForEach([&](platform::ecs::Entity, int32_t key, platform::ecs::EntityTransform& own, const EntityType&, const XParent&,
                                   const XLocal&) {
            if (poses[key].Placed) own = poses[key].Value;
        });
        return;
    }
    Children_.ParallelForEach([&](platform::ecs::Entity child, int32_t key, const EntityType&, const XParent&,
                                  const XLocal&) {
        const Pose& pose = poses[key];
        if (!pose.Placed) return;
        if (platform::ecs::EntityTransform* own = transforms.TryGet(child)) *own = pose.Value;
        else writer.SetComponent(key, child, pose.Value);  // reported at playback, as any set of a missing component
    });
}

}  // namespace battle
