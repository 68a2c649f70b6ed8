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

    // May be null (nothing to draw with). Copies of a template share the template's material.
    const std::shared_ptr<Material>& GetMaterial() const { return Material_; }
    void SetMaterial(std::shared_ptr<Material> material) { Material_ = std::move(material); }

private:
    std::shared_ptr<Material> Material_;
};

}  // namespace platform::engine
