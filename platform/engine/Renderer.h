// A renderer as data: the component that says an object is drawn, and with which material. The
// enabled flag is the shown/hidden switch. Nothing draws headless; a window renderer reads these.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace platform::engine {

class Renderer : public Component {
public:
    Renderer() = default;
    explicit Renderer(std::shared_ptr<Material> material) : Material_(std::move(material)) {}
    Renderer(const Renderer& other) noexcept : Component(other), Material_(other.Material_) {}

    // May be null (nothing to draw with). Copies of a template share the template's material.
    const std::shared_ptr<Material>& GetMaterial() const { return Material_; }
    void SetMaterial(std::shared_ptr<Material> material) { Material_ = std::move(material); }

    // What copying source gives (a reused instance). A material of its own that the renderer had
    // is kept aside, for MakeMaterialOwn to fill instead of making a new one.
    void ResetFrom(const Renderer& source) {
        if (Material_ != source.Material_) Kept_ = std::move(Material_);
        Material_ = source.Material_;
    }
    // Puts a material of the renderer's own on it, equal to the one it has now (an empty one when
    // it has none), and returns it. The copy kept from an earlier life is filled again when nothing
    // else holds it: assigned member by member, its strings and lists keep their memory, so a
    // reused view's copy allocates nothing.
    const std::shared_ptr<Material>& MakeMaterialOwn() {
        std::shared_ptr<Material> copy = std::move(Kept_);
        if (copy && copy.use_count() == 1 && copy != Material_) {
            if (Material_)
                *copy = *Material_;
            else
                *copy = Material{};
        } else {
            copy = Material_ ? std::make_shared<Material>(*Material_) : std::make_shared<Material>();
        }
        Material_ = std::move(copy);
        return Material_;
    }

private:
    std::shared_ptr<Material> Material_;
    std::shared_ptr<Material> Kept_;  // never copied
};

}  // namespace platform::engine
