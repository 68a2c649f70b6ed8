/*
 * Builds the view a HybridLinkTag asks for, from the mission cache when it has the prefab and from
 * a template path otherwise. OnUpdate copies the requests out, drops each tag, lets MakeView
 * choose the source, then parks the object, applies transparency and attaches PostMatrix and
 * HybridInitTag. Those two components carry the result onward: the first feeds the per-frame
 * transform sync, the second gives the binding the object and its settings.
 */
#include "battle/Hybrid/HybridLinkSystem.h"

#include <cmath>
#include <string>

#include "app/Debug/Dbg.h"
#include "app/Game/MissionCache.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "battle/Hybrid/HybridObjects.h"
#include "battle/Hybrid/ViewPostMatrix.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace battle {

namespace {

using platform::engine::SceneObject;

// The text from the last '.' of the last path segment, or "" when that segment has none.
std::string_view ExtensionOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const size_t segment = slash == std::string_view::npos ? 0 : slash + 1;
    // For "fx/fire.mat" the segment starts at 3 and the dot is at 7, giving ".mat". For
    // "v1.2/fire" the dot at 2 lies before the segment at 5, so it belongs to a folder and the
    // result is empty.
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < segment) return {};
    return path.substr(dot);
}

// Views come and go with their entities by the hundred: their templates' instances are reused.
SceneObject* Instantiate(std::string_view templatePath) {
    const SceneObject* source = app::XResource::LoadObject(templatePath);
    return source != nullptr ? source->GetEngine().InstantiatePooled(*source) : nullptr;
}

}  // namespace

void HybridLinkSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Requests_ = Query<const HybridLinkTag>();
}

// Null means that no view could be made, and the caller then leaves the entity without one.
// Resource failures are logged here; a shadow that cannot be loaded returns null without a message
// from this method.
SceneObject* HybridLinkSystem::MakeView(const HybridLinkTag& tag) {
    if (tag.IsShadow) {
        // The cached shadow when start-up loaded one; else the template itself.
        if (SceneObject* cached = app::MissionCache::shadow.Get()) return cached->GetEngine().InstantiatePooled(*cached);
        return Instantiate(BattleSceneLoader::ShadowPath);
    }
    SceneObject* cached = nullptr;
    if (app::MissionCache::GetResourcePrefab(tag.ResourceId, cached)) return cached->GetEngine().InstantiatePooled(*cached);
    const auto row = app::ResourceDeploy::GetDeploy(tag.ResourceId);
    if (!row) {
        app::Dbg::LogError("加载资源失败 ResId不存在: resourceId:{0}", tag.ResourceId);
        return nullptr;
    }
    SceneObject* view = nullptr;
    // A material path is not instantiated itself: it is mapped to a prefab path, and the prefab's
    // MaterialDetail, if it has one, takes the frame rate from the resource row.
    if (ExtensionOf(row->Resource) == ".mat") {
        view = Instantiate(app::XPath::GetMatPrefabPath(row->Resource));
        if (view != nullptr)
            if (auto* detail = view->GetComponent<app::MaterialDetail>()) {
                detail->hybridRenderer = true;
                detail->frameRate = row->FrameRate;
            }
    } else if (!row->Resource.empty()) {
        view = Instantiate(row->Resource);
    }
    // Reached with null both for a row with an empty path, where nothing was tried, and for a
    // template that did not load.
    if (view == nullptr) app::Dbg::LogError("加载资源失败:{0}, resourceId:{1}", row->Resource, tag.ResourceId);
    return view;
}

void HybridLinkSystem::OnUpdate() {
    auto& world = GetWorld();
    if (world.LiveCount<HybridLinkTag>() == 0) return;
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // Leaves before any tag is removed, so the requests wait for a later update.
    if (!global) return;
    const float vfxAlpha = global->VfxAlpha();

    Pending_.clear();
    Requests_.ForEach([&](platform::ecs::Entity e, const HybridLinkTag& tag) { Pending_.push_back({e, tag}); });
    for (const Request& r : Pending_) {
        // Handled once, whatever comes of it.
        world.RemoveComponent<HybridLinkTag>(r.Entity);
        SceneObject* view = MakeView(r.Tag);
        if (view == nullptr) continue;
        view->GetTransform().SetPosition(HybridParkingPosition);
        const float alpha = FactoryHelper::GetEntityAlpha(vfxAlpha, r.Tag.Caster, r.Tag.Alpha, world);
        // Within 0.01 of opaque the component is not added, which spares the view its private
        // material copies: 0.995 is skipped, 0.5 is applied.
        if (std::fabs(alpha - 1.0f) > 0.01f) view->AddComponent<HybridObjects>().SetAlpha(alpha);
        // The transform sync reads this matrix each frame: its column lengths multiply the
        // entity's scale and its last column shifts the position.
        world.AddComponent(r.Entity, platform::ecs::PostMatrix{ViewPostMatrix(*view)});
        world.AddComponent(r.Entity, HybridInitTag{platform::engine::RefTo(view), r.Tag.Scale, r.Tag.HybridType,
                                                   r.Tag.TypeParamId, r.Tag.FlipLeft});
    }
}

}  // namespace battle
