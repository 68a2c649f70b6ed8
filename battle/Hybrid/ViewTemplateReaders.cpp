/*
 * Turns the JSON description of a view piece into a component on a scene object.
 * RegisterViewTemplateReaders gives the registry one reader per component type; a reader fills the
 * reference paths of a local component through ReadPaths and adds a copy of it to the object only
 * if that succeeded. No target is looked up at this point: the paths stay texts until
 * ViewRef::Resolve searches for them.
 */
#include "battle/Hybrid/ViewTemplateReaders.h"

#include <initializer_list>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "battle/Hybrid/CharacterSlot.h"
#include "battle/Hybrid/PlayerHud.h"
#include "battle/Hybrid/ServantBubble.h"
#include "platform/engine/TemplateRegistry.h"

namespace battle {

namespace {

using Json = nlohmann::ordered_json;

// A reference key and where its path goes.
struct PathKey {
    const char* Key;
    std::string* Path;
};

// Every key is "type", "enabled" or a reference; every reference is a text.
bool ReadPaths(const Json& d, std::initializer_list<PathKey> keys, std::string& error) {
    // Only keys present in the description are checked. A reference left out is no error: its path
    // stays empty, and ViewRef::Resolve then finds no target for it.
    for (const auto& [key, value] : d.items()) {
        if (key == "type" || key == "enabled") continue;
        const PathKey* match = nullptr;
        for (const PathKey& k : keys)
            if (key == k.Key) match = &k;
        if (match == nullptr) return error = "unknown key \"" + key + "\"", false;
        if (!value.is_string()) return error = "\"" + key + "\" is not a path text", false;
        *match->Path = value.get<std::string>();
    }
    return true;
}

template <typename T, typename Fill>
void Register(platform::engine::TemplateRegistry& registry, Fill fill) {
    registry.RegisterComponentReader(
        T::ComponentName, [fill](platform::engine::SceneObject& object, const Json& d, std::string& error) {
            T read;
            if (!fill(read, d, error)) return false;
            // The component is handed over by copy, so the paths must survive its copy
            // constructor. ServantBubble's copies the base and the four references and leaves its
            // other fields at their initial values.
            object.AddComponent<T>(read);
            return true;
        });
}

}  // namespace

void RegisterViewTemplateReaders(platform::engine::TemplateRegistry& registry) {
    Register<PlayerHud>(registry, [](PlayerHud& h, const Json& d, std::string& error) {
        return ReadPaths(d,
                         {{"Canvas", &h.Canvas.Path},
                          {"HpFore", &h.HpFore.Path},
                          {"Arrow", &h.Arrow.Path},
                          {"ReloadBar", &h.ReloadBar.Path},
                          {"ReloadProgress", &h.ReloadProgress.Path},
                          {"Aim", &h.Aim.Path}},
                         error);
    });
    Register<ServantBubble>(registry, [](ServantBubble& b, const Json& d, std::string& error) {
        return ReadPaths(d,
                         {{"canvas", &b.canvas.Path},
                          {"canvasGroup", &b.canvasGroup.Path},
                          {"chat", &b.chat.Path},
                          {"bg", &b.bg.Path}},
                         error);
    });
    Register<CharacterSlot>(registry, [](CharacterSlot& s, const Json& d, std::string& error) {
        return ReadPaths(d, {{"goldCircle", &s.goldCircle.Path}, {"shadow", &s.shadow.Path}}, error);
    });
}

}  // namespace battle
