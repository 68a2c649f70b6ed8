// GameEventCenter for the scripts. A script listener is a function with an optional target object
// (the argument after the function), as a delegate is a method on a target: the same function
// on the same target is the same listener, and RemoveListener(target) matches the target. The argument of
// Send reaches the listeners as the script value it was (null when left out).
#include "app/Common/Event/GameEventCenter.h"
#include "app/Debug/Dbg.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::CallOutcome;
using platform::js::ClassBinding;
using platform::js::NativeCall;
using platform::js::ScriptObject;
using platform::js::ScriptValue;
using Listener = GameEventCenter::EventListener;

namespace {

// What a host-side sender passed, as the scripts see it.
ScriptValue ToScript(const std::any& argument) {
    if (!argument.has_value()) return ScriptValue::Null();
    if (const ScriptValue* v = std::any_cast<ScriptValue>(&argument)) return *v;
    if (const int32_t* v = std::any_cast<int32_t>(&argument)) return *v;
    if (const float* v = std::any_cast<float>(&argument)) return *v;
    if (const double* v = std::any_cast<double>(&argument)) return *v;
    if (const bool* v = std::any_cast<bool>(&argument)) return *v;
    if (const std::string* v = std::any_cast<std::string>(&argument)) return *v;
    return ScriptValue::Null();
}

struct ScriptListener {
    ScriptObject Fn;
    ScriptObject Target;
};

// The listener's identity is the function (and its target): the same function always wraps to
// the same handle while one is held, so adding it again or removing it finds it.
Listener MakeListener(const ScriptObject& fn, const ScriptObject& target) {
    auto held = std::make_shared<ScriptListener>(ScriptListener{fn, target});
    return Listener(
        fn.Identity(), target.IsAlive() ? target.Identity() : nullptr,
        [held](const std::any& argument) {
            const ScriptValue arg = ToScript(argument);
            CallOutcome outcome;
            held->Fn.TryCall(std::span(&arg, 1), outcome);
            if (!outcome.Ok && held->Fn.IsAlive()) Dbg::LogError(std::string_view(outcome.Error));
        },
        held);
}

ScriptObject TargetArg(const ScriptValue& v) {
    const ScriptObject* target = v.AsObject();
    return target ? *target : ScriptObject();
}

const std::string* EventName(NativeCall& call, const char* where) {
    const std::string* name = call.Arg(0).AsString();
    if (!name) call.Fail(std::string(where) + ": argument 1: expected an event name");
    return name;
}

}  // namespace

ClassBinding GameEventCenterBinding() {
    ClassBinding b("GameEventCenter");
    b.Function("AddListener", 3,
               [](NativeCall& call) -> ScriptValue {
                   const std::string* name = EventName(call, "GameEventCenter.AddListener");
                   if (!name) return {};
                   if (!call.Arg(1).IsCallable())
                       return call.Fail("GameEventCenter.AddListener: argument 2: expected a function");
                   GameEventCenter::AddListener(*name, MakeListener(*call.Arg(1).AsObject(), TargetArg(call.Arg(2))));
                   return {};
               })
        .Function("Send", 2,
                  [](NativeCall& call) -> ScriptValue {
                      const std::string* name = EventName(call, "GameEventCenter.Send");
                      if (!name) return {};
                      ScriptValue argument = call.Arg(1).IsUndefined() ? ScriptValue::Null() : call.Arg(1);
                      GameEventCenter::Send(*name, std::any(std::move(argument)));
                      return {};
                  })
        // RemoveListener(event, listener[, target]), (event), (listener[, target]) or (target),
        // told apart by kind.
        .Function("RemoveListener", 3,
                  [](NativeCall& call) -> ScriptValue {
                      const ScriptValue& first = call.Arg(0);
                      if (const std::string* name = first.AsString()) {
                          if (call.Arg(1).IsNullish()) {
                              GameEventCenter::RemoveListener(*name);
                          } else if (call.Arg(1).IsCallable()) {
                              GameEventCenter::RemoveListener(*name,
                                                              MakeListener(*call.Arg(1).AsObject(), TargetArg(call.Arg(2))));
                          } else {
                              return call.Fail("GameEventCenter.RemoveListener: argument 2: expected a function");
                          }
                      } else if (first.IsCallable()) {
                          GameEventCenter::RemoveListener(MakeListener(*first.AsObject(), TargetArg(call.Arg(1))));
                      } else if (first.IsObject()) {
                          GameEventCenter::RemoveListener(GameEventCenter::ListenerTarget(first.AsObject()->Identity()));
                      } else {
                          return call.Fail(
                              "GameEventCenter.RemoveListener: argument 1: expected an event name, a function or a "
                              "target object");
                      }
                      return {};
                  })
        .Function("ClearListener", 0, [](NativeCall&) {
            GameEventCenter::ClearListener();
            return ScriptValue();
        });
    return b;
}

ClassBinding GameEventBinding() {
    ClassBinding b("GameEvent");
    b.Constant("OnTimeScaleChanged", std::string(GameEvent::OnTimeScaleChanged));
    return b;
}

}  // namespace app
