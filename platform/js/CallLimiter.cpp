#include "platform/js/CallLimiter.h"

#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>
#include <js/Interrupt.h>
#include <js/SavedFrameAPI.h>
#include <js/Stack.h>

#include <chrono>

#include "platform/js/EnvironmentState.h"

#if defined(__SANITIZE_ADDRESS__)
#define GAME_JS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_JS_ASAN 1
#endif
#endif

#if defined(GAME_JS_ASAN)
// The sanitizer owns malloc, so glibc's counters see nothing; no header of GCC 12 declares this.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace platform::js::detail {

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t MallocInUse() {
#if defined(GAME_JS_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// What the scripts hold now: what earlier calls left plus what this call has added (negative when
// it freed more than it made).
size_t Held(const CallLimiter& l, size_t now) {
    const int64_t held = static_cast<int64_t>(l.Retained) + static_cast<int64_t>(now) - static_cast<int64_t>(l.Base);
    return held > 0 ? static_cast<size_t>(held) : 0;
}

std::string CurrentStack(EnvironmentState& env) {
    JSContext* cx = env.Cx;
    JS::RootedObject frames(cx);
    JS::RootedString text(cx);
    std::string out;
    if (JS::CaptureCurrentStack(cx, &frames, JS::StackCapture(JS::MaxFrames(16))) && frames &&
        JS::BuildStackString(cx, nullptr, frames, &text, 2) && text) {
        env.ToUtf8(text, out);
    }
    JS_ClearPendingException(cx);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

size_t MemoryInUse(JSContext* cx) { return MallocInUse() + JS_GetGCParameter(cx, JSGC_BYTES); }

Watchdog::Watchdog(JSContext* cx) : Cx_(cx), Thread_([this] { Run(); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(Mutex_);
        Quit_ = true;
    }
    Wake_.notify_one();
    Thread_.join();
}

void Watchdog::Arm() {
    Armed_.store(true);
    if (!Sleeping_.load()) return;  // still ticking: it sees the flag at its next tick
    std::lock_guard lock(Mutex_);
    Wake_.notify_one();
}

void Watchdog::Disarm() { Armed_.store(false); }

void Watchdog::Run() {
    std::unique_lock lock(Mutex_);
    int idleTicks = 0;
    while (!Quit_) {
        if (idleTicks >= kLingerTicks) {
            Sleeping_.store(true);
            Wake_.wait(lock, [this] { return Armed_.load() || Quit_; });
            Sleeping_.store(false);
            idleTicks = 0;
            continue;
        }
        Wake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return Quit_; });
        if (Quit_) break;
        // Safe from any thread; the check itself runs on the script's thread.
        if (Armed_.load()) {
            idleTicks = 0;
            JS_RequestInterruptCallback(Cx_);
        } else {
            ++idleTicks;
        }
    }
}

ArmedCall::ArmedCall(EnvironmentState& env, int64_t budgetMs, std::string_view what, bool light) : Env_(env) {
    CallLimiter& l = env.Limiter;
    if (l.Depth++ > 0) return;
    l.Stop = ScriptStop::None;
    l.Stack.clear();
    l.What.assign(what);  // its storage kept: the host arms a call several times a frame
    l.BudgetMs = budgetMs;
    l.Measured = !light;
    if (l.Measured) l.Base = MemoryInUse(env.Cx);
    l.DeadlineNs = NowNs() + budgetMs * 1000000;
    if (l.Dog) l.Dog->Arm();
}

ArmedCall::~ArmedCall() {
    CallLimiter& l = Env_.Limiter;
    if (--l.Depth > 0) return;
    l.DeadlineNs = 0;
    if (l.Dog) l.Dog->Disarm();
    // A stopped script leaves its garbage behind; without a collection it would count against the
    // next call.
    if (l.Stop == ScriptStop::Memory) JS_GC(Env_.Cx);
    if (l.Measured) l.Retained = Held(l, MemoryInUse(Env_.Cx));
}

bool OnInterrupt(JSContext* cx) {
    auto* env = static_cast<EnvironmentState*>(JS_GetContextPrivate(cx));
    if (env == nullptr) return true;
    CallLimiter& l = env->Limiter;
    if (l.DeadlineNs == 0) return true;
    if (l.Stop != ScriptStop::None) return false;  // stopped already: unwind every nested call
    if (!l.Measured) {
        l.Base = MemoryInUse(cx);
        l.Measured = true;
    }
    if (NowNs() >= l.DeadlineNs) {
        l.Stop = ScriptStop::Timeout;
    } else if (l.Limits.MemoryBudgetBytes != 0 && Held(l, MemoryInUse(cx)) > l.Limits.MemoryBudgetBytes) {
        l.Stop = ScriptStop::Memory;
    } else {
        return true;
    }
    l.Stack = CurrentStack(*env);
    return false;
}

JSObject* HostJobQueue::getIncumbentGlobal(JSContext* cx) { return JS::CurrentGlobalOrNull(cx); }

bool HostJobQueue::enqueuePromiseJob(JSContext* cx, JS::HandleObject, JS::HandleObject job, JS::HandleObject,
                                     JS::HandleObject) {
    Jobs_.push_back(std::make_unique<JS::PersistentRootedObject>(cx, job));
    return true;
}

void HostJobQueue::runJobs(JSContext* cx) {
    // Only reached through the engine's own helpers; the host drains through Drain.
    auto* env = static_cast<EnvironmentState*>(JS_GetContextPrivate(cx));
    size_t dropped = 0;
    if (env != nullptr) Drain(*env, dropped);
}

::js::UniquePtr<JS::JobQueue::SavedJobQueue> HostJobQueue::saveJobQueue(JSContext*) {
    // Used around debugger hooks only, which this host does not install.
    return ::js::MakeUnique<SavedJobQueue>();
}

bool HostJobQueue::Drain(EnvironmentState& env, size_t& dropped) {
    dropped = 0;
    if (Draining_) return true;  // a job that drains again (through a host function) finds it running
    Draining_ = true;
    JSContext* cx = env.Cx;
    bool ok = true;
    while (!Jobs_.empty()) {
        JS::RootedObject job(cx, *Jobs_.front());
        Jobs_.pop_front();
        JSAutoRealm realm(cx, job);
        JS::RootedValue rv(cx);
        if (JS::Call(cx, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &rv)) continue;
        if (JS_IsExceptionPending(cx)) {
            env.ReportPending("script job");
            continue;
        }
        if (env.Limiter.Stop == ScriptStop::None) continue;  // stopped by something else: go on
        dropped = Jobs_.size();
        Jobs_.clear();
        ok = false;
        break;
    }
    Draining_ = false;
    // The engine's own queue does this after its jobs: WeakRef targets held for the jobs go.
    JS::ClearKeptObjects(cx);
    return ok;
}

}  // namespace platform::js::detail
