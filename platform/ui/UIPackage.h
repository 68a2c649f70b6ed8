// UI packages: a description (JSON: named components, each a tree of elements) and its resources
// (sprite atlas images), registered by name. Objects are made from a package's component. The
// description format is documented in docs/ui-packages.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/UIObject.h"

namespace platform::ui {

using Bytes = std::vector<uint8_t>;
// Reads one resource of the package by its name; nullopt when the package has none of that name.
using ResourceReader = std::function<std::optional<Bytes>(std::string_view name)>;

// A sprite atlas of a package: cells of one texture, in texture pixels.
struct UIAtlas {
    std::string Texture;  // resource name of the image
    std::map<std::string, UIRectF, std::less<>> Cells;
};

class UIPackage {
public:
    // Null (with the reason in `error`) when the text is not a description.
    static std::unique_ptr<UIPackage> Parse(std::string name, std::string_view description, ResourceReader resources,
                                            std::string& error);

    const std::string& Name() const { return Name_; }
    bool HasComponent(std::string_view component) const;
    std::vector<std::string> ComponentNames() const;
    const std::map<std::string, UIAtlas, std::less<>>& Atlases() const { return Atlases_; }
    // A resource's bytes, read once and kept.
    const Bytes* GetResource(std::string_view name) const;

private:
    friend class UIPackages;
    std::string Name_;
    nlohmann::json Components_;
    std::map<std::string, UIAtlas, std::less<>> Atlases_;
    ResourceReader Reader_;
    mutable std::map<std::string, std::optional<Bytes>, std::less<>> Loaded_;
};

class UIPackages {
public:
    // Registers the package once: a name already held is answered with the held package and nothing
    // is read. Null (one error line naming the package) when the description does not parse.
    const UIPackage* AddPackage(std::string name, std::string_view description, ResourceReader resources = {});
    const UIPackage* GetByName(std::string_view name) const;
    bool RemovePackage(std::string_view name);
    void RemoveAllPackages();
    size_t Count() const { return Packages_.size(); }
    std::vector<std::string> Names() const;

    // A new object tree of the package's component, sized as the component says. Null with one
    // line naming the package or component when either is missing.
    UIObjectPtr CreateObject(std::string_view package, std::string_view component) const;

    // The atlas cell a sprite "atlas#cell" names in any held package, with the package that holds
    // it; null when none does.
    struct SpriteRef {
        const UIPackage* Package = nullptr;
        const UIAtlas* Atlas = nullptr;
        UIRectF Cell;
    };
    std::optional<SpriteRef> FindSprite(std::string_view sprite) const;

private:
    UIObjectPtr Build(const UIPackage& package, std::string_view component, int depth) const;
    UIObjectPtr BuildElement(const UIPackage& package, const nlohmann::json& element, int depth) const;
    std::map<std::string, std::unique_ptr<UIPackage>, std::less<>> Packages_;
};

}  // namespace platform::ui
