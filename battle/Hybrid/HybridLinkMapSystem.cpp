/*
 * Finds the chunk's template path in its mission's map table, loads the object, parks it and
 * leaves a HybridInitTag on the entity for the binding. OnUpdate copies the requests into Pending_
 * before it changes the entities' components, then handles them one by one through MakeChunkView.
 * A failed lookup or load is logged and costs that chunk its view, while the other chunks go on.
 */
#include "battle/Hybrid/HybridLinkMapSystem.h"

#include "app/Debug/Dbg.h"
#include "app/Game/MissionDeploy.h"
#include "app/Resource/XResource.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "battle/Hybrid/HybridLinkSystem.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/engine/SceneObject.h"

namespace battle {

namespace {

platform::engine::SceneObject* MakeChunkView(const HybridLinkMapTag& tag) {
    const auto mission = app::MissionDeploy::GetDeploy(tag.MissionId);
    if (!mission) {
        app::Dbg::LogError("map chunk {0}: mission {1} does not exist, the chunk has no view", tag.MapId,
                           tag.MissionId);
        return nullptr;
    }
    for (const auto& row : mission->GetMapResourceTableList()) {
        // Empty table entries are passed over. The first row with the chunk's id decides: a
        // duplicate further down is not tried, even when this row's template fails to load.
        if (!row || row->id != tag.MapId) continue;
        platform::engine::SceneObject* view = app::XResource::LoadGameObject(row->Path);
        if (view == nullptr)
            app::Dbg::LogError("map chunk {0}: no template at \"{1}\", the chunk has no view", tag.MapId, row->Path);
        return view;
    }
    app::Dbg::LogError("map chunk {0}: not in the map table of mission {1}, the chunk has no view", tag.MapId,
                       tag.MissionId);
    return nullptr;
}

}  // namespace

void HybridLinkMapSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Requests_ = Query<const HybridLinkMapTag>();
}

void HybridLinkMapSystem::OnUpdate() {
    auto& world = GetWorld();
    if (world.LiveCount<HybridLinkMapTag>() == 0) return;
    Pending_.clear();
    Requests_.ForEach([&](platform::ecs::Entity e, const HybridLinkMapTag& tag) { Pending_.push_back({e, tag}); });
    for (const Request& r : Pending_) {
        platform::ecs::CommandBuffer cmd(world);
        // Removed whatever MakeChunkView returns, so a bad chunk is logged once and not again on
        // each update.
        cmd.RemoveComponent<HybridLinkMapTag>(r.Entity);
        if (platform::engine::SceneObject* view = MakeChunkView(r.Tag)) {
            view->GetTransform().SetPosition(HybridParkingPosition);
            world.AddComponent(r.Entity,
                               HybridInitTag{platform::engine::RefTo(view), 1, HybridType::None, 0, false});
        }
        cmd.Playback();
    }
}

}  // namespace battle
