// Templates by content path ("Common/Shadow.prefab"): scene-object trees that are data only (no
// callbacks), made in code or read from template descriptions, and copied deeply by
// Engine::Instantiate. A path that is not registered gives null; the caller logs its own error.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/SceneObject.h"

namespace platform::engine {

class Engine;

class TemplateRegistry {
public:
    static constexpr std::string_view kTemplateExtension = ".prefab";
    // Reads one component of a template description onto the object; false with a reason when the
    // description does not fit.
    using ComponentReader =
        std::function<bool(SceneObject& object, const nlohmann::ordered_json& description, std::string& error)>;

    explicit TemplateRegistry(Engine& engine);
    TemplateRegistry(const TemplateRegistry&) = delete;
    TemplateRegistry& operator=(const TemplateRegistry&) = delete;

    // A new template root registered under path; an earlier template of that path is destroyed.
    // Children are made with Engine::CreateObject under the root's transform.
    SceneObject& Create(const std::string& path, std::string rootName);
    SceneObject* Find(std::string_view path) const;
    bool Remove(std::string_view path);
    size_t Count() const { return Templates_.size(); }
    // Registered paths in path order.
    std::vector<std::string> Paths() const;

    // The component types a description may name: "Renderer", "Animator" and the overlay
    // elements "UICanvas", "UIRect" ({"size": [w, h], "raycastTarget"}), "UIImage" (a rectangle's
    // members and "color", "fill" None | Horizontal | Radial360, "fillAmount", "sprite"), "UIText"
    // (a rectangle's members and "text", "fontSize", "color") and "UIGroup" ("alpha",
    // "blocksRaycasts", "interactable") are known from the start; other areas add theirs.
    void RegisterComponentReader(std::string typeName, ComponentReader reader);

    // Reads a description text ({"templates": [{"path": ..., "root": {...}}]}); every template that
    // reads cleanly is registered, every fault is logged with the source name. Returns how many.
    size_t LoadDescriptions(std::string_view text, std::string_view sourceName);
    size_t LoadDescriptionFile(const std::string& filePath);
    // Every "*.json" file below the folder, in path order.
    size_t LoadDescriptionFolder(const std::string& folderPath);

private:
    bool ReadObject(const nlohmann::ordered_json& description, SceneObject& object, int depth, std::string& error);

    Engine& Engine_;
    std::map<std::string, Ref<SceneObject>, std::less<>> Templates_;
    std::map<std::string, ComponentReader, std::less<>> Readers_;
};

}  // namespace platform::engine
