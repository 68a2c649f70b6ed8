// The environment's engine-side state, shared by the environment, script-object handles and host
// functions. Only this module's sources include it; no engine type reaches a public header.
#pragma once

#include <jsapi.h>
#include <jsfriendapi.h>

#include <js/Promise.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/js/CallLimiter.h"
#include "platform/js/ClassBinding.h"
#include "platform/js/ModuleSource.h"
#include "platform/js/NativeCall.h"
#include "platform/js/ScriptValue.h"

namespace platform::js::detail {

struct EnvironmentState;

// One script object kept by the host. Env is null and Root empty once the environment is gone.
struct ObjectEntry {
    EnvironmentState* Env = nullptr;
    std::unique_ptr<JS::PersistentRootedObject> Root;
};

// A host function's data, reached from its function object's reserved slot.
struct NativeSlot {
    EnvironmentState* Env = nullptr;
    NativeFunction Fn;
};

// Runs the engine's own deferred work (a job that throws outside any promise) in our realm and
// reports what it throws, instead of the engine aborting for want of a preparer.
struct JobPreparer : ::js::ScriptEnvironmentPreparer {
    EnvironmentState* Env = nullptr;
    void invoke(JS::HandleObject global, Closure& closure) override;
};

struct EnvironmentState {
    JSContext* Cx = nullptr;
    JobPreparer Preparer;
    std::unique_ptr<JS::PersistentRootedObject> GlobalRoot;
    JS::Realm* OuterRealm = nullptr;
    bool RealmEntered = false;
    std::vector<std::shared_ptr<ModuleSource>> Sources;
    std::map<std::string, std::unique_ptr<JS::PersistentRootedObject>> Modules;  // resolved path -> module
    std::vector<std::unique_ptr<JS::PersistentRootedObject>> Rejected;          // unhandled rejections
    std::vector<std::weak_ptr<ObjectEntry>> Objects;                             // handles given out
    std::vector<std::unique_ptr<NativeSlot>> Natives;
    size_t Compiled = 0;
    CallLimiter Limiter;
    HostJobQueue Jobs;
    // The outermost call's name and its function's, rewritten by every call (their storage kept).
    std::string CallName;
    std::string FunctionName;

    // The one handle for a script object (the same object always gives the same entry).
    ScriptObject Wrap(JS::HandleObject obj);
    // Conversions; false leaves an exception pending.
    bool ToJs(const ScriptValue& value, JS::MutableHandleValue out);
    bool FromJs(JS::HandleValue value, ScriptValue& out);
    bool ToUtf8(JS::HandleString str, std::string& out);
    JSString* NewString(std::string_view utf8);

    // The pending exception as "file:line: message" plus its stack; clears it. A call stopped by
    // the limits has none: then why it was stopped, and where.
    std::string TakePendingError();
    std::string DescribeStop() const;
    std::string DescribeException(const JS::ExceptionStack& exn);
    std::string DescribeRejection(JS::HandleObject promise);
    // Logs the pending exception as an exception line prefixed by `what`.
    void ReportPending(std::string_view what);

    JSObject* BuildObject(const ClassBinding& binding);
    bool DefineNatives(JS::HandleObject obj, const ClassBinding& binding);

    // Module loading: the cached module for a resolved path, or a newly compiled one.
    JSObject* LoadModule(const std::string& path, const std::string& referrer);
    // Drains the promise jobs within the job budget (when no call is armed yet), then reports
    // the rejections nobody handled.
    void RunJobsAndReport();
};

}  // namespace platform::js::detail
