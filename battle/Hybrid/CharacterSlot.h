// What stands under a hero's view: the gold circle and the shadow, hidden in the hero's template
// and shown by his view controller once the view is bound.
#pragma once

#include "battle/Hybrid/ViewRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace battle {

class CharacterSlot : public platform::engine::Component {
public:
    static constexpr const char* ComponentName = "CharacterSlot";

    CharacterSlot() = default;
    CharacterSlot(const CharacterSlot& other) : Component(other), goldCircle(other.goldCircle), shadow(other.shadow) {}

    ViewRef<platform::engine::SceneObject> goldCircle;
    ViewRef<platform::engine::SceneObject> shadow;

    void ResolveReferences() {
        goldCircle.Resolve(Object());
        shadow.Resolve(Object());
    }

protected:
    void OnCreate() override { ResolveReferences(); }
    void RemapReferences(const platform::engine::ReferenceMap& map) override {
        goldCircle.Remap(map);
        shadow.Remap(map);
    }
};

}  // namespace battle
