// Components the runtime itself gives meaning to.
#pragma once

#include "platform/ecs/Entity.h"

namespace platform::ecs {

// Marks a template entity: queries, needs and singletons skip it unless told otherwise, and an
// instance never carries it.
struct TemplateTag {};

// On a template root: every entity an instantiation copies, the root first. On an instance: the
// copies made, which the instance's destruction takes with it.
struct InstanceGroup {
    Entity Value;
    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace platform::ecs
