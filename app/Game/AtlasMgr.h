// Answers the UI layer's requests for a sprite atlas that no loaded package holds: the atlas
// "Atlas/<tag>.spriteatlas" loaded through XResource, cached per tag (a failed tag too, as null).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/UIPackage.h"

namespace platform::engine {
class Engine;
}

namespace app {

class AtlasMgr : public platform::engine::Component {
public:
    static constexpr const char* AtlasExtension = ".spriteatlas";
    static inline bool _bInit = false;
    static inline std::map<std::string, std::shared_ptr<const platform::ui::UIAtlas>> SpriteCache;

    // Creates the kept-alive object "AtlasMgr" once.
    static void Init(platform::engine::Engine& engine);
    // The atlas of the tag, loaded on the first ask; null when there is none.
    static std::shared_ptr<const platform::ui::UIAtlas> LoadSprite(const std::string& tag);

protected:
    void OnCreate() override;
};

}  // namespace app
