// The engine's scenes for the scripts: listeners of scene loads and of active-scene changes, and a
// load whose completion hands the operation to a script function. A scene reaches the scripts as
// {handle, name}, a mode as 0 (single) or 1 (additive), an operation as {isDone, progress,
// sceneName}. The listeners live as long as the script environment that added them.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"

namespace app {

using platform::engine::SceneInfo;
using platform::engine::SceneLoadMode;
using platform::engine::SceneManager;
using platform::engine::SceneOperation;
using platform::js::ClassBinding;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptFunction;
using platform::js::ScriptValue;

namespace {

using LoadedFn = ScriptFunction<void(SceneInfo, SceneLoadMode)>;
using ActiveFn = ScriptFunction<void(SceneInfo, SceneInfo)>;
using CompletedFn = ScriptFunction<void(SceneOperation)>;

// Held by the installed functions, so it goes with the environment and takes its engine hooks
// along; the engine outlives every environment.
class ScriptSceneListeners {
public:
    explicit ScriptSceneListeners(SceneManager& scenes) : Scenes_(scenes) {}
    ~ScriptSceneListeners() {
        for (const Entry& e : Entries_) Scenes_.RemoveListener(e.Id);
    }
    ScriptSceneListeners(const ScriptSceneListeners&) = delete;
    ScriptSceneListeners& operator=(const ScriptSceneListeners&) = delete;

    // A function already listening to that kind is not added twice.
    void AddLoaded(const LoadedFn& fn) {
        if (Find(fn.Object(), false) != Entries_.end()) return;
        const auto id = Scenes_.AddSceneLoaded([fn](const SceneInfo& s, SceneLoadMode m) { fn(s, m); });
        Entries_.push_back({fn.Object(), id, false});
    }
    void AddActive(const ActiveFn& fn) {
        if (Find(fn.Object(), true) != Entries_.end()) return;
        const auto id = Scenes_.AddActiveSceneChanged([fn](const SceneInfo& a, const SceneInfo& b) { fn(a, b); });
        Entries_.push_back({fn.Object(), id, true});
    }
    void Remove(const platform::js::ScriptObject& fn, bool active) {
        auto it = Find(fn, active);
        if (it == Entries_.end()) return;
        Scenes_.RemoveListener(it->Id);
        Entries_.erase(it);
    }

private:
    struct Entry {
        platform::js::ScriptObject Fn;
        SceneManager::ListenerId Id;
        bool Active;
    };
    std::vector<Entry>::iterator Find(const platform::js::ScriptObject& fn, bool active) {
        return std::find_if(Entries_.begin(), Entries_.end(),
                            [&](const Entry& e) { return e.Active == active && e.Fn == fn; });
    }
    SceneManager& Scenes_;
    std::vector<Entry> Entries_;
};

template <typename Fn>
std::optional<Fn> FunctionArg(NativeCall& call, const char* where) {
    std::string error;
    std::optional<Fn> fn = Marshal<Fn>::From(call.Arg(0), error);
    if (!fn || !*fn) {
        call.Fail(std::string(where) + ": argument 1: expected a function");
        return std::nullopt;
    }
    return fn;
}

}  // namespace

ClassBinding SceneManagerBinding(platform::engine::Engine& engine) {
    auto listeners = std::make_shared<ScriptSceneListeners>(engine.Scenes());
    ClassBinding b("SceneManager");
    b.Function("AddSceneLoaded", 1,
               [listeners](NativeCall& call) -> ScriptValue {
                   if (auto fn = FunctionArg<LoadedFn>(call, "SceneManager.AddSceneLoaded")) listeners->AddLoaded(*fn);
                   return {};
               })
        .Function("RemoveSceneLoaded", 1,
                  [listeners](NativeCall& call) -> ScriptValue {
                      if (auto fn = FunctionArg<LoadedFn>(call, "SceneManager.RemoveSceneLoaded"))
                          listeners->Remove(fn->Object(), false);
                      return {};
                  })
        .Function("AddActiveSceneChanged", 1,
                  [listeners](NativeCall& call) -> ScriptValue {
                      if (auto fn = FunctionArg<ActiveFn>(call, "SceneManager.AddActiveSceneChanged"))
                          listeners->AddActive(*fn);
                      return {};
                  })
        .Function("RemoveActiveSceneChanged", 1,
                  [listeners](NativeCall& call) -> ScriptValue {
                      if (auto fn = FunctionArg<ActiveFn>(call, "SceneManager.RemoveActiveSceneChanged"))
                          listeners->Remove(fn->Object(), true);
                      return {};
                  })
        .Function("GetActiveScene", 0,
                  [&engine](NativeCall&) -> ScriptValue {
                      const SceneManager& scenes = engine.Scenes();
                      return Marshal<SceneInfo>::To({scenes.ActiveScene(), std::string(scenes.NameOf(scenes.ActiveScene()))});
                  })
        .Function("LoadSceneAsync", 3, [&engine](NativeCall& call) -> ScriptValue {
            const std::string* name = call.Arg(0).AsString();
            if (!name) return call.Fail("SceneManager.LoadSceneAsync: argument 1: expected a scene name");
            std::string error;
            const std::optional<SceneLoadMode> mode = Marshal<SceneLoadMode>::From(call.Arg(1), error);
            if (!mode) return call.Fail("SceneManager.LoadSceneAsync: argument 2: " + error);
            std::optional<CompletedFn> completed = Marshal<CompletedFn>::From(call.Arg(2), error);
            if (!completed) return call.Fail("SceneManager.LoadSceneAsync: argument 3: " + error);
            // Null (logged by the engine) when no scene of that name is registered.
            std::shared_ptr<SceneOperation> op = engine.Scenes().LoadScene(*name, *mode);
            if (!op) return ScriptValue::Null();
            if (*completed) op->OnCompleted([fn = std::move(*completed)](const SceneOperation& done) { fn(done); });
            return Marshal<SceneOperation>::To(*op);
        });
    return b;
}

}  // namespace app
