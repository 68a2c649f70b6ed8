/*
 * Builds the glyph object for each queued digit and hands it on by attaching a HybridInitTag to
 * the same entity. OnUpdate first copies the requests into Pending_, so the components it then
 * adds and removes do not disturb the query being walked. A request is used up in the update that
 * reads it, with or without a resulting view.
 */
#include "battle/Hybrid/HybridLinkDamageNumberSystem.h"

#include "app/Resource/XResource.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridDamageNumber.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "battle/Hybrid/HybridLinkSystem.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace battle {

void HybridLinkDamageNumberSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Requests_ = Query<const HybridLinkDamageNumberTag>();
}

void HybridLinkDamageNumberSystem::OnUpdate() {
    auto& world = GetWorld();
    if (world.LiveCount<HybridLinkDamageNumberTag>() == 0) return;
    Pending_.clear();
    Requests_.ForEach(
        [&](platform::ecs::Entity e, const HybridLinkDamageNumberTag& tag) { Pending_.push_back({e, tag}); });
    // A missing digit template leaves the digits without views, as it leaves them undrawn.
    const platform::engine::SceneObject* source = app::XResource::LoadObject(BattleSceneLoader::DamageNumberPath);
    for (const Request& r : Pending_) {
        platform::ecs::CommandBuffer cmd(world);
        // Recorded now and applied by Playback at the end of the pass, after any HybridInitTag was
        // added; a missing template therefore ends the request too, instead of leaving it to be
        // retried each frame.
        cmd.RemoveComponent<HybridLinkDamageNumberTag>(r.Entity);
        if (source != nullptr) {
            platform::engine::SceneObject* view = source->GetEngine().Instantiate(*source);
            view->AddComponent<HybridDamageNumber>().Init(r.Tag.Tile, r.Tag.Color);
            view->GetTransform().SetPosition(HybridParkingPosition);
            world.AddComponent(r.Entity,
                               HybridInitTag{platform::engine::RefTo(view), 1, HybridType::None, 0, false});
        }
        cmd.Playback();
    }
}

}  // namespace battle
