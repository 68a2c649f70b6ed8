#include "platform/engine/Material.h"

#include <algorithm>

namespace platform::engine {
namespace {

template <typename V>
auto FindProperty(V& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}

}  // namespace

bool Material::HasFloat(std::string_view property) const { return FindProperty(Floats_, property) != Floats_.end(); }

float Material::GetFloat(std::string_view property) const {
    auto it = FindProperty(Floats_, property);
    return it != Floats_.end() ? it->second : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = FindProperty(Floats_, property);
    if (it != Floats_.end())
        it->second = value;
    else
        Floats_.emplace_back(std::string(property), value);
}

bool Material::HasColor(std::string_view property) const { return FindProperty(Colors_, property) != Colors_.end(); }

Color Material::GetColor(std::string_view property) const {
    auto it = FindProperty(Colors_, property);
    return it != Colors_.end() ? it->second : Color{0, 0, 0, 0};
}

void Material::SetColor(std::string_view property, Color value) {
    auto it = FindProperty(Colors_, property);
    if (it != Colors_.end())
        it->second = value;
    else
        Colors_.emplace_back(std::string(property), value);
}

}  // namespace platform::engine
