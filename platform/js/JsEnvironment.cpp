/*
 * Owns the life of one JavaScript engine context, from Create to the destructor, and runs ES
 * modules in it. ImportModule loads a module through LoadModule, links it, evaluates it and drains
 * the promise jobs; while linking, the engine calls ResolveHook for the imports, which goes back
 * into LoadModule. One EnvironmentState is shared by these steps and by the engine's callbacks:
 * RejectionTracker fills its list of rejected promises and RunJobsAndReport empties it. Engine
 * failures stay pending on the context until ReportPending logs them, and the caller gets an empty
 * result. Teardown follows a strict order, since roots and the watchdog depend on the context.
 */
#include "platform/js/JsEnvironment.h"

#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Context.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Interrupt.h>
#include <js/Initialization.h>
#include <js/Modules.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>

#include <algorithm>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/js/EnvironmentState.h"
#include "platform/js/ModulePath.h"

namespace platform::js {

namespace {

using detail::EnvironmentState;

// The engine library starts once per process and shuts down at exit, after the last context.
struct EngineProcess {
    bool Ok = false;
    EngineProcess() : Ok(JS_Init()) {}
    ~EngineProcess();
};

// The engine allows one context per thread; the environment is main-thread only.
bool environmentAlive = false;

// An environment still alive at exit keeps the engine up: shutting down under it would crash.
EngineProcess::~EngineProcess() {
    if (Ok && !environmentAlive) JS_ShutDown();
}

bool EngineStarted() {
    // A function-local static is built on the first call, so JS_Init runs once; a failed start is
    // remembered and not tried again.
    static EngineProcess process;
    return process.Ok;
}

// Reads the path that LoadModule stored as a module's private value. Any other value gives an
// empty string, which makes ResolveHook resolve relative imports from the script root.
std::string StringPrivate(JSContext* cx, JS::HandleValue v) {
    if (!v.isString()) return {};
    JS::RootedString s(cx, v.toString());
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
    return chars ? std::string(chars.get()) : std::string();
}

// Called by the engine for an import: from 'ui/main.mjs', the specifier './a.mjs' becomes
// 'ui/a.mjs' and goes to LoadModule. A null return fails the import with the exception then
// pending, so a new failure path must set one first.
JSObject* ResolveHook(JSContext* cx, JS::HandleValue referencingPrivate, JS::HandleObject request) {
    auto* state = static_cast<EnvironmentState*>(JS_GetContextPrivate(cx));
    JS::RootedString requested(cx, JS::GetModuleRequestSpecifier(cx, request));
    if (!requested) return nullptr;
    std::string specifier;
    if (!state->ToUtf8(requested, specifier)) return nullptr;
    std::string referrer = StringPrivate(cx, referencingPrivate);
    std::optional<std::string> path = ResolveModulePath(referrer, specifier);
    if (!path) {
        JS_ReportErrorUTF8(cx, "module path '%s' imported from '%s' climbs above the script root", specifier.c_str(),
                           referrer.c_str());
        return nullptr;
    }
    return state->LoadModule(*path, referrer);
}

// The engine calls this once when a promise is rejected with no handler, and again if a handler is
// attached later. A promise handled before the next report therefore leaves the list and is never
// logged.
void RejectionTracker(JSContext*, bool, JS::HandleObject promise, JS::PromiseRejectionHandlingState handling,
                      void* data) {
    auto* state = static_cast<EnvironmentState*>(data);
    if (handling == JS::PromiseRejectionHandlingState::Unhandled) {
        // The persistent root keeps the promise alive until it is reported, even when no script
        // refers to it any more.
        state->Rejected.push_back(std::make_unique<JS::PersistentRootedObject>(state->Cx, promise));
        return;
    }
    // Comparing pointers works although the collector may move objects, because it updates both
    // the roots and the handle.
    std::erase_if(state->Rejected, [&](const auto& p) { return p->get() == promise.get(); });
}

}  // namespace

// The module enters the cache once compiled, before its own imports are resolved at link time. A
// cycle such as a importing b importing a thus ends at the cached entry. The result is a bare
// pointer, so the caller must root it before the next engine call that can collect.
JSObject* EnvironmentState::LoadModule(const std::string& path, const std::string& referrer) {
    if (auto it = Modules.find(path); it != Modules.end()) return *it->second;
    std::optional<ModuleText> text;
    for (const auto& source : Sources) {
        // The assignment inside the condition is intended: it keeps the first answer and stops
        // there. Null sources are skipped.
        if (source && (text = source->Load(path))) break;
    }
    if (!text) {
        // Nothing runs while modules link, so the error carries no file: name the importer.
        if (referrer.empty())
            JS_ReportErrorUTF8(Cx, "module not found: '%s'", path.c_str());
        else
            JS_ReportErrorUTF8(Cx, "module not found: '%s' imported from '%s'", path.c_str(), referrer.c_str());
        return nullptr;
    }
    // The debug path only changes what error lines show; the cache and relative imports go on
    // using the resolved path.
    std::string fileName = text->DebugPath.empty() ? path : text->DebugPath;
    JS::CompileOptions options(Cx);
    options.setFileAndLine(fileName.c_str(), 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    // Borrowed means the engine neither copies nor frees the text, so `text` must outlive the
    // compilation below.
    if (!source.init(Cx, text->Text.data(), text->Text.size(), JS::SourceOwnership::Borrowed)) return nullptr;
    JS::RootedObject module(Cx, JS::CompileModule(Cx, options, source));
    if (!module) return nullptr;
    // The hook gets this back as the importer's referencingPrivate, to resolve "./" against.
    JSString* name = NewString(path);
    if (!name) return nullptr;
    JS::SetModulePrivate(module, JS::StringValue(name));
    ++Compiled;
    // Reached only when every step above succeeded, so a module that failed to compile is not
    // cached and the next import asks the sources again.
    Modules.emplace(path, std::make_unique<JS::PersistentRootedObject>(Cx, module));
    return module;
}

void EnvironmentState::RunJobsAndReport() {
    // The reports below may run script code too (an error's toString): the same budget holds.
    ArmedCall armed(*this, Limiter.Limits.JobBudgetMs, "promise jobs");
    size_t dropped = 0;
    // A stopped drain loses its remaining jobs but does not end the function: the rejections
    // collected so far are still reported.
    if (!Jobs.Drain(*this, dropped)) {
        platform::engine::EngineLog::Exception("promise jobs: dropped " + std::to_string(dropped) +
                                               " pending jobs: " + DescribeStop());
    }
    // A report may run script code (toString), which may reject again: take the list first.
    std::vector<std::unique_ptr<JS::PersistentRootedObject>> rejected;
    // Rejections raised while reporting land in the emptied member list and wait for the next
    // call; added to the list being walked, they could invalidate the loop's iterators.
    rejected.swap(Rejected);
    for (auto& p : rejected) {
        JS::RootedObject promise(Cx, *p);
        platform::engine::EngineLog::Exception("unhandled rejection: " + DescribeRejection(promise));
    }
}

JsEnvironment::JsEnvironment(std::unique_ptr<EnvironmentState> state) : State_(std::move(state)) {}

// Failures before the context exists leave environmentAlive false. Later ones return while `env`
// is in scope, so its destructor undoes the finished steps and resets the flag, and Create can be
// called again.
std::unique_ptr<JsEnvironment> JsEnvironment::Create(std::vector<std::shared_ptr<ModuleSource>> sources,
                                                     EnvironmentOptions options) {
    if (environmentAlive) {
        platform::engine::EngineLog::Error("js: another environment is still alive");
        return nullptr;
    }
    if (!EngineStarted()) {
        platform::engine::EngineLog::Error("js: the engine failed to start");
        return nullptr;
    }
    auto state = std::make_unique<EnvironmentState>();
    state->Sources = std::move(sources);
    size_t heapMax = options.HeapMaxBytes;
    // With the default limits this gives 512 + 128 + 32 = 672 MiB, which replaces the default
    // ceiling of 512 MiB. A budget of 0 leaves HeapMaxBytes as given.
    if (options.Limits.MemoryBudgetBytes != 0)
        heapMax = std::max(heapMax, options.Limits.MemoryBudgetBytes + options.Limits.MemoryBudgetBytes / 4 + (32u << 20));
    // The engine takes the ceiling as a 32-bit number. Without the clamp, a sum of 4 GiB or more
    // would wrap around to a small heap.
    JSContext* cx = JS_NewContext(static_cast<uint32_t>(std::min<size_t>(heapMax, UINT32_MAX)));
    if (!cx) {
        platform::engine::EngineLog::Error("js: no context could be made");
        return nullptr;
    }
    state->Cx = cx;
    // From here the environment owns the context: its destructor cleans up every partial step.
    environmentAlive = true;
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<JsEnvironment> env(new JsEnvironment(std::move(state)));
    // Moving the unique_ptr did not move the state, so its address is stable. The engine is given
    // pointers to it and to its members below, and they must hold until the context is destroyed.
    EnvironmentState& s = *env->State_;
    JS_SetNativeStackQuota(cx, options.StackQuotaBytes);
    // The host's own queue, which can drop the jobs of a stopped drain, must be set before the
    // self-hosted code starts.
    JS::SetJobQueue(cx, &s.Jobs);
    if (!JS::InitSelfHostedCode(cx)) {
        platform::engine::EngineLog::Error("js: the engine's built-in code failed to start");
        return nullptr;
    }
    JS_SetContextPrivate(cx, &s);
    s.Preparer.Env = &s;
    ::js::SetScriptEnvironmentPreparer(cx, &s.Preparer);
    // Static because the engine keeps a pointer to the class for as long as the global object
    // lives.
    static const JSClass globalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr,
                                        nullptr, nullptr};
    JS::RealmOptions realmOptions;
    {
        // This stack root is declared after `env`, so on an early return it is released before the
        // destructor destroys the context.
        JS::RootedObject global(cx, JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook,
                                                       realmOptions));
        if (!global) {
            platform::engine::EngineLog::Error("js: no global object could be made");
            return nullptr;
        }
        s.GlobalRoot = std::make_unique<JS::PersistentRootedObject>(cx, global);
        // The realm stays entered for the environment's whole life, which is why the other methods
        // here enter none. The previous realm may be null, so RealmEntered, not OuterRealm, tells
        // the destructor whether there is one to leave.
        s.OuterRealm = JS::EnterRealm(cx, global);
        s.RealmEntered = true;
        // Works on the current realm, so it must follow EnterRealm.
        if (!JS::InitRealmStandardClasses(cx)) {
            platform::engine::EngineLog::Error("js: the standard classes failed to start");
            return nullptr;
        }
    }
    JS::SetModuleResolveHook(JS_GetRuntime(cx), ResolveHook);
    JS::SetPromiseRejectionTrackerCallback(cx, RejectionTracker, &s);
    s.Limiter.Limits = options.Limits;
    if (!JS_AddInterruptCallback(cx, detail::OnInterrupt)) {
        platform::engine::EngineLog::Error("js: the watchdog could not be installed");
        return nullptr;
    }
    // Comes last, so that the limits and the interrupt callback are in place before the watchdog
    // can interrupt anything.
    s.Limiter.Dog = std::make_unique<detail::Watchdog>(cx);
    return env;
}

// Also runs on an environment that Create left half built, so each step must cope with a part that
// was never set up.
JsEnvironment::~JsEnvironment() {
    EnvironmentState& s = *State_;
    if (s.Cx) {
        // The watchdog thread touches the context: it stops first.
        s.Limiter.Dog.reset();
        s.Jobs.Clear();
        // Every root goes before the context: handles the host still holds become empty.
        for (auto& weak : s.Objects) {
            // An expired entry means the host has dropped its handle. A live one stays allocated
            // with the host, and its null Env shows that the environment is gone.
            if (auto entry = weak.lock()) {
                entry->Root.reset();
                entry->Env = nullptr;
            }
        }
        s.Objects.clear();
        s.Rejected.clear();
        s.Modules.clear();
        // Leaves the realm while its global is still rooted and the context still exists.
        if (s.RealmEntered) JS::LeaveRealm(s.Cx, s.OuterRealm);
        s.GlobalRoot.reset();
        JS_SetContextPrivate(s.Cx, nullptr);
        JS_DestroyContext(s.Cx);
        s.Cx = nullptr;
    }
    // Function objects point at these from their reserved slots, so they are freed after the
    // context that holds those functions.
    s.Natives.clear();
    // Cleared last, so no second context can be created while this one still exists.
    environmentAlive = false;
}

bool JsEnvironment::Install(const ClassBinding& binding) {
    JSContext* cx = State_->Cx;
    JS::RootedObject global(cx, *State_->GlobalRoot);
    bool taken = false;
    // The lookup includes the prototype chain, so inherited names such as 'toString' count as
    // taken, as do built-ins such as 'Math'. A lookup that fails is reported in the same way.
    if (!JS_HasProperty(cx, global, binding.Name().c_str(), &taken) || taken) {
        // A failed lookup may leave an exception pending, which would otherwise surface in a
        // later, unrelated engine call.
        JS_ClearPendingException(cx);
        platform::engine::EngineLog::Error("js: cannot install '" + binding.Name() + "': the name is taken");
        return false;
    }
    JS::RootedObject obj(cx, State_->BuildObject(binding));
    if (!obj || !JS_DefineProperty(cx, global, binding.Name().c_str(), obj, JSPROP_ENUMERATE | JSPROP_READONLY)) {
        State_->ReportPending("js: installing '" + binding.Name() + "'");
        return false;
    }
    return true;
}

std::optional<ScriptObject> JsEnvironment::NewObject(const ClassBinding& binding) {
    JSContext* cx = State_->Cx;
    JS::RootedObject obj(cx, State_->BuildObject(binding));
    if (!obj) {
        State_->ReportPending("js: building '" + binding.Name() + "'");
        return std::nullopt;
    }
    return State_->Wrap(obj);
}

std::optional<ScriptObject> JsEnvironment::ImportModule(std::string_view path) {
    EnvironmentState& s = *State_;
    JSContext* cx = s.Cx;
    // Normalising first makes 'a.mjs' and './a.mjs' share one cache entry.
    std::optional<std::string> clean = NormaliseModulePath(path);
    if (!clean) {
        platform::engine::EngineLog::Exception("module load: '" + std::string(path) + "' is not a module path");
        return std::nullopt;
    }
    detail::ArmedCall armed(s, s.Limiter.Limits.LoadBudgetMs, "module " + *clean);
    // The empty referrer marks a load by the host, so a 'module not found' error names no
    // importer.
    JS::RootedObject module(cx, s.LoadModule(*clean, ""));
    if (!module) {
        s.ReportPending("module load");
        return std::nullopt;
    }
    // Linking resolves and compiles the whole import graph, so a missing or malformed import fails
    // here, before any module body has run.
    if (!JS::ModuleInstantiate(cx, module)) {
        s.ReportPending("module link");
        return std::nullopt;
    }
    JS::RootedValue result(cx);
    // A module that has already been evaluated does not run its body again.
    if (!JS::ModuleEvaluate(cx, module, &result)) {
        s.ReportPending("module eval");
        return std::nullopt;
    }
    // With top-level await the result is a promise, and a throw in the module body rejects it
    // instead of failing ModuleEvaluate.
    bool failed = false;
    if (result.isObject()) {
        JS::RootedObject promise(cx, &result.toObject());
        size_t dropped = 0;
        // Drained before the state is read, because a body waiting at a top-level await settles
        // its promise only when its jobs run.
        if (!s.Jobs.Drain(s, dropped)) {
            platform::engine::EngineLog::Exception("module eval: dropped " + std::to_string(dropped) +
                                                   " pending jobs: " + s.DescribeStop());
            return std::nullopt;
        }
        if (JS::IsPromiseObject(promise) && JS::GetPromiseState(promise) == JS::PromiseState::Rejected) {
            JS::SetSettledPromiseIsHandled(cx, promise);  // reported here, not as a stray rejection
            platform::engine::EngineLog::Exception("module eval: " + s.DescribeRejection(promise));
            failed = true;
        }
    }
    // Runs even after a failure, so other rejections from the same load are logged before
    // returning.
    s.RunJobsAndReport();
    if (failed) return std::nullopt;
    JS::RootedObject ns(cx, JS::GetModuleNamespace(cx, module));
    if (!ns) {
        s.ReportPending("module namespace");
        return std::nullopt;
    }
    return s.Wrap(ns);
}

std::optional<ScriptValue> JsEnvironment::RunModuleDefault(std::string_view path, std::span<const ScriptValue> args) {
    // The load and the call of its default export share the load budget.
    detail::ArmedCall armed(*State_, State_->Limiter.Limits.LoadBudgetMs, "module " + std::string(path));
    std::optional<ScriptObject> ns = ImportModule(path);
    if (!ns) return std::nullopt;
    // The default export is an ordinary property of the namespace, named 'default'.
    ScriptValue main = ns->Get("default");
    if (!main.IsCallable()) {
        platform::engine::EngineLog::Exception("module '" + std::string(path) + "' has no default export function");
        return std::nullopt;
    }
    return main.AsObject()->Call(args, std::string(path) + " default export");
}

void JsEnvironment::Tick() { State_->RunJobsAndReport(); }

ScriptObject JsEnvironment::Global() const {
    JS::RootedObject global(State_->Cx, *State_->GlobalRoot);
    return State_->Wrap(global);
}

size_t JsEnvironment::CompiledModuleCount() const { return State_->Compiled; }

void JsEnvironment::CollectGarbage() { JS_GC(State_->Cx); }

ScriptStop JsEnvironment::LastStop() const { return State_->Limiter.Stop; }

const ScriptLimits& JsEnvironment::Limits() const { return State_->Limiter.Limits; }

size_t JsEnvironment::MemoryInUse() const { return detail::MemoryInUse(State_->Cx); }

}  // namespace platform::js
