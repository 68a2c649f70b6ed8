// The names of every component and buffer an entity carries, sorted, with a '-' in front of the
// disabled ones, so a test can compare an entity's whole set with the one it expects.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ecs/ComponentType.h"
#include "platform/ecs/World.h"

namespace battle::test {

inline std::vector<std::string> ComponentSet(platform::ecs::World& world, platform::ecs::Entity e) {
    std::vector<std::string> names;
    for (platform::ecs::TypeId t = 0; t < platform::ecs::RegisteredTypeCount(); ++t) {
        if (!world.HasRaw(e, t)) continue;
        const auto& info = platform::ecs::TypeInfoOf(t);
        std::string name(info.Name);
        if (info.IsBuffer) name = "[" + name + "]";
        if (info.Enableable && !world.IsEnabledRaw(e, t)) name = "-" + name;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace battle::test
