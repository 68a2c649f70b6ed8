// The routine runner of static code: two delegates that the start-up binds to a component of the
// launcher's kept-alive object, so routines started through them live as long as that object.
// Both stay empty until bound; callers test them before use.
#pragma once

#include <functional>

namespace app {

// Over the engine's routine and running-routine types (RoutineT is what a routine body returns,
// HandleT what starting it gives back).
template <typename RoutineT, typename HandleT>
struct BasicGlobalCoroutine {
    static inline std::function<HandleT(RoutineT)> StartCoroutine;
    static inline std::function<void(RoutineT)> StopCoroutine;
};

}  // namespace app
