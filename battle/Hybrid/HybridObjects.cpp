/*
 * Gives a view's renderers private materials on first use and writes transparency to them.
 * SetAlpha goes through Materials, which goes through Renderers; the first such call gathers both
 * lists and later calls return the same vectors.
 */
#include "battle/Hybrid/HybridObjects.h"

#include "platform/engine/SceneObject.h"

namespace battle {

// The lists run in parallel: materials[i] is the copy put on renderers[i]. Earlier contents of
// both are dropped.
void GatherRendererCopies(platform::engine::SceneObject& root, std::vector<platform::engine::Renderer*>& renderers,
                          std::vector<std::shared_ptr<platform::engine::Material>>& materials) {
    renderers.clear();
    materials.clear();
    root.GetComponentsInChildren(true, renderers);
    // A reused view's renderers fill the copies of their earlier life again.
    for (platform::engine::Renderer* r : renderers) materials.push_back(r->MakeMaterialOwn());
}

const std::vector<platform::engine::Renderer*>& HybridObjects::Renderers() {
    if (!Gathered_) {
        GatherRendererCopies(Object(), _renderers, _materials);
        Gathered_ = true;
    }
    return _renderers;
}

const std::vector<std::shared_ptr<platform::engine::Material>>& HybridObjects::Materials() {
    // Called for its side effect: the first call fills _materials.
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
