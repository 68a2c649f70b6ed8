#include "battle/Common/XLocalSyncSystem.h"

#include "battle/Common/ZPositionSystem.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void XLocalSyncSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Children_ = GetWorld().Query<const EntityType, const XParent, const XLocal>();
    Transforms_ = GetWorld().Lookup<platform::ecs::EntityTransform>();
}

void XLocalSyncSystem::OnUpdate() {
    const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    auto writer = Commands().AsParallelWriter();
    const auto& transforms = Transforms_;
    // Every pose is written through the command buffer, so all parents are read before any write.
    Children_.ParallelForEach([&](platform::ecs::Entity child, int32_t key, const EntityType& type,
                                  const XParent& parent, const XLocal& local) {
        const platform::ecs::EntityTransform* p = transforms.TryGet(parent.Value);
        if (p == nullptr) {
            writer.RemoveComponent<XParent>(key, child);
            writer.RemoveComponent<XLocal>(key, child);
            writer.AppendToBuffer(key, global, EntityDestroyBuffer{child});
            return;
        }
        platform::ecs::EntityTransform t;
        const float x = p->Position.x + local.Position.x;
        const float y = p->Position.y + local.Position.y;
        t.Position = {x, y, ZPositionSystem::GetPosZ(type, {x, y, 0}).z + local.Position.z};
        t.Scale = local.Scale * p->Scale;
        t.Rotation = p->Rotation * local.Rotation;
        writer.SetComponent(key, child, t);
    });
}

}  // namespace battle
