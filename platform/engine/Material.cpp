/*
 * Keeps each kind of property in two parallel vectors, name-value pairs and name hashes, and finds
 * entries by a linear walk. The getters, setters and presence tests all go through FindProperty.
 * Index i must mean the same property in both vectors, so an addition appends to both, and setting
 * a property again keeps its place.
 */
#include "platform/engine/Material.h"

namespace platform::engine {
namespace {

// The place of the property in the list, or -1.
template <typename V>
int32_t FindProperty(const V& list, const std::vector<uint64_t>& hashes, PropertyName name) {
    // The hash test comes first because it is cheap; the name test behind it keeps apart two names
    // that share a hash.
    for (size_t i = 0; i < hashes.size(); ++i)
        if (hashes[i] == name.Hash && list[i].first == name.Name) return static_cast<int32_t>(i);
    return -1;
}

template <typename V, typename T>
void SetProperty(V& list, std::vector<uint64_t>& hashes, PropertyName name, T value) {
    const int32_t at = FindProperty(list, hashes, name);
    if (at >= 0) {
        list[static_cast<size_t>(at)].second = value;
        return;
    }
    // PropertyName only views its text, so the list stores a string of its own that can outlive
    // the caller's.
    list.emplace_back(std::string(name.Name), value);
    hashes.push_back(name.Hash);
}

// Never adds, which is why the hashes are const here: a missing name leaves both vectors as they
// were and gives false.
template <typename V, typename T>
bool SetPresentProperty(V& list, const std::vector<uint64_t>& hashes, PropertyName name, T value) {
    const int32_t at = FindProperty(list, hashes, name);
    if (at < 0) return false;
    list[static_cast<size_t>(at)].second = value;
    return true;
}

}  // namespace

bool Material::HasFloat(PropertyName property) const { return FindProperty(Floats_, FloatHashes_, property) >= 0; }

float Material::GetFloat(PropertyName property) const {
    const int32_t at = FindProperty(Floats_, FloatHashes_, property);
    // A stored 0 and a missing property read the same here; HasFloat tells them apart.
    return at >= 0 ? Floats_[static_cast<size_t>(at)].second : 0.0f;
}

void Material::SetFloat(PropertyName property, float value) { SetProperty(Floats_, FloatHashes_, property, value); }

bool Material::SetFloatIfPresent(PropertyName property, float value) {
    return SetPresentProperty(Floats_, FloatHashes_, property, value);
}

bool Material::HasColor(PropertyName property) const { return FindProperty(Colors_, ColorHashes_, property) >= 0; }

Color Material::GetColor(PropertyName property) const {
    const int32_t at = FindProperty(Colors_, ColorHashes_, property);
    return at >= 0 ? Colors_[static_cast<size_t>(at)].second : Color{0, 0, 0, 0};
}

void Material::SetColor(PropertyName property, Color value) { SetProperty(Colors_, ColorHashes_, property, value); }

bool Material::SetColorIfPresent(PropertyName property, Color value) {
    return SetPresentProperty(Colors_, ColorHashes_, property, value);
}

}  // namespace platform::engine
