// Scenes: a scene name is a content path ending in ".scene" that resolves to a registered scene
// builder. Loads (single: every object that is not kept alive goes; additive: added to the open
// scenes) and unloads are requested at any time and finish at the next frame boundary, where their
// completion callbacks run once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace platform::engine {

class Engine;

enum class SceneLoadMode : int32_t { Single = 0, Additive = 1 };

struct SceneInfo {
    SceneId Id = 0;
    std::string Name;
};

class SceneOperation {
public:
    const std::string& SceneName() const { return SceneName_; }
    SceneLoadMode Mode() const { return Mode_; }
    bool IsUnload() const { return IsUnload_; }
    bool IsDone() const { return Done_; }
    float Progress() const { return Done_ ? 1.0f : 0.0f; }
    // The loaded scene once done (0 for unloads).
    SceneId Scene() const { return Scene_; }
    // Runs once when the operation is done (at once when it already is).
    void OnCompleted(std::function<void(const SceneOperation&)> callback);

private:
    friend class SceneManager;
    std::string SceneName_;
    SceneLoadMode Mode_ = SceneLoadMode::Single;
    bool IsUnload_ = false;
    bool Done_ = false;
    SceneId Scene_ = 0;
    std::vector<std::function<void(const SceneOperation&)>> Completions_;
};

class SceneManager {
public:
    using SceneBuilder = std::function<void(Engine&)>;
    // After a scene is built, before its load's completion callbacks.
    using SceneLoadedListener = std::function<void(const SceneInfo& scene, SceneLoadMode mode)>;
    // When a single load or an unload changes the active scene; previous may be closed by then.
    using ActiveSceneChangedListener = std::function<void(const SceneInfo& previous, const SceneInfo& next)>;
    using ListenerId = uint64_t;
    static constexpr std::string_view kSceneExtension = ".scene";

    explicit SceneManager(Engine& engine);

    // False (and logged) when the name does not end in ".scene"; a second builder replaces the first.
    bool Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;

    // Null (and logged) when no builder is registered under the name.
    std::shared_ptr<SceneOperation> LoadScene(std::string_view name, SceneLoadMode mode);
    // Null (and logged) when no open scene has the name, or it is the only open scene.
    std::shared_ptr<SceneOperation> UnloadScene(std::string_view name);

    SceneId ActiveScene() const { return Active_; }
    std::vector<SceneInfo> OpenScenes() const { return Open_; }
    // The first open scene of that name, or 0.
    SceneId FindOpen(std::string_view name) const;
    std::string_view NameOf(SceneId id) const;

    // Where a new top-level object goes: the scene being built, else the active scene.
    SceneId SceneForNewObjects() const { return Building_ != 0 ? Building_ : Active_; }

    // Listeners are told in the order they were added; one added or removed while they are told
    // counts from the next notification on.
    ListenerId AddSceneLoaded(SceneLoadedListener listener);
    ListenerId AddActiveSceneChanged(ActiveSceneChangedListener listener);
    void RemoveListener(ListenerId id);

    // Frame boundary: finishes every operation requested before it, in request order.
    void FinishPending();
    bool HasPending() const { return !Pending_.empty(); }

private:
    struct Registered {
        std::string Name;
        SceneBuilder Builder;
    };
    void FinishLoad(SceneOperation& op);
    void FinishUnload(SceneOperation& op);
    void Complete(SceneOperation& op);
    const Registered* FindBuilder(std::string_view name) const;
    SceneInfo InfoOf(SceneId id) const;
    void NotifyLoaded(const SceneInfo& scene, SceneLoadMode mode);
    void NotifyActiveChanged(const SceneInfo& previous, const SceneInfo& next);

    template <typename Fn>
    struct Listener {
        ListenerId Id = 0;
        Fn Call;
    };

    Engine& Engine_;
    std::vector<Registered> Builders_;
    std::vector<SceneInfo> Open_;
    std::vector<std::shared_ptr<SceneOperation>> Pending_;
    std::vector<std::shared_ptr<SceneOperation>> Finishing_;
    std::vector<Listener<SceneLoadedListener>> LoadedListeners_;
    std::vector<Listener<ActiveSceneChangedListener>> ActiveListeners_;
    ListenerId NextListener_ = 1;
    SceneId Active_ = 0;
    SceneId Building_ = 0;
    SceneId NextId_ = 1;
};

}  // namespace platform::engine
