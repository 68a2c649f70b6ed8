/*
 * Queues scene loads and unloads and carries them out together at a frame boundary. LoadScene and
 * UnloadScene only check the request and put an operation in Pending_; FinishPending then destroys
 * objects, runs builders, updates the open and active scenes, notifies listeners and completes
 * each operation in request order. Scenes are tracked by ids that are not handed out twice, with 0
 * for none, because one name may be open several times. At least one scene is open between
 * operations.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::engine {

// On a finished operation the callback runs at once, inside this call; otherwise Complete runs it
// later.
void SceneOperation::OnCompleted(std::function<void(const SceneOperation&)> callback) {
    if (!callback) return;
    if (Done_)
        callback(*this);
    else
        Completions_.push_back(std::move(callback));
}

SceneManager::SceneManager(Engine& engine) : Engine_(engine) {
    // The engine starts with one open, unnamed scene, so objects made before any load have a home.
    Open_.push_back({NextId_++, std::string()});
    Active_ = Open_.front().Id;
}

const SceneManager::Registered* SceneManager::FindBuilder(std::string_view name) const {
    auto it = std::find_if(Builders_.begin(), Builders_.end(), [&](const Registered& r) { return r.Name == name; });
    return it != Builders_.end() ? &*it : nullptr;
}

// Registering a name again replaces its builder. Queued loads look the builder up by name when
// they finish, so they use the replacement too.
bool SceneManager::Register(std::string name, SceneBuilder builder) {
    if (!name.ends_with(kSceneExtension)) {
        EngineLog::Error(fmt::format("Scene '{}' not registered: scene names end in \"{}\"", name, kSceneExtension));
        return false;
    }
    if (!builder) {
        EngineLog::Error(fmt::format("Scene '{}' not registered: no builder given", name));
        return false;
    }
    auto it = std::find_if(Builders_.begin(), Builders_.end(), [&](const Registered& r) { return r.Name == name; });
    if (it != Builders_.end())
        it->Builder = std::move(builder);
    else
        Builders_.push_back({std::move(name), std::move(builder)});
    return true;
}

bool SceneManager::IsRegistered(std::string_view name) const { return FindBuilder(name) != nullptr; }

// When a scene was loaded additively more than once, this finds the copy opened first. 0 means
// that no open scene has the name.
SceneId SceneManager::FindOpen(std::string_view name) const {
    auto it = std::find_if(Open_.begin(), Open_.end(), [&](const SceneInfo& s) { return s.Name == name; });
    return it != Open_.end() ? it->Id : 0;
}

// The view points into the Open_ entry and is good only while that entry stays; InfoOf makes a
// copy for use beyond that. An unknown id gives an empty view, as does an unnamed scene.
std::string_view SceneManager::NameOf(SceneId id) const {
    auto it = std::find_if(Open_.begin(), Open_.end(), [&](const SceneInfo& s) { return s.Id == id; });
    return it != Open_.end() ? std::string_view(it->Name) : std::string_view();
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(std::string_view name, SceneLoadMode mode) {
    if (FindBuilder(name) == nullptr) {
        EngineLog::Error(fmt::format("Scene '{}' cannot be loaded: no scene of that name is registered", name));
        return nullptr;
    }
    // An enum can carry a value outside its named ones through a cast, so such a mode is refused
    // before it is queued.
    if (mode != SceneLoadMode::Single && mode != SceneLoadMode::Additive) {
        EngineLog::Error(fmt::format("Scene '{}' cannot be loaded: unknown load mode {}", name, static_cast<int32_t>(mode)));
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    op->SceneName_ = std::string(name);
    op->Mode_ = mode;
    // The queue and the caller share the operation, so it completes even if the caller drops its
    // pointer.
    Pending_.push_back(op);
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadScene(std::string_view name) {
    // The target is fixed by id at request time. A scene whose load is still pending is not open
    // yet and cannot be found here.
    const SceneId id = FindOpen(name);
    if (id == 0) {
        EngineLog::Error(fmt::format("Scene '{}' cannot be unloaded: no open scene has that name", name));
        return nullptr;
    }
    // Counts the scenes open now, not the unloads already queued. With A and B open, unloading
    // both before one boundary passes this check twice; FinishUnload deals with the empty list
    // that results.
    if (Open_.size() == 1) {
        EngineLog::Error(fmt::format("Scene '{}' cannot be unloaded: it is the only open scene", name));
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    op->SceneName_ = std::string(name);
    op->IsUnload_ = true;
    op->Scene_ = id;  // the target until done
    Pending_.push_back(op);
    return op;
}

SceneManager::ListenerId SceneManager::AddSceneLoaded(SceneLoadedListener listener) {
    if (!listener) return 0;
    // Both listener lists draw ids from one counter, which lets RemoveListener take an id without
    // being told its list. 0 is the answer for an empty listener.
    LoadedListeners_.push_back({NextListener_, std::move(listener)});
    return NextListener_++;
}

SceneManager::ListenerId SceneManager::AddActiveSceneChanged(ActiveSceneChangedListener listener) {
    if (!listener) return 0;
    ActiveListeners_.push_back({NextListener_, std::move(listener)});
    return NextListener_++;
}

void SceneManager::RemoveListener(ListenerId id) {
    std::erase_if(LoadedListeners_, [id](const auto& l) { return l.Id == id; });
    std::erase_if(ActiveListeners_, [id](const auto& l) { return l.Id == id; });
}

SceneInfo SceneManager::InfoOf(SceneId id) const { return {id, std::string(NameOf(id))}; }

namespace {

// A snapshot, so a listener that adds or removes listeners does not disturb this notification;
// one that throws is logged and the others still hear.
template <typename List, typename... Args>
void Tell(const List& listeners, std::string_view what, const Args&... args) {
    // A listener removed during this notification is still called from the copy, and one added
    // during it first hears the next.
    const List snapshot = listeners;
    for (const auto& l : snapshot) {
        try {
            l.Call(args...);
        } catch (const std::exception& e) {
            EngineLog::Exception(fmt::format("{} listener threw: {}", what, e.what()));
        } catch (...) {
            EngineLog::Exception(fmt::format("{} listener threw an unknown exception", what));
        }
    }
}

}  // namespace

void SceneManager::NotifyLoaded(const SceneInfo& scene, SceneLoadMode mode) {
    if (!LoadedListeners_.empty()) Tell(LoadedListeners_, "Scene loaded", scene, mode);
}

void SceneManager::NotifyActiveChanged(const SceneInfo& previous, const SceneInfo& next) {
    if (!ActiveListeners_.empty()) Tell(ActiveListeners_, "Active scene changed", previous, next);
}

void SceneManager::FinishPending() {
    if (Pending_.empty()) return;
    // Operations requested by the completion callbacks below wait for the next boundary.
    Finishing_.swap(Pending_);
    // Operations run in request order, so a later one sees the scenes as the earlier ones left
    // them. New requests go to Pending_, which leaves this list unchanged while it is walked.
    for (auto& op : Finishing_) {
        if (op->IsUnload_)
            FinishUnload(*op);
        else
            FinishLoad(*op);
    }
    Finishing_.clear();
}

void SceneManager::FinishLoad(SceneOperation& op) {
    const Registered* scene = FindBuilder(op.SceneName_);
    // Copied before the open list is cleared; afterwards the old scene's name could no longer be
    // looked up.
    const SceneInfo previous = InfoOf(Active_);
    if (op.Mode_ == SceneLoadMode::Single) {
        // Collects live root objects that are neither templates nor kept alive. The list is
        // complete before anything is reparented or destroyed, so those changes cannot disturb the
        // walk over Objects_.
        std::vector<SceneObject*> doomed;
        for (const auto& o : Engine_.Objects_)
            if (!o->IsTemplate() && !o->IsDestroyed() && o->GetTransform().Parent() == nullptr && !o->KeptAlive())
                doomed.push_back(o.get());
        for (SceneObject* root : doomed) {
            // Kept-alive objects below a doomed one are lifted out first, keeping their world place.
            std::vector<SceneObject*> kept;
            // Does not descend into a kept object, because its children move along with it.
            // Reparenting waits until the walk is over, since it changes the child lists being
            // read.
            auto walk = [&](auto& self, SceneObject& o) -> void {
                for (size_t i = 0; i < o.GetTransform().ChildCount(); ++i) {
                    SceneObject& c = o.GetTransform().Child(i).Object();
                    if (c.KeptAlive())
                        kept.push_back(&c);
                    else
                        self(self, c);
                }
            };
            walk(walk, *root);
            for (SceneObject* k : kept) k->GetTransform().SetParent(nullptr, true);
            Engine_.Destroy(root);
        }
        // Completes the destruction now, before the new scene is opened and its builder runs.
        Engine_.FinishDestroys();
        Open_.clear();
    }
    const SceneId id = NextId_++;
    Open_.push_back({id, op.SceneName_});
    // An additive load leaves the active scene alone. With scene 4 active and 5 the next id, a
    // single load makes 5 active, while an additive one opens 5 beside 4.
    if (op.Mode_ == SceneLoadMode::Single) Active_ = id;
    Building_ = id;
    // A builder that throws does not undo the load: the scene stays open with whatever was built,
    // and listeners and callbacks still hear of it.
    try {
        scene->Builder(Engine_);
    } catch (const std::exception& e) {
        EngineLog::Exception(fmt::format("Scene '{}': its builder threw: {}", op.SceneName_, e.what()));
    } catch (...) {
        EngineLog::Exception(fmt::format("Scene '{}': its builder threw an unknown exception", op.SceneName_));
    }
    Building_ = 0;
    op.Scene_ = id;
    // Listeners hear of the active change first, then of the load, and the operation's own
    // callbacks come last. Loading the same name again in single mode also reports a change,
    // because the new scene has a new id.
    if (Active_ != previous.Id) NotifyActiveChanged(previous, InfoOf(Active_));
    NotifyLoaded(InfoOf(id), op.Mode_);
    Complete(op);
}

void SceneManager::FinishUnload(SceneOperation& op) {
    const SceneId id = op.Scene_;
    // Until now this field held the target; a completed unload names no scene.
    op.Scene_ = 0;
    const SceneInfo previous = InfoOf(Active_);
    auto it = std::find_if(Open_.begin(), Open_.end(), [&](const SceneInfo& s) { return s.Id == id; });
    // A single load earlier in the same batch may already have closed the target. Then nothing is
    // destroyed, but the operation still completes.
    if (it != Open_.end()) {
        for (SceneObject* root : Engine_.RootObjects(id)) Engine_.Destroy(root);
        Engine_.FinishDestroys();
        // Searched again because destroying objects can run other code, after which the earlier
        // iterator might not hold.
        it = std::find_if(Open_.begin(), Open_.end(), [&](const SceneInfo& s) { return s.Id == id; });
        if (it != Open_.end()) Open_.erase(it);
        // Restores the rule that a scene is always open, so the next line has a front to choose
        // when the active scene was the one unloaded.
        if (Open_.empty()) Open_.push_back({NextId_++, std::string()});
        if (Active_ == id) Active_ = Open_.front().Id;
    }
    if (Active_ != previous.Id) NotifyActiveChanged(previous, InfoOf(Active_));
    Complete(op);
}

void SceneManager::Complete(SceneOperation& op) {
    // Set before the callbacks run, so a callback that calls OnCompleted on this operation has its
    // function called at once.
    op.Done_ = true;
    // Taking the list out first means each callback runs once and the loop walks a list that
    // nobody else changes. A callback that throws is logged and the rest still run.
    auto callbacks = std::move(op.Completions_);
    op.Completions_.clear();
    for (auto& cb : callbacks) {
        try {
            cb(op);
        } catch (const std::exception& e) {
            EngineLog::Exception(fmt::format("Scene '{}': a completion callback threw: {}", op.SceneName_, e.what()));
        } catch (...) {
            EngineLog::Exception(fmt::format("Scene '{}': a completion callback threw an unknown exception", op.SceneName_));
        }
    }
}

}  // namespace platform::engine
