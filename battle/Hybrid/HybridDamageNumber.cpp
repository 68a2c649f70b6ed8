#include "battle/Hybrid/HybridDamageNumber.h"

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace battle {

void HybridDamageNumber::TakeCopy() {
    if (_material) return;
    auto* renderer = Object().GetComponent<platform::engine::Renderer>();
    if (renderer == nullptr || !renderer->GetMaterial()) return;
    _material = std::make_shared<platform::engine::Material>(*renderer->GetMaterial());
    renderer->SetMaterial(_material);
}

void HybridDamageNumber::OnCreate() { TakeCopy(); }

void HybridDamageNumber::Init(float tile, platform::engine::float4 color) {
    // Added to a live object, the copy may not have been taken by the create callback yet.
    TakeCopy();
    if (!_material) return;
    _material->SetFloat("_Tile", tile);
    _material->SetColor("_Color", platform::engine::Color{color.x, color.y, color.z, color.w});
}

}  // namespace battle
