/*
 * Connects the UI stage's atlas requests to LoadSprite. Init creates the component's object, and
 * OnCreate then registers the handler, which replies before it returns.
 */
#include "app/Game/AtlasMgr.h"

#include "app/Debug/Dbg.h"
#include "app/Game/UILayer.h"
#include "app/Resource/XResource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UISpriteAtlas.h"

namespace app {

void AtlasMgr::Init(platform::engine::Engine& engine) {
    // The flag is static, so a second call creates nothing, even with another engine.
    if (_bInit) return;
    _bInit = true;
    platform::engine::SceneObject& object = engine.CreateObject("AtlasMgr");
    object.SetKeptAlive(true);
    object.AddComponent<AtlasMgr>();
}

void AtlasMgr::OnCreate() {
    UILayer::Stage.SetAtlasRequestHandler(
        [](const std::string& tag, platform::ui::UIStage::AtlasReply reply) { reply(LoadSprite(tag)); });
}

std::shared_ptr<const platform::ui::UIAtlas> AtlasMgr::LoadSprite(const std::string& tag) {
    if (const auto it = SpriteCache.find(tag); it != SpriteCache.end()) return it->second;
    const std::string path = "Atlas/" + tag + AtlasExtension;
    platform::engine::SceneObject* loaded = XResource::LoadObject(path);
    // A failed load is logged and carried on as null, as is an object without the atlas component.
    // Since null is cached too, the failure is logged once per tag.
    if (loaded == nullptr) Dbg::LogError("load atlas empty" + tag + "  " + path);
    const platform::ui::UISpriteAtlas* atlas = loaded ? loaded->GetComponent<platform::ui::UISpriteAtlas>() : nullptr;
    std::shared_ptr<const platform::ui::UIAtlas> value = atlas ? atlas->Atlas : nullptr;
    SpriteCache[tag] = value;
    return value;
}

}  // namespace app
