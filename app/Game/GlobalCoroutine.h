// The routine runner of static code: two delegates that the start-up binds to a component of the
// launcher's kept-alive object, so routines started through them live as long as that object.
// Both stay empty until bound; callers test them before use.
#pragma once

#include <functional>

namespace app {

// Over the engine's routine and running-routine types (RoutineT is what a routine body returns,
// HandleT what starting it gives back). A started routine has been handed over to its runner,
// so stopping names the running routine.
template <typename RoutineT, typename HandleT>
struct BasicGlobalCoroutine {
    static inline std::function<HandleT(RoutineT)> StartCoroutine;
    static inline std::function<void(const HandleT&)> StopCoroutine;
};

}  // namespace app
