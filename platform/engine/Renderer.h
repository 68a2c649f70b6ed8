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
    // is kept aside, for whoever makes the renderer its own copy again to fill instead of a new one.
    void ResetFrom(const Renderer& source) {
        if (Material_ != source.Material_) Kept_ = std::move(Material_);
        Material_ = source.Material_;
    }
    std::shared_ptr<Material> TakeKeptMaterial() { return std::move(Kept_); }

private:
    std::shared_ptr<Material> Material_;
    std::shared_ptr<Material> Kept_;  // never copied
};

}  // namespace platform::engine
