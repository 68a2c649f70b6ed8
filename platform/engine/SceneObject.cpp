/*
 * Keeps an object's own state and passes the changes that affect the running scene to the Engine
 * through its On... hooks. References held elsewhere share the life tokens, so clearing Alive
 * kills them at once while the memory may stay. On a pooled instance, AddComponent asks TakeSpare
 * for an old component first, and Attach adopts it just like a new one.
 */
#include "platform/engine/SceneObject.h"

#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::engine {

SceneObject::SceneObject(Engine* engine, std::string name, bool isTemplate)
    : Engine_(engine), Name_(std::move(name)), IsTemplate_(isTemplate) {}

SceneObject::~SceneObject() {
    // Tokens can outlive the object, so they are cleared here for whoever still holds one.
    Life_->Alive = false;
    for (auto& c : Components_)
        if (c->Life_) c->Life_->Alive = false;
}

void SceneObject::SetActive(bool active) {
    if (ActiveSelf_ == active) return;
    ActiveSelf_ = active;
    if (!IsDestroyed()) Engine_->OnActiveChanged(*this);
}

void SceneObject::SetKeptAlive(bool keep) {
    if (IsTemplate_) return;
    KeptAlive_ = keep;
}

SceneId SceneObject::Scene() const {
    // The top-level ancestor decides, so a keep flag set on a child alone changes nothing here.
    const SceneObject& root = Transform_.Root().Object();
    return root.KeptAlive_ ? 0 : root.Scene_;
}

SceneObject::PoolLink& SceneObject::Pool() {
    if (!Pool_) Pool_ = std::make_unique<PoolLink>();
    return *Pool_;
}

void SceneObject::Attach(std::unique_ptr<Component> component, const Component::CopyOps* ops) {
    Component& c = *component;
    c.Object_ = this;
    c.Ops_ = ops;
    if (!c.Life_) c.Life_ = std::make_shared<LifeToken>();
    // Stored even when the object is destroyed, because AddComponent returns a reference to it.
    Components_.push_back(std::move(component));
    if (IsDestroyed()) {
        EngineLog::Error("AddComponent on '" + Name_ + "': the object is destroyed");
        c.Life_->Alive = false;
        c.Destroyed_ = true;
        return;
    }
    Engine_->OnAttached(*this, c);
}

std::unique_ptr<Component> SceneObject::TakeSpare(const std::type_info& type) {
    if (!Pool_) return nullptr;
    std::vector<std::unique_ptr<Component>>& spares = Pool_->Spares;
    for (size_t i = 0; i < spares.size(); ++i) {
        const Component& kept = *spares[i];
        // Exact type only: AddComponent rebuilds a T in this storage, which a derived type would
        // not fit.
        if (typeid(kept) != type) continue;
        std::unique_ptr<Component> spare = std::move(spares[i]);
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
        // References to the component it was stay dead.
        spare->Life_->Alive = true;
        ++spare->Life_->Generation;
        return spare;
    }
    return nullptr;
}

void SceneObject::RemoveComponent(Component& component) {
    if (component.Object_ != this || component.IsDestroyed()) return;
    Engine_->OnRemoved(component);
}

std::vector<Component*> SceneObject::Components() const {
    std::vector<Component*> out;
    for (const auto& c : Components_)
        if (!c->IsDestroyed()) out.push_back(c.get());
    return out;
}

}  // namespace platform::engine
