/*
 * Passes calls on to the owning scene object and its engine, so most need an attached component;
 * SetEnabled and IsActiveAndEnabled also cope without one.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

Component::~Component() {
    // The token is shared and can outlive the component, so its holders can still see that it
    // died.
    if (Life_) Life_->Alive = false;
}

Transform& Component::GetTransform() const { return Object_->GetTransform(); }

Engine& Component::GetEngine() const { return Object_->GetEngine(); }

void Component::SetEnabled(bool enabled) {
    if (Enabled_ == enabled) return;
    Enabled_ = enabled;
    if (Object_ != nullptr && !IsDestroyed()) Object_->GetEngine().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return Enabled_ && !IsDestroyed() && Object_ != nullptr && Object_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Template objects run nothing; the caller gets an empty handle.
    if (Object_->IsTemplate()) return {};
    return GetEngine().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { GetEngine().Routines().Stop(handle); }

void Component::StopAllRoutines() { GetEngine().Routines().StopOwnedBy(this); }

}  // namespace platform::engine
