/*
 * Wraps scene-object calls so that a null or destroyed object ends in an early return instead of
 * an engine call. Cloning and creation go on to the engine, searches walk the transform tree, and
 * the rest change activity, layers or a UI group's visibility. Nothing is cached here: each call
 * reads the current state of the scene, and the pointers returned refer to objects in it.
 */
#include "app/Utility/ObjectHelper.h"

#include "app/Debug/Dbg.h"

namespace app {

namespace {

bool Usable(const platform::engine::SceneObject* o) { return o != nullptr && !o->IsDestroyed(); }

platform::engine::SceneObject* LookupBelow(const platform::engine::Transform& t, std::string_view name) {
    // A child is compared before its own subtree, and that subtree is searched before the next
    // sibling. A destroyed child hides everything below it; inactive ones are still searched.
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        platform::engine::Transform& child = t.Child(i);
        if (child.Object().IsDestroyed()) continue;
        if (child.Object().Name() == name) return &child.Object();
        if (auto* hit = LookupBelow(child, name)) return hit;
    }
    return nullptr;
}

void SetLayerDown(platform::engine::Transform& t, int32_t layer) {
    t.Object().SetLayer(layer);
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        platform::engine::Transform& child = t.Child(i);
        // An inactive child ends the descent, so objects below it keep their old layer even if
        // they are themselves marked active.
        if (child.Object().ActiveSelf() && !child.Object().IsDestroyed()) SetLayerDown(child, layer);
    }
}

}  // namespace

ObjectHelper::SceneObject* ObjectHelper::InstantiateGo(const SceneObject* source) {
    if (!Usable(source)) return nullptr;
    return source->GetEngine().Instantiate(*source);
}

ObjectHelper::SceneObject* ObjectHelper::InstantiateGo(const SceneObject* source, Transform* parent) {
    return InstantiateGo(source, parent, false);
}

ObjectHelper::SceneObject* ObjectHelper::InstantiateGo(const SceneObject* source, Transform* parent,
                                                       bool worldPositionStays) {
    if (!Usable(source)) return nullptr;
    return source->GetEngine().Instantiate(*source, parent, worldPositionStays);
}

ObjectHelper::SceneObject* ObjectHelper::InstantiateGo(const SceneObject* source, platform::engine::float3 position,
                                                       platform::engine::quaternion rotation) {
    if (!Usable(source)) return nullptr;
    return source->GetEngine().Instantiate(*source, position, rotation);
}

ObjectHelper::SceneObject& ObjectHelper::CreateGameObject(platform::engine::Engine& engine) {
    return engine.CreateObject("New Game Object");
}

void ObjectHelper::DontDestroyOnSceneChanged(SceneObject* object) {
    if (Usable(object)) object->SetKeptAlive(true);
}

platform::engine::Animator* ObjectHelper::GetAnimator(SceneObject* object) {
    return Usable(object) ? object->GetComponent<platform::engine::Animator>() : nullptr;
}

bool ObjectHelper::TryAniSetBool(SceneObject* object, std::string_view name, bool value) {
    platform::engine::Animator* animator = GetAnimator(object);
    if (animator == nullptr) return false;
    // A non-null animator implies a usable object, so the warning can read its name.
    if (!animator->SetBool(name, value))
        Dbg::LogWarning("TryAniSetBool: '{0}' has no bool parameter '{1}'", object->Name(), name);
    return true;
}

ObjectHelper::SceneObject* ObjectHelper::Find(Target target, std::string_view path) {
    if (target.Value == nullptr) return nullptr;
    Transform* found = target.Value->Find(path);
    return found != nullptr && !found->Object().IsDestroyed() ? &found->Object() : nullptr;
}

ObjectHelper::SceneObject* ObjectHelper::Lookup(Target target, std::string_view name) {
    return target.Value == nullptr ? nullptr : LookupBelow(*target.Value, name);
}

std::vector<ObjectHelper::SceneObject*> ObjectHelper::LookupAll(Target target, std::string_view name) {
    std::vector<SceneObject*> out;
    if (target.Value == nullptr) return out;
    for (size_t i = 0; i < target.Value->ChildCount(); ++i) {
        Transform& child = target.Value->Child(i);
        if (child.Object().IsDestroyed()) continue;
        if (child.Object().Name() == name) out.push_back(&child.Object());
        // LookupBelow stops at its first hit, so a direct child adds at most two entries: a
        // matching child with two matching objects below it yields itself and the first of them.
        if (SceneObject* below = LookupBelow(child, name)) out.push_back(below);
    }
    return out;
}

void ObjectHelper::DestroyAllChild(SceneObject* object, std::string_view keepName) {
    if (!Usable(object)) return;
    Transform& t = object->GetTransform();
    std::vector<SceneObject*> doomed;
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        SceneObject& child = t.Child(i).Object();
        // The match is a case-sensitive substring test: keepName "Bg" also keeps "BgTop".
        // Collecting first means the indexing does not depend on what Destroy does to the child
        // list.
        if (keepName.empty() || child.Name().find(keepName) == std::string::npos) doomed.push_back(&child);
    }
    for (SceneObject* child : doomed) object->GetEngine().Destroy(child);
    t.DetachChildren();
}

void ObjectHelper::SetLayer(Transform* transform, int32_t layer) {
    // Only the top object's layer is compared, so when it already matches, descendants on another
    // layer stay there.
    if (transform == nullptr || transform->Object().IsDestroyed() || transform->Object().Layer() == layer) return;
    SetLayerDown(*transform, layer);
}

void ObjectHelper::SetActiveSafe(SceneObject* object, bool active) {
    if (Usable(object) && object->ActiveSelf() != active) object->SetActive(active);
}

bool ObjectHelper::SetActiveByCanvasGroup(platform::engine::UIGroup* group, bool active) {
    if (group == nullptr || group->IsDestroyed()) return false;
    // This comes before the opacity test, so an inactive object with Alpha 1 is activated although
    // the call then returns false.
    if (active && !group->Object().ActiveSelf()) group->Object().SetActive(true);
    // Any opacity above 0 counts as shown: showing a group at 0.3 returns false and leaves both
    // its opacity and its input flags as they were.
    const bool shown = group->Alpha > 0;
    if (shown == active) return false;
    group->Alpha = active ? 1.0f : 0.0f;
    group->BlocksRaycasts = active;
    group->Interactable = active;
    return true;
}

bool ObjectHelper::GetActiveState(const platform::engine::UIGroup* group) {
    // Reads opacity alone, so a group on an inactive object still reports true while its Alpha is
    // above 0.
    return group != nullptr && !group->IsDestroyed() && group->Alpha > 0;
}

}  // namespace app
