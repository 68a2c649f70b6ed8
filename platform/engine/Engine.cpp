/*
 * Carries scene objects and their components from creation to freeing, and runs the frame that
 * drives their callbacks. A copied tree is completed first; then its components are registered and
 * its active flags settled, which brings OnCreate and OnEnable at once and queues Start.
 * Destroying marks at once, while the end-of-frame step delivers the callbacks and then frees the
 * objects or returns them to their template's pool. Objects_ and the pools own the objects; the
 * working lists hold raw pointers and have to lose a component before it is freed.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <typeinfo>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameList.h"

namespace platform::engine {
namespace {

// The one place where a callback's exception stops: logged with the object's name, frame goes on.
template <typename F>
void Guarded(const Component& c, const char* callback, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        EngineLog::Exception(fmt::format("{} of '{}' threw: {}", callback, c.Object().Name(), e.what()));
    } catch (...) {
        EngineLog::Exception(fmt::format("{} of '{}' threw an unknown exception", callback, c.Object().Name()));
    }
}

// The same barrier for the battle's phases, where there is no component to name. A throw ends that
// phase early, and the frame goes on with its next step.
template <typename F>
void GuardedPhase(const char* phase, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        EngineLog::Exception(fmt::format("{} phase threw: {}", phase, e.what()));
    } catch (...) {
        EngineLog::Exception(fmt::format("{} phase threw an unknown exception", phase));
    }
}

uint64_t NanosecondsSince(std::chrono::steady_clock::time_point begin) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count());
}

// Divides axis by axis, with 0 where the divisor is 0, so a parent flattened on one axis does not
// put infinities into a child's scale. World scale 2 under a parent scale of 4 gives 0.5; under 0
// it gives 0.
float3 SafeDivide(float3 a, float3 b) {
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace

// Sorted pairs instead of hash maps: a copied tree is small, and the lists keep their memory
// between instantiations.
class Engine::CloneMap final : public ReferenceMap {
public:
    SceneObject* MapObject(SceneObject* source) const override { return Find(Objects, source); }
    Component* MapComponent(Component* source) const override { return Find(Components, source); }
    void Clear() {
        Objects.clear();
        Components.clear();
        Copies.clear();
    }
    // Puts the pairs in address order for the binary search in Find. Copies is left alone, because
    // the callbacks that walk it should go in tree order.
    void Sort() {
        std::sort(Objects.begin(), Objects.end());
        std::sort(Components.begin(), Components.end());
    }
    std::vector<std::pair<SceneObject*, SceneObject*>> Objects;
    std::vector<std::pair<Component*, Component*>> Components;
    std::vector<Component*> Copies;  // in tree order

private:
    // Needs Sort to have run since the last pair was added. A pointer without a pair comes back
    // unchanged, so a reference that leads out of the copied tree keeps its target and null stays
    // null.
    template <typename T>
    static T* Find(const std::vector<std::pair<T*, T*>>& pairs, T* source) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), source, [](const auto& p, T* s) { return p.first < s; });
        return it != pairs.end() && it->first == source ? it->second : source;
    }
};

// At most this many instances wait in one pool (within Engine::kPoolLimit): enough for the waves
// of views a battle replaces in a frame, few enough that their memory stays small.
constexpr size_t kKeptPerPool = std::min<size_t>(Engine::kPoolLimit, 64);

// The instances of each template that went back to its pool, every tree's objects in the order a
// copy makes them (depth first), the last tree taken first.
struct Engine::InstancePools {
    struct Pool {
        const SceneObject* Source = nullptr;
        Ref<SceneObject> Template;
        std::vector<std::unique_ptr<SceneObject>> Objects;
        // The number of objects in each kept tree, which cuts Objects into trees: sizes {3, 2}
        // mean five objects, of which the last two are the tree handed out next. The sizes have to
        // add up to the length of Objects.
        std::vector<size_t> TreeSizes;
        size_t Live = 0;      // instances out of this pool now
        size_t MostLive = 0;  // and the most at once
    };
    std::vector<Pool> Pools;
    CloneMap Map;          // the one instantiations use when none is running
    bool MapBusy = false;
    std::vector<SceneObject*> Moving;        // this round's kept trees, depth first
    std::vector<SceneObject*> MovingSorted;  // the same by address
    std::vector<std::pair<size_t, size_t>> Kept;  // pool, tree size
    std::vector<SceneObject*> Changed;            // RefreshActive's

    // The address alone does not decide: a pool whose Template no longer resolves to that object
    // is passed over even when Source matches.
    Pool* Find(const SceneObject& source) {
        for (Pool& p : Pools)
            if (p.Source == &source && p.Template.Get() == &source) return &p;
        return nullptr;
    }
    // Finds the template's pool or makes one. Making one first drops the pools of dead templates,
    // and both the dropping and the push can move other pools in memory, which ends pointers into
    // Pools.
    Pool& Get(const SceneObject& source) {
        if (Pool* p = Find(source)) return *p;
        DropDead();
        Pools.push_back({});
        Pool& p = Pools.back();
        p.Source = &source;
        p.Template = RefTo(const_cast<SceneObject*>(&source));
        return p;
    }
    void DropDead() {
        // The kept instances go with their pool. Their destroy callbacks were delivered before
        // they were pooled, so the engine calls none here.
        std::erase_if(Pools, [](const Pool& p) { return p.Template.Get() == nullptr; });
    }

    // A finished instance that still has its template's shape: the template's live components
    // first, of the same types and each one that can be put back, then anything added; the
    // template's live children, each of the same shape, and nothing else below.
    static bool Fits(const SceneObject& instance, const SceneObject& source) {
        // Walks the instance's components in step with the template's live ones. For a template
        // with components A, B an instance with A, B, C fits, and one with A, C, B does not, since
        // position 1 has the wrong type.
        size_t i = 0;
        for (const auto& c : source.Components_) {
            if (c->IsDestroyed()) continue;
            if (i >= instance.Components_.size()) return false;
            const Component& mine = *instance.Components_[i++];
            const Component& theirs = *c;
            if (mine.ResetFunction() == nullptr || typeid(mine) != typeid(theirs)) return false;
        }
        size_t child = 0;
        for (const Transform* t : source.Transform_.Children_) {
            if (t->Object().IsDestroyed()) continue;
            if (child >= instance.Transform_.Children_.size()) return false;
            if (!Fits(instance.Transform_.Children_[child++]->Object(), t->Object())) return false;
        }
        // Children are held to a stricter rule than components: an extra child anywhere in the
        // tree makes the instance unfit, while an extra component at the end is allowed.
        return child == instance.Transform_.Children_.size();
    }
    // What an instance's life added is kept out of sight, one of each type, for AddComponent to
    // make anew: the instance is left with its template's components only.
    static void SetAside(SceneObject& o, const SceneObject& source) {
        // Counts the template's live components, which Fits has shown to come first in the
        // instance. With two of them and four components in the instance, indexes 2 and 3 are the
        // additions. Calling this without a successful Fits would index past the lists.
        size_t n = 0;
        for (const auto& c : source.Components_) n += c->IsDestroyed() ? 0 : 1;
        for (size_t k = n; k < o.Components_.size(); ++k) {
            std::unique_ptr<Component>& extra = o.Components_[k];
            const Component& added = *extra;
            std::vector<std::unique_ptr<Component>>& spares = o.Pool().Spares;
            const bool known = std::any_of(spares.begin(), spares.end(), [&](const auto& spare) {
                const Component& kept = *spare;
                return typeid(kept) == typeid(added);
            });
            if (!known) spares.push_back(std::move(extra));
        }
        // Drops the slots emptied by the move above, and frees the additions whose type already
        // had a spare.
        o.Components_.resize(n);
        size_t child = 0;
        for (const Transform* t : source.Transform_.Children_)
            if (!t->Object().IsDestroyed()) SetAside(o.Transform_.Children_[child++]->Object(), t->Object());
    }
    // Parent before children, children in list order. InstantiatePooled walks a kept tree in this
    // same order and pairs it with the stored objects by position, so the two walks have to stay
    // alike.
    static void Collect(SceneObject& o, std::vector<SceneObject*>& out) {
        out.push_back(&o);
        for (Transform* t : o.Transform_.Children_) Collect(t->Object(), out);
    }
};

Engine::Engine(DisplaySettings display, const WorldClockSettings& clock)
    : Display_(display), Clock_(clock), Scenes_(*this), Templates_(*this), Pools_(std::make_unique<InstancePools>()) {
    // The hook is handed to the battle's simulation, which reaches this engine's fixed updates
    // through it. It holds the plain address of this engine.
    FixedHook_.Owner = this;
    // Room for the destroys of a busy frame from the start, so the first frame that ends more objects
    // than any before does not grow the lists.
    constexpr size_t kDestroysAtOnce = 64;
    PendingDestroys_.reserve(kDestroysAtOnce);
    DestroyBatch_.reserve(kDestroysAtOnce);
    PendingRemovals_.reserve(kDestroysAtOnce);
    RemovalBatch_.reserve(kDestroysAtOnce);
}

Engine::~Engine() {
    // Routine frames may hold pointers into components: they go first, without running.
    Routines_.Clear();
    // The lists of raw pointers are emptied before Objects_ and the pools, which own what they
    // point to. The engine sends no OnDisable or OnDestroy from here; Quit is the call that
    // delivers them.
    Live_.clear();
    for (auto& list : Ticking_) list.clear();
    PendingStarts_.clear();
    Objects_.clear();
    Pools_->Pools.clear();
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& Engine::NewObject(std::string name, bool isTemplate) {
    Objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name), isTemplate)));
    // Each object has its own allocation, so this reference stays good when Objects_ grows.
    return *Objects_.back();
}

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
    // A destroyed parent does not fail the call: the object is still made, at the top level, and
    // the error is logged.
    if (parent != nullptr && parent->Object().IsDestroyed()) {
        EngineLog::Error(fmt::format("CreateObject '{}': parent '{}' is destroyed; made top-level", name,
                                     parent->Object().Name()));
        parent = nullptr;
    }
    // A child of a template is a template too. It gets no scene here, and neither Link nor the
    // branch below runs the active-state callbacks for it.
    const bool isTemplate = parent != nullptr && parent->Object().IsTemplate();
    SceneObject& o = NewObject(std::move(name), isTemplate);
    if (!isTemplate) o.Scene_ = Scenes_.SceneForNewObjects();
    if (parent != nullptr)
        Link(o, &parent->Object());
    else if (!isTemplate)
        RefreshActive(o);
    return o;
}

// Instances waiting in a pool have left Objects_ and are not counted, nor are objects marked
// destroyed that still wait to be freed.
size_t Engine::ObjectCount() const {
    return static_cast<size_t>(std::count_if(Objects_.begin(), Objects_.end(), [](const auto& o) {
        return !o->IsTemplate() && !o->IsDestroyed();
    }));
}

// Searches the whole object list and returns the matches in its order. An instance taken from a
// pool is appended again, so it comes after objects that were there before it.
std::vector<SceneObject*> Engine::RootObjects(SceneId scene) const {
    std::vector<SceneObject*> out;
    for (const auto& o : Objects_)
        if (!o->IsTemplate() && !o->IsDestroyed() && o->GetTransform().Parent() == nullptr && o->Scene() == scene)
            out.push_back(o.get());
    return out;
}

// Moves child under parent, or to the top level when parent is null. The active state is refreshed
// last because it is worked out from the new parent link, and the callbacks it brings should find
// the link complete.
void Engine::Link(SceneObject& child, SceneObject* parent) {
    Transform& t = child.Transform_;
    // Read while the old parent is still linked. A child that becomes top-level keeps this scene,
    // and takes the active scene when this is 0.
    const SceneId scene = child.Scene();
    if (t.Parent_ != nullptr) t.Parent_->RemoveChild(&t);
    if (parent != nullptr) {
        t.Parent_ = &parent->Transform_;
        parent->Transform_.Children_.push_back(&t);
    } else if (!child.IsTemplate_) {
        child.Scene_ = scene != 0 ? scene : Scenes_.ActiveScene();
    }
    if (!child.IsTemplate_) RefreshActive(child);
}

// Copies source and its live descendants, depth first, and notes each pair in map. Parent links
// are written directly instead of through Link, which would refresh active states and call
// components while the tree is half built. The copies are not registered yet; the caller does that
// once references are remapped.
SceneObject& Engine::CloneTree(const SceneObject& source, CloneMap& map) {
    SceneObject& o = NewObject(source.Name_, false);
    o.ActiveSelf_ = source.ActiveSelf_;
    o.Layer_ = source.Layer_;
    o.Transform_.LocalPosition_ = source.Transform_.LocalPosition_;
    o.Transform_.LocalRotation_ = source.Transform_.LocalRotation_;
    o.Transform_.LocalScale_ = source.Transform_.LocalScale_;
    // The key loses its const because the map looks up by plain pointer; this function does not
    // write to the source through it.
    map.Objects.push_back({const_cast<SceneObject*>(&source), &o});
    for (const auto& c : source.Components_) {
        if (c->IsDestroyed()) continue;
        // A component without a clone function, or whose function returns null, is logged and left
        // out, and the rest of the tree is still copied.
        std::unique_ptr<Component> copy = c->CloneFunction() != nullptr ? c->CloneFunction()(*c) : nullptr;
        if (copy == nullptr) {
            EngineLog::Error(fmt::format("Instantiate: a component of '{}' cannot be copied and is left out", source.Name_));
            continue;
        }
        copy->Object_ = &o;
        // Taken over so that the copy can itself be cloned, or reset when it is reused from a
        // pool.
        copy->Ops_ = c->Ops_;
        if (!copy->Life_) copy->Life_ = std::make_shared<LifeToken>();
        map.Components.push_back({c.get(), copy.get()});
        map.Copies.push_back(copy.get());
        o.Components_.push_back(std::move(copy));
    }
    for (const Transform* child : source.Transform_.Children_) {
        if (child->Object().IsDestroyed()) continue;
        SceneObject& c = CloneTree(child->Object(), map);
        c.Transform_.Parent_ = &o.Transform_;
        o.Transform_.Children_.push_back(&c.Transform_);
    }
    return o;
}

SceneObject* Engine::Instantiate(const SceneObject& source, Transform* parent, bool worldPositionStays) {
    return InstantiateImpl(source, parent, worldPositionStays, nullptr, nullptr);
}

SceneObject* Engine::Instantiate(const SceneObject& source, float3 position, quaternion rotation) {
    // With no parent, local position and rotation are the world ones, so they can be stored as
    // given. The scale stays the one copied from the source.
    return InstantiateImpl(source, nullptr, false, &position, &rotation);
}

// The shared path of the Instantiate calls. It returns null for a destroyed source and for a
// parent that is destroyed or a template. Otherwise it copies, remaps references, places the root,
// registers and at last activates, so OnCreate and OnEnable find a complete tree in its final
// place. An explicit position wins over worldPositionStays; with neither, the root keeps the
// source's local values.
SceneObject* Engine::InstantiateImpl(const SceneObject& source, Transform* parent, bool worldPositionStays,
                                     const float3* position, const quaternion* rotation) {
    if (source.IsDestroyed()) {
        EngineLog::Error(fmt::format("Instantiate of '{}': the source is destroyed", source.Name_));
        return nullptr;
    }
    if (parent != nullptr && (parent->Object().IsDestroyed() || parent->Object().IsTemplate())) {
        EngineLog::Error(fmt::format("Instantiate of '{}': parent '{}' is destroyed or a template", source.Name_,
                                     parent->Object().Name()));
        return nullptr;
    }
    // The kept map, unless a callback of an instantiation under way instantiates again.
    CloneMap local;
    const bool shared = !Pools_->MapBusy;
    CloneMap& map = shared ? Pools_->Map : local;
    map.Clear();
    Pools_->MapBusy = true;
    SceneObject& root = CloneTree(source, map);
    // Has to come before the remapping below, whose lookups are binary searches.
    map.Sort();
    for (Component* c : map.Copies) Guarded(*c, "RemapReferences", [&] { c->RemapReferences(map); });
    // Released by the call that took the kept map. A nested call worked on its local map and
    // leaves the flag set for the outer one.
    if (shared) Pools_->MapBusy = false;

    Transform& t = root.Transform_;
    if (position != nullptr) {
        t.LocalPosition_ = *position;
        t.LocalRotation_ = *rotation;
    } else if (worldPositionStays) {
        const Transform& s = source.Transform_;
        if (parent != nullptr) {
            // Expresses the source's world placement in the parent's space. Under an unrotated,
            // unscaled parent at x = 10, a source at world x = 12 gets local x = 2.
            t.LocalPosition_ = parent->InverseTransformPoint(s.Position());
            t.LocalRotation_ = Inverse(parent->Rotation()) * s.Rotation();
            t.LocalScale_ = SafeDivide(s.LossyScale(), parent->LossyScale());
        } else {
            t.LocalPosition_ = s.Position();
            t.LocalRotation_ = s.Rotation();
            t.LocalScale_ = s.LossyScale();
        }
    }
    root.Scene_ = Scenes_.SceneForNewObjects();
    // Comes before the activation below, because Activate ignores components that are not
    // registered. Register calls no component code, so Copies is walked to its end before OnCreate
    // or OnEnable can start another instantiation that refills the shared map.
    for (Component* c : map.Copies) Register(*c);
    if (parent != nullptr)
        Link(root, &parent->Object());
    else
        RefreshActive(root);
    return &root;
}

// Gives an instance of a template, reusing the tree that was pooled last when there is one. A
// source that is not a live template goes to plain Instantiate. Reuse needs the shared map, so a
// call made while that map is busy copies the template instead. Both pool paths note the template
// in the instance, which is how FreeDestroyed finds the way back.
SceneObject* Engine::InstantiatePooled(const SceneObject& source) {
    if (!source.IsTemplate() || source.IsDestroyed()) return Instantiate(source);
    InstancePools& pools = *Pools_;
    InstancePools::Pool* pool = pools.Find(source);
    SceneObject* root = nullptr;
    if (pool != nullptr && !pool->TreeSizes.empty() && !pools.MapBusy) {
        const size_t count = pool->TreeSizes.back();
        pool->TreeSizes.pop_back();
        // The last tree lies at the end of Objects: with five objects and a last size of 2, it
        // starts at index 3.
        const size_t first = pool->Objects.size() - count;
        CloneMap& map = pools.Map;
        map.Clear();
        pools.MapBusy = true;
        // The kept tree and the template side by side, depth first, as CloneTree walks them.
        size_t next = first;
        // Puts one kept object back to the template's state and then does the same for its
        // children. It relies on the shape checked by Fits when the tree was pooled: the
        // template's live components and children are matched to the instance's by position.
        auto reset = [&](auto& self, SceneObject& o, const SceneObject& src) -> void {
            o.Name_ = src.Name_;
            o.ActiveSelf_ = src.ActiveSelf_;
            o.ActiveInHierarchy_ = false;
            o.Layer_ = src.Layer_;
            o.Scene_ = 0;
            o.KeptAlive_ = false;
            o.HasRemovedComponents_ = false;
            o.Finished_ = false;
            // The token from the earlier life is used again. The raised generation tells this life
            // from the last one for whoever still holds the token.
            o.Life_->Alive = true;
            ++o.Life_->Generation;
            o.Transform_.LocalPosition_ = src.Transform_.LocalPosition_;
            o.Transform_.LocalRotation_ = src.Transform_.LocalRotation_;
            o.Transform_.LocalScale_ = src.Transform_.LocalScale_;
            map.Objects.push_back({const_cast<SceneObject*>(&src), &o});
            size_t i = 0;
            for (const auto& sc : src.Components_) {
                if (sc->IsDestroyed()) continue;
                Component& c = *o.Components_[i++];
                // Object, token and operations are held aside while Reset puts the template
                // component's state into this one, and are put back afterwards. The component
                // therefore keeps its own identity whatever Reset writes over those fields.
                SceneObject* object = c.Object_;
                std::shared_ptr<LifeToken> life = std::move(c.Life_);
                const Component::CopyOps* ops = c.Ops_;
                ops->Reset(c, *sc);
                c.Object_ = object;
                c.Ops_ = ops;
                c.Life_ = std::move(life);
                c.Life_->Alive = true;
                ++c.Life_->Generation;
                c.Enabled_ = sc->Enabled_;
                // With these flags cleared the component goes through OnCreate, OnEnable and Start
                // again, as a new copy would.
                c.Created_ = c.EnabledNow_ = c.Started_ = c.StartQueued_ = false;
                c.Registered_ = c.Destroyed_ = c.DestroyDelivered_ = false;
                map.Components.push_back({sc.get(), &c});
                map.Copies.push_back(&c);
            }
            // Ownership moves to Objects_ and leaves an empty slot in the pool. The object itself
            // does not move, so o stays valid. The counter follows the depth-first order in which
            // Collect stored the tree.
            Objects_.push_back(std::move(pool->Objects[next++]));
            size_t child = 0;
            for (const Transform* t : src.Transform_.Children_) {
                if (t->Object().IsDestroyed()) continue;
                self(self, o.Transform_.Children_[child++]->Object(), t->Object());
            }
        };
        // Fetched before the reset, which empties this slot.
        root = pool->Objects[first].get();
        reset(reset, *root, source);
        // Cuts off the slots that the reset emptied, so Objects and TreeSizes agree again.
        pool->Objects.resize(first);
        root->Transform_.Parent_ = nullptr;
        map.Sort();
        for (Component* c : map.Copies) Guarded(*c, "RemapReferences", [&] { c->RemapReferences(map); });
        pools.MapBusy = false;
        root->Scene_ = Scenes_.SceneForNewObjects();
        for (Component* c : map.Copies) Register(*c);
        RefreshActive(*root);
    } else {
        root = InstantiateImpl(source, nullptr, false, nullptr, nullptr);
        if (root == nullptr) return nullptr;
        pool = &pools.Get(source);
    }
    root->Pool().Source = RefTo(const_cast<SceneObject*>(&source));
    pool->MostLive = std::max(pool->MostLive, ++pool->Live);
    return root;
}

// Counts trees, not objects, and gives 0 for a source that has no pool.
size_t Engine::PooledCount(const SceneObject& source) const {
    const InstancePools::Pool* pool = Pools_->Find(source);
    return pool != nullptr ? pool->TreeSizes.size() : 0;
}

// ---------------------------------------------------------------------------------------------
// Active state and the callbacks that come at once

void Engine::OnAttached(SceneObject& object, Component& component) {
    if (object.IsTemplate_) return;
    Register(component);
    Activate(component);
}

// Enters the component in the list of live ones and in each tick list, whether or not it does
// anything there; RunTick drops it from a list once it shows as idle. There is no check for
// duplicates, so this is to run once per life.
void Engine::Register(Component& component) {
    component.Registered_ = true;
    Live_.push_back(&component);
    for (auto& list : Ticking_) list.push_back(&component);
}

// Before registration, as on a template, a change leaves just the flag. Activate reads Enabled_
// later, so the setting is not lost.
void Engine::OnEnabledChanged(Component& component) {
    if (!component.Registered_) return;
    if (component.Enabled_)
        Activate(component);
    else
        Deactivate(component);
}

void Engine::OnActiveChanged(SceneObject& object) {
    if (!object.IsTemplate_) RefreshActive(object);
}

void Engine::RefreshActive(SceneObject& root) {
    // First settle the flags of the whole subtree, then call back: a callback sees a consistent tree.
    // The list is shared with the calls the callbacks make: each uses the part past the end it
    // found and gives it back.
    std::vector<SceneObject*>& changed = Pools_->Changed;
    const size_t first = changed.size();
    auto settle = [&](auto& self, SceneObject& o, bool parentActive) -> void {
        // An object is active when it is alive, switched on itself, and under an active parent or
        // none. If its result is unchanged, the walk stops there, because its children depend on
        // it for nothing else.
        const bool now = !o.IsDestroyed() && o.ActiveSelf_ && parentActive;
        if (now == o.ActiveInHierarchy_) return;  // nothing below changes either
        o.ActiveInHierarchy_ = now;
        changed.push_back(&o);
        for (Transform* c : o.Transform_.Children_) self(self, c->Object(), now);
    };
    const Transform* parent = root.Transform_.Parent_;
    settle(settle, root, parent == nullptr || parent->Object().ActiveInHierarchy_);
    const size_t end = changed.size();
    // Goes by index because nested calls append to the same list and may move its storage.
    for (size_t k = first; k < end; ++k) {
        SceneObject* o = changed[k];
        for (size_t i = 0; i < o->Components_.size(); ++i) {
            Component& c = *o->Components_[i];
            // Read again for each component: a callback may have switched the object meanwhile,
            // and the remaining components then follow its present state.
            if (o->ActiveInHierarchy_)
                Activate(c);
            else
                Deactivate(c);
        }
    }
    changed.resize(first);
}

// Brings a component as far as its state allows: OnCreate once per life, even when it is disabled,
// then OnEnable, then a place in the start queue. Each flag is set before its callback, so a
// callback that leads back here does not repeat it. A component that is already up to date passes
// through without a call.
void Engine::Activate(Component& c) {
    if (!c.Registered_ || c.Destroyed_ || !c.Object_->ActiveInHierarchy_) return;
    if (!c.Created_) {
        c.Created_ = true;
        Guarded(c, "OnCreate", [&] { c.OnCreate(); });
        // OnCreate may have destroyed the component or switched its object off, and then OnEnable
        // must not follow.
        if (c.Destroyed_ || !c.Object_->ActiveInHierarchy_) return;
    }
    if (c.Enabled_ && !c.EnabledNow_) {
        c.EnabledNow_ = true;
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    }
    // Asked again because OnEnable may have disabled the component.
    if (c.EnabledNow_ && !c.Started_) QueueStart(c);
}

// Answers an earlier OnEnable and does nothing without one, so OnDisable does not come twice in a
// row.
void Engine::Deactivate(Component& c) {
    if (!c.EnabledNow_) return;
    c.EnabledNow_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::QueueStart(Component& c) {
    // The flag keeps a component from standing in the queue twice when it is switched off and on
    // before its Start.
    if (c.StartQueued_) return;
    c.StartQueued_ = true;
    PendingStarts_.push_back(&c);
}

// ---------------------------------------------------------------------------------------------
// Destruction: marked at once, delivered and freed at the end of the frame

void Engine::MarkDestroyed(Component& c) {
    // Marking leaves the component allocated and in its lists; DeliverDestroy and FreeDestroyed
    // deal with those later. Its routines are stopped now instead of at delivery, so they do not
    // outlive the mark.
    if (c.Destroyed_) return;
    c.Destroyed_ = true;
    c.Life_->Alive = false;
    Routines_.StopOwnedBy(&c);
    HasFreeWork_ = true;
}

void Engine::MarkDestroyed(SceneObject& o) {
    o.Life_->Alive = false;
    // Written directly instead of through RefreshActive, so no callback comes yet. EnabledNow_
    // stays set on the components, and from it DeliverDestroy later knows that an OnDisable is
    // still owed.
    o.ActiveInHierarchy_ = false;
    for (auto& c : o.Components_) MarkDestroyed(*c);
    for (Transform* child : o.Transform_.Children_) MarkDestroyed(child->Object());
    HasFreeWork_ = true;
}

// Marks the whole subtree at once but queues just its root, since delivery walks down from there.
// The root is unlinked from its parent, while the links inside the subtree stay for that walk.
// Null and an already destroyed object are ignored.
void Engine::Destroy(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) return;
    MarkDestroyed(*object);
    Transform& t = object->Transform_;
    if (t.Parent_ != nullptr) t.Parent_->RemoveChild(&t);
    PendingDestroys_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (component == nullptr || component->IsDestroyed()) return;
    component->Object().RemoveComponent(*component);
}

// The component stays in its object's list until FreeDestroyed takes it out, so a walk over that
// list in progress is not disturbed. The flag tells that step which objects to sweep.
void Engine::OnRemoved(Component& component) {
    MarkDestroyed(component);
    component.Object_->HasRemovedComponents_ = true;
    PendingRemovals_.push_back(&component);
}

// Delivers to a single removed component. The flag is set first, so a component that was removed
// and whose object was destroyed in the same frame gets its callbacks once. OnDestroy goes to
// components that had their OnCreate.
void Engine::DeliverDestroy(Component& c) {
    if (c.DestroyDelivered_) return;
    c.DestroyDelivered_ = true;
    if (c.EnabledNow_) {
        c.EnabledNow_ = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.Created_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
}

// Two passes over the components: each owed OnDisable is sent before the first OnDestroy, so no
// component here is told to disable after a sibling was torn down. Children follow their parent.
// Finished_ stops a second delivery and marks the object for FreeDestroyed.
void Engine::DeliverDestroy(SceneObject& o) {
    if (o.Finished_) return;
    o.Finished_ = true;
    for (size_t i = 0; i < o.Components_.size(); ++i) {
        Component& c = *o.Components_[i];
        if (!c.DestroyDelivered_ && c.EnabledNow_) {
            c.EnabledNow_ = false;
            Guarded(c, "OnDisable", [&] { c.OnDisable(); });
        }
    }
    for (size_t i = 0; i < o.Components_.size(); ++i) {
        Component& c = *o.Components_[i];
        if (c.DestroyDelivered_) continue;
        c.DestroyDelivered_ = true;
        if (c.Created_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    for (size_t i = 0; i < o.Transform_.Children_.size(); ++i) DeliverDestroy(o.Transform_.Children_[i]->Object());
}

namespace {
// Hands a pending list's entries to its batch list, which grows only when the pending one did.
template <class T>
void MoveInto(std::vector<T*>& batch, std::vector<T*>& pending) {
    if (batch.capacity() < pending.capacity()) batch.reserve(pending.capacity());
    batch.assign(pending.begin(), pending.end());
    pending.clear();
}
}  // namespace

void Engine::FinishDestroys() {
    // Destroy callbacks may destroy more; those are delivered in the same step, in rounds.
    constexpr int kMaxRounds = 64;
    int round = 0;
    for (; round < kMaxRounds && (!PendingDestroys_.empty() || !PendingRemovals_.empty()); ++round) {
        // Copied, not swapped: a swap would trade the lists' capacities every frame, and a frame
        // with more destroys than the smaller one holds would grow it although the other had room.
        MoveInto(DestroyBatch_, PendingDestroys_);
        MoveInto(RemovalBatch_, PendingRemovals_);
        // The walks go over the batches, while destroys made by the callbacks land in the pending
        // lists and are taken up by the next round.
        for (SceneObject* o : DestroyBatch_) DeliverDestroy(*o);
        for (Component* c : RemovalBatch_) {
            DeliverDestroy(*c);
            // An object may be noted several times, or be finished itself; FreeDestroyed passes
            // over those entries.
            RemovedFrom_.push_back(c->Object_);
        }
        DestroyBatch_.clear();
        RemovalBatch_.clear();
    }
    // The round count alone is not enough, since round 64 may have emptied both lists.
    if (round == kMaxRounds && (!PendingDestroys_.empty() || !PendingRemovals_.empty()))
        EngineLog::Error("End-of-frame destroys: destroy callbacks keep destroying; the rest waits for the next frame");
    FreeDestroyed();
}

void Engine::FreeDestroyed() {
    if (!HasFreeWork_) return;
    HasFreeWork_ = false;
    // Both flags are needed: a component that is marked but still waits for its callbacks has to
    // stay allocated and listed.
    auto delivered = [](const Component* c) { return c->Destroyed_ && c->DestroyDelivered_; };
    // The lists of raw pointers are cleaned before anything is freed below, or they would point
    // into released memory.
    std::erase_if(Live_, delivered);
    for (auto& list : Ticking_) std::erase_if(list, delivered);
    std::erase_if(PendingStarts_, delivered);
    for (SceneObject* o : RemovedFrom_) {
        // The flag falls at the first visit, so repeated entries cost nothing. A finished object
        // is skipped because it goes as a whole.
        if (!o->HasRemovedComponents_ || o->Finished_) continue;
        o->HasRemovedComponents_ = false;
        std::erase_if(o->Components_, [&](const auto& c) { return delivered(c.get()); });
    }
    RemovedFrom_.clear();
    // Instances of pooled templates that kept their shape go back to their pools instead.
    InstancePools& pools = *Pools_;
    pools.Moving.clear();
    pools.Kept.clear();
    bool deadPools = false;
    for (const auto& o : Objects_) {
        if (!o->Finished_ || !o->Pool_ || !o->Pool_->Source) continue;
        SceneObject* source = o->Pool_->Source.Get();
        // Cleared so that this life of the instance is taken off the pool's live count once.
        o->Pool_->Source = nullptr;
        InstancePools::Pool* pool = source != nullptr ? pools.Find(*source) : nullptr;
        if (pool == nullptr) {
            // The template or its pool is gone, so the instance is simply freed. Dropping the pool
            // waits until after the loop, since Kept refers to pools by index.
            deadPools = true;
            continue;
        }
        --pool->Live;
        const size_t index = static_cast<size_t>(pool - pools.Pools.data());
        // This pool's trees kept in this round, not every pool's, count against its bound.
        const size_t keptNow = static_cast<size_t>(
            std::count_if(pools.Kept.begin(), pools.Kept.end(), [&](const auto& kept) { return kept.first == index; }));
        // An instance that went with an object it was put under is not taken apart from it.
        if (o->Transform_.Parent_ != nullptr ||
            pool->TreeSizes.size() + keptNow >= std::min(pool->MostLive, kKeptPerPool) ||
            !InstancePools::Fits(*o, *source))
            continue;
        InstancePools::SetAside(*o, *source);
        const size_t before = pools.Moving.size();
        InstancePools::Collect(*o, pools.Moving);
        pools.Kept.push_back({index, pools.Moving.size() - before});
    }
    // Destroyed components that were never registered (templates, late attaches) go with their object.
    if (pools.Moving.empty()) {
        std::erase_if(Objects_, [](const auto& o) { return o->Finished_; });
    } else {
        // A second list sorted by address serves the lookup, because Moving itself has to stay in
        // depth-first order for the pools.
        pools.MovingSorted.assign(pools.Moving.begin(), pools.Moving.end());
        std::sort(pools.MovingSorted.begin(), pools.MovingSorted.end());
        std::erase_if(Objects_, [&](auto& o) {
            if (!o->Finished_) return false;
            // Gives up ownership without deleting, so erasing the slot leaves the object alive.
            // Until the loop below takes them over, kept objects are held by the raw pointers in
            // Moving.
            if (std::binary_search(pools.MovingSorted.begin(), pools.MovingSorted.end(), o.get())) (void)o.release();
            return true;
        });
        // Runs through Moving across the kept trees. With Kept {(0, 3), (1, 2)} the first three
        // objects go to pool 0 and the next two to pool 1.
        size_t at = 0;
        for (const auto& [index, count] : pools.Kept) {
            InstancePools::Pool& pool = pools.Pools[index];
            for (size_t k = 0; k < count; ++k) pool.Objects.emplace_back(pools.Moving[at++]);
            pool.TreeSizes.push_back(count);
        }
    }
    // Comes after the kept trees are stored, since dropping a pool shifts the indexes of those
    // behind it.
    if (deadPools) pools.DropDead();
    for (const Component* c : Live_)
        if (c->Destroyed_) HasFreeWork_ = true;  // delivery postponed to the next frame
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::RunStarts() {
    // Takes the length up front, so a Start queued by another Start waits for the next run.
    // Entries are read by index, as the queue may grow meanwhile.
    const size_t count = PendingStarts_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *PendingStarts_[i];
        // Lowered before the checks: a component that is skipped because it is disabled can then
        // queue again when it is enabled.
        c.StartQueued_ = false;
        if (c.Destroyed_ || c.Started_ || !c.EnabledNow_) continue;
        c.Started_ = true;
        Guarded(c, "Start", [&] { c.Start(); });
    }
    // Removes just the entries handled here; those queued during the loop move to the front.
    PendingStarts_.erase(PendingStarts_.begin(), PendingStarts_.begin() + static_cast<std::ptrdiff_t>(count));
}

// Used when no battle is set. The clock says how many steps are due: for 3, the fixed updates run
// three times in this frame, and for 0 not at all.
void Engine::RunOwnFixedSteps() {
    for (uint32_t n = Clock_.TakeFixedSteps(); n > 0; --n) RunFixedUpdates();
}

template <size_t Tick>
void Engine::RunTick() {
    // Both tables and Ticking_ are indexed by Tick in the same order: 0 fixed, 1 normal, 2 late.
    static constexpr uint8_t kIdle[kTickKinds] = {Component::kIdleFixedUpdate, Component::kIdleUpdate,
                                                  Component::kIdleLateUpdate};
    static constexpr const char* kName[kTickKinds] = {"FixedUpdate", "Update", "LateUpdate"};
    std::vector<Component*>& list = Ticking_[Tick];
    bool idle = false;
    // Receivers added by a callback wait for the next walk; the list may grow under us.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // The receivers lie all over the heap: their first two lines (flags, the hottest fields) are
        // asked for eight ahead.
        if (i + 8 < count) {
            __builtin_prefetch(list[i + 8]);
            __builtin_prefetch(reinterpret_cast<const char*>(list[i + 8]) + 64);
        }
        Component& c = *list[i];
        // Without a Start there is no tick yet, and disabled components keep their place in the
        // list for when they return.
        if (!c.Started_ || !c.EnabledNow_ || c.Destroyed_) continue;
        Guarded(c, kName[Tick], [&] {
            if constexpr (Tick == 0) c.FixedUpdate();
            else if constexpr (Tick == 1) c.Update();
            else c.LateUpdate();
        });
        idle = idle || (c.Idle_ & kIdle[Tick]) != 0;
    }
    // Done after the walk so that the indexes above stay valid. Just this tick's list is thinned:
    // a component idle in Update can still get LateUpdate.
    if (idle) std::erase_if(list, [](const Component* c) { return (c->Idle_ & kIdle[Tick]) != 0; });
}

void Engine::RunFixedUpdates() {
    const auto begin = StepTiming_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    RunTick<0>();
    // Timed here because fixed updates run inside the simulation step. Their time is therefore
    // counted under both kinds, and adding up the kinds would count it twice.
    if (StepTiming_) StepNs_[static_cast<size_t>(FrameStepKind::FixedUpdates)] += NanosecondsSince(begin);
}

void Engine::RunUpdates() { RunTick<1>(); }

void Engine::RunLateUpdates() { RunTick<2>(); }

void Engine::RunFrame() {
    if (InFrame_) {
        EngineLog::Error("RunFrame called from inside a frame; ignored");
        return;
    }
    InFrame_ = true;
    Clock_.BeginFrame();
    // Set before the first step, so routines resumed in this frame work with this frame's count
    // and times.
    Routines_.SetClock({Clock_.FrameCount(), Clock_.ElapsedTime(), Clock_.UnscaledElapsedTime()});
    // The order of the steps comes from this list; the order of the cases below has no effect.
    for (const FrameStep& step : EngineFrameList()) {
        const auto begin = StepTiming_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        switch (step.Kind) {
            case FrameStepKind::SceneLoads: Scenes_.FinishPending(); break;
            case FrameStepKind::Starts: RunStarts(); break;
            case FrameStepKind::InitializationPhase:
                if (Battle_ != nullptr) GuardedPhase("Initialization", [&] { Battle_->Initialization(); });
                break;
            case FrameStepKind::SimulationPhase:
                // With a battle set, its simulation triggers the fixed updates through the hook.
                // Without one, the engine takes the due steps from its own clock, so a frame uses
                // one of the two ways.
                if (Battle_ != nullptr)
                    GuardedPhase("Simulation", [&] { Battle_->Simulation(FixedHook_); });
                else
                    RunOwnFixedSteps();
                break;
            case FrameStepKind::FixedUpdates: break;  // inside the simulation phase, through FixedHook_
            case FrameStepKind::Updates: RunUpdates(); break;
            case FrameStepKind::RoutineResumes: Routines_.ResumeAll(); break;
            case FrameStepKind::LateUpdates: RunLateUpdates(); break;
            case FrameStepKind::PresentationPhase:
                if (Battle_ != nullptr) GuardedPhase("Presentation", [&] { Battle_->Presentation(); });
                break;
            case FrameStepKind::Destroys: FinishDestroys(); break;
        }
        if (StepTiming_) StepNs_[static_cast<size_t>(step.Kind)] += NanosecondsSince(begin);
    }
    // Comes after the last step, so the callbacks of this frame run before its input is closed.
    Input_.EndFrame();
    InFrame_ = false;
}

// ---------------------------------------------------------------------------------------------
// Between frames

void Engine::SetResolution(int32_t width, int32_t height, bool fullScreen) {
    // A refused call leaves the width, the height and the full-screen flag as they were.
    if (width <= 0 || height <= 0) {
        EngineLog::Error(fmt::format("SetResolution {}x{}: width and height must be positive", width, height));
        return;
    }
    Display_.ScreenWidth = width;
    Display_.ScreenHeight = height;
    Display_.FullScreen = fullScreen;
}

// Tells enabled components about a change of focus; a repeated value is ignored. The length is
// taken first, so components registered by a callback are not told, and entries are read by index
// because the list may grow.
void Engine::SetApplicationFocus(bool hasFocus) {
    if (Focused_ == hasFocus) return;
    Focused_ = hasFocus;
    const size_t count = Live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *Live_[i];
        if (c.EnabledNow_ && !c.Destroyed_) Guarded(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(hasFocus); });
    }
}

// Works like SetApplicationFocus, with its own flag, so focus and pause can change independently.
void Engine::SetApplicationPause(bool paused) {
    if (Paused_ == paused) return;
    Paused_ = paused;
    const size_t count = Live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *Live_[i];
        if (c.EnabledNow_ && !c.Destroyed_) Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    }
}

void Engine::Quit() {
    if (InFrame_) {
        // Tearing everything down under a running callback would pull the frame from under it.
        EngineLog::Warning("Quit called during a frame: recorded as a quit request");
        RequestQuit();
        return;
    }
    // A second call does nothing, so OnApplicationQuit is sent in one pass.
    if (Quitting_) return;
    Quitting_ = true;
    // This pass comes before any destroy, so a component can still reach the other objects while
    // it handles OnApplicationQuit.
    const size_t count = Live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *Live_[i];
        if (c.EnabledNow_ && !c.Destroyed_) Guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
    }
    // Top-level objects are enough, since each Destroy takes its subtree along. Templates are left
    // out and get no destroy callbacks.
    for (SceneObject* o : [&] {
             std::vector<SceneObject*> roots;
             for (const auto& obj : Objects_)
                 if (!obj->IsTemplate() && !obj->IsDestroyed() && obj->GetTransform().Parent() == nullptr)
                     roots.push_back(obj.get());
             return roots;
         }())
        Destroy(o);
    // Delivers OnDisable and OnDestroy now, as no later frame is relied on to do it. Routines are
    // cleared afterwards, which also covers those started by these callbacks.
    FinishDestroys();
    Routines_.Clear();
}

}  // namespace platform::engine

