// A material as data: a name, a shader name, the texture it samples (a sheet of Columns x Rows
// equal cells, numbered row by row from the top left) and named float and colour properties. Renderers share
// one material until someone gives a renderer its own copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/PropertyName.h"
#include "platform/engine/VectorTypes.h"

namespace platform::engine {

class Material {
public:
    Material() = default;
    explicit Material(std::string name, std::string shader = {}) : Name(std::move(name)), Shader(std::move(shader)) {}

    std::string Name;
    std::string Shader;
    std::string Texture;  // content path of a PNG; empty: untextured
    int32_t Columns = 1;
    int32_t Rows = 1;

    bool HasFloat(PropertyName property) const;
    // 0 for a property the material does not have.
    float GetFloat(PropertyName property) const;
    // Adds the property when the material does not have it yet.
    void SetFloat(PropertyName property, float value);
    // HasFloat, then SetFloat when it has it, in one walk over the names.
    bool SetFloatIfPresent(PropertyName property, float value);

    bool HasColor(PropertyName property) const;
    // Transparent black for a property the material does not have.
    Color GetColor(PropertyName property) const;
    void SetColor(PropertyName property, Color value);
    bool SetColorIfPresent(PropertyName property, Color value);

    // In the order the properties were first set.
    const std::vector<std::pair<std::string, float>>& Floats() const { return Floats_; }
    const std::vector<std::pair<std::string, Color>>& Colors() const { return Colors_; }

    friend bool operator==(const Material&, const Material&) = default;

private:
    std::vector<std::pair<std::string, float>> Floats_;
    std::vector<std::pair<std::string, Color>> Colors_;
    // The names' hashes, in the same order.
    std::vector<uint64_t> FloatHashes_;
    std::vector<uint64_t> ColorHashes_;
};

}  // namespace platform::engine
