/*
 * Updates a system, playing back its recorded commands before returning, and runs a group's
 * children through the same path.
 */
#include "platform/ecs/System.h"

namespace platform::ecs {

SystemBase::~SystemBase() = default;

CommandBuffer& SystemBase::Commands() {
    // Made on first use, which needs World_ set.
    if (!Commands_) Commands_ = std::make_unique<CommandBuffer>(*World_);
    return *Commands_;
}

void SystemBase::Update() {
    if (!ShouldRun()) return;
    ++UpdateCount_;
    UpdateObserver* observer = World_->GetResource<UpdateObserver>();
    if (observer) observer->Enter(*this);
    OnUpdate();
    if (Commands_ && !Commands_->IsEmpty()) {
        if (observer) observer->BeforePlayback(*this);
        Commands_->Playback();
    }
    if (observer) observer->Leave(*this);
}

void SystemGroup::OnUpdate() {
    // A child whose needs fail is skipped; later ones still run.
    for (SystemBase* child : Children_) child->Update();
}

}  // namespace platform::ecs
