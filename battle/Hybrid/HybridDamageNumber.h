// The cell and colour of one damage-digit view, written on a private copy of its material.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class HybridDamageNumber : public platform::engine::Component {
public:
    HybridDamageNumber() = default;
    HybridDamageNumber(const HybridDamageNumber& other) : Component(other) {}
    void Init(float tile, platform::engine::float4 color);
    const std::shared_ptr<platform::engine::Material>& MaterialCopy() const { return _material; }

protected:
    void OnCreate() override;
    void OnDestroy() override { _material.reset(); }

private:
    void TakeCopy();
    std::shared_ptr<platform::engine::Material> _material;
};

}  // namespace battle
