// Component types shared by the runtime's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ecs/Ecs.h"

namespace ecs_test {

using platform::ecs::Entity;

struct Position {
    float X = 0, Y = 0;
};
struct Velocity {
    float X = 0, Y = 0;
};
struct Health {
    int32_t Value = 0;
};
struct Marker {};
// Can be switched off per entity while Remaining stays stored.
struct Stunned {
    static constexpr bool Enableable = true;
    float Remaining = 0;
};
struct Hidden {
    static constexpr bool Enableable = true;
};
// Passes Value itself to f, so a visitor can rewrite the reference, as instantiation does.
struct Target {
    Entity Value;
    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};
struct Names {
    std::vector<std::string> List;
};
struct Owned {
    std::shared_ptr<std::string> Object;
};
// Cleanup keeps a destroyed entity in existence until this component is removed.
struct ViewLink {
    static constexpr bool Cleanup = true;
    int32_t Id = 0;
};
// A fifth element no longer fits the inline capacity.
struct Hit {
    static constexpr int InlineCapacity = 4;
    int32_t Damage = 0;
};
struct Request {
    static constexpr bool Enableable = true;
    int32_t Id = 0;
};
struct Member {
    Entity Value;
    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace ecs_test
