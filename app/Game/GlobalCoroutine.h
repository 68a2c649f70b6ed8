// The routine runner of static code: two delegates that the start-up binds to a component of the
// launcher's kept-alive object, so routines started through them live as long as that object.
// Both stay empty until bound; callers test them before use.
#pragma once

#include <functional>

#include "platform/engine/Routine.h"

namespace app {

struct GlobalCoroutine {
    static inline std::function<platform::engine::RoutineHandle(platform::engine::Routine)> StartCoroutine;
    // A started routine belongs to its runner, so stopping names the running routine.
    static inline std::function<void(platform::engine::RoutineHandle)> StopCoroutine;
};

}  // namespace app
