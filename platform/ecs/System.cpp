#include "platform/ecs/System.h"

namespace platform::ecs {

SystemBase::~SystemBase() = default;

CommandBuffer& SystemBase::Commands() {
    if (!Commands_) Commands_ = std::make_unique<CommandBuffer>(*World_);
    return *Commands_;
}

void SystemBase::Update() {
    if (!ShouldRun()) return;
    ++UpdateCount_;
    OnUpdate();
    if (Commands_ && !Commands_->IsEmpty()) Commands_->Playback();
}

void SystemGroup::OnUpdate() {
    for (SystemBase* child : Children_) child->Update();
}

}  // namespace platform::ecs
