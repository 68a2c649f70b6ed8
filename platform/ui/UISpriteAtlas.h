// A sprite atlas as a loaded asset: the component a template carries when it is an atlas, so the
// atlas loader can tell an atlas from any other loaded object.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/ui/UIPackage.h"

namespace platform::ui {

class UISpriteAtlas : public engine::Component {
public:
    UISpriteAtlas() = default;
    UISpriteAtlas(const UISpriteAtlas& other) : Component(other), Atlas(other.Atlas) {}

    std::shared_ptr<const UIAtlas> Atlas;
};

}  // namespace platform::ui
