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
    // All parents are read before any pose is written: a grandchild follows its parent's pose of
    // the frame before.
    Children_.ParallelForEach([&](platform::ecs::Entity child, int32_t key, const EntityType& type,
                                  const XParent& parent, const XLocal& local) {
        Pose& pose = poses[key];
        pose.Placed = false;
        // The parent is found once for everything read of it.
        const platform::ecs::EntityLocation at = transforms.Locate(parent.Value);
        const platform::ecs::EntityTransform* p = transforms.TryGet(at);
        if (p == nullptr) {
            writer.RemoveComponent<XParent>(key, child);
            writer.RemoveComponent<XLocal>(key, child);
            writer.AppendToBuffer(key, global, EntityDestroyBuffer{child});
            return;
        }
        platform::ecs::EntityTransform& t = pose.Value;
        t = platform::ecs::EntityTransform{};
        const float x = p->Position.x + local.Position.x;
        const float y = p->Position.y + local.Position.y;
        float z = 0;
        if (type.Value == EEntityType::Shadow) {
            // Just behind its owner, at the depth the owner has once this frame's depths are set.
            const bool root = !linked.HasComponent(at) && !engineParented.HasComponent(at);
            z = ZPositionSystem::ShadowZ(ZPositionSystem::OwnerZ(types.TryGet(at), root, p->Position));
        } else {
            z = ZPositionSystem::GetPosZ(type, {x, y, 0}).z;
        }
        t.Position = {x, y, z + local.Position.z};
        t.Scale = local.Scale * p->Scale;
        t.Rotation = p->Rotation * local.Rotation;
        pose.Placed = true;
    });
    if (Posed_.Count() == count) {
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
