// Transparency of a view without a controller, written on private copies of its materials.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"

namespace battle {

class HybridObjects : public platform::engine::Component {
public:
    HybridObjects() = default;
    // A copy starts with no material copies of its own.
    HybridObjects(const HybridObjects& other) : Component(other) {}
    void SetAlpha(float alpha);
    const std::vector<platform::engine::Renderer*>& Renderers();
    const std::vector<std::shared_ptr<platform::engine::Material>>& Materials();

protected:
    void OnDestroy() override;

private:
    std::vector<platform::engine::Renderer*> _renderers;
    std::vector<std::shared_ptr<platform::engine::Material>> _materials;
    bool Gathered_ = false;
};

// Every renderer below root (inactive ones too), and a private copy of each one's material put on
// it, so that writing a property never reaches the template or another view.
void GatherRendererCopies(platform::engine::SceneObject& root, std::vector<platform::engine::Renderer*>& renderers,
                          std::vector<std::shared_ptr<platform::engine::Material>>& materials);

}  // namespace battle
