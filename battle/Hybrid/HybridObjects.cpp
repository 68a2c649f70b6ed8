#include "battle/Hybrid/HybridObjects.h"

#include "platform/engine/SceneObject.h"

namespace battle {

void GatherRendererCopies(platform::engine::SceneObject& root, std::vector<platform::engine::Renderer*>& renderers,
                          std::vector<std::shared_ptr<platform::engine::Material>>& materials) {
    renderers.clear();
    materials.clear();
    root.GetComponentsInChildren(true, renderers);
    for (platform::engine::Renderer* r : renderers) {
        const auto& shared = r->GetMaterial();
        // A reused view's renderer hands back the copy of its earlier life: filled again, it is
        // the copy a new one would be.
        std::shared_ptr<platform::engine::Material> copy = r->TakeKeptMaterial();
        if (copy && copy.use_count() == 1 && copy != shared)
            *copy = shared ? *shared : platform::engine::Material{};
        else
            copy = shared ? std::make_shared<platform::engine::Material>(*shared)
                          : std::make_shared<platform::engine::Material>();
        r->SetMaterial(copy);
        materials.push_back(std::move(copy));
    }
}

const std::vector<platform::engine::Renderer*>& HybridObjects::Renderers() {
    if (!Gathered_) {
        GatherRendererCopies(Object(), _renderers, _materials);
        Gathered_ = true;
    }
    return _renderers;
}

const std::vector<std::shared_ptr<platform::engine::Material>>& HybridObjects::Materials() {
    Renderers();
    return _materials;
}

void HybridObjects::SetAlpha(float alpha) {
    for (const auto& m : Materials())
        if (m->HasFloat("_Alpha")) m->SetFloat("_Alpha", alpha);
}

void HybridObjects::OnDestroy() {
    _materials.clear();
    _renderers.clear();
}

}  // namespace battle
