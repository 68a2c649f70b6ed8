// Routines: work that spans frames, written as C++20 coroutines that wait with `co_await`:
//
//   Routine Loader::Run() {
//       co_await WaitFrames{3};
//       co_await WaitSeconds{0.5f};            // scaled time: stands still while the time scale is 0
//       co_await WaitUnscaledSeconds{0.5f};
//       co_await WaitUntil{[this] { return Ready; }};
//       co_await StartRoutine(Child());        // until that routine has ended
//   }
//
// A routine belongs to the component that started it (Component::StartRoutine) and is resumed by
// the engine's RoutineScheduler once per frame, after the update callbacks. Parameters are kept in
// the routine, but a lambda's captures are not: a routine made from a capturing lambda must not
// outlive that lambda.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>

namespace platform::engine {

class RoutineScheduler;

// Names one started routine. It stays valid as a name after the routine ended; the scheduler then
// answers "not running".
struct RoutineHandle {
    uint32_t Slot = std::numeric_limits<uint32_t>::max();
    uint32_t Generation = 0;
    bool IsNull() const { return Generation == 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind : uint8_t { NextStep, Frames, ScaledSeconds, UnscaledSeconds, Until, RoutineEnd };

// What a suspended routine waits for. Times are the scheduler's clock readings in seconds.
struct RoutineWait {
    WaitKind Kind = WaitKind::NextStep;
    uint64_t TargetFrame = 0;
    double Start = 0;
    float Seconds = 0;
    std::function<bool()> Predicate;
    RoutineHandle Other;
};

class Routine {
public:
    struct promise_type {
        RoutineWait Wait;
        std::exception_ptr Error;
        RoutineScheduler* Scheduler = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { Error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : H_(other.H_) { other.H_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is discarded without running.
    ~Routine();

    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = H_;
        H_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : H_(h) {}
    Handle H_;
};

// Resumes in the frame Count frames after the one in which it was awaited (Count <= 0: no wait).
struct WaitFrames {
    int32_t Count = 1;
    bool await_ready() const noexcept { return Count <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// The next frame.
constexpr WaitFrames NextFrame() { return WaitFrames{1}; }

// Scaled game time: does not advance while the time scale is 0.
struct WaitSeconds {
    float Seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUnscaledSeconds {
    float Seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Tested once per frame, from the frame after the one in which it was awaited.
struct WaitUntil {
    std::function<bool()> Predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Until the other routine has ended (finished, stopped, or its owner destroyed).
struct WaitRoutine {
    RoutineHandle Other;
    bool await_ready() const noexcept { return Other.IsNull(); }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitRoutine operator co_await(RoutineHandle other) { return WaitRoutine{other}; }

}  // namespace platform::engine
