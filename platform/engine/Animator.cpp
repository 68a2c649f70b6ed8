#include "platform/engine/Animator.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace platform::engine {

void Animator::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    auto it = std::find_if(Parameters_.begin(), Parameters_.end(), [&](const auto& p) { return p.Name == name; });
    if (type != AnimatorParameterType::Float) defaultValue = defaultValue != 0 ? 1.0f : 0.0f;
    if (it != Parameters_.end()) {
        it->Type = type;
        it->Value = defaultValue;
    } else {
        Parameters_.push_back({std::move(name), type, defaultValue});
    }
}

void Animator::ResetFrom(const Animator& source) {
    Parameters_ = source.Parameters_;
    States_ = source.States_;
    CurrentState_ = source.CurrentState_;
    PlayCount_ = source.PlayCount_;
    Shown_ = source.Shown_;
    Restart_ = source.Restart_;
    StateTime = source.StateTime;
}

AnimatorParameter* Animator::Find(std::string_view name, AnimatorParameterType type) {
    auto it = std::find_if(Parameters_.begin(), Parameters_.end(),
                           [&](const auto& p) { return p.Name == name && p.Type == type; });
    return it != Parameters_.end() ? &*it : nullptr;
}

const AnimatorParameter* Animator::Find(std::string_view name, AnimatorParameterType type) const {
    return const_cast<Animator*>(this)->Find(name, type);
}

bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    return Find(name, type) != nullptr;
}

bool Animator::SetBool(std::string_view name, bool value) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Bool);
    if (p == nullptr) return false;
    p->Value = value ? 1.0f : 0.0f;
    return true;
}

bool Animator::GetBool(std::string_view name) const {
    const AnimatorParameter* p = Find(name, AnimatorParameterType::Bool);
    return p != nullptr && p->Value != 0;
}

bool Animator::SetFloat(std::string_view name, float value) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Float);
    if (p == nullptr) return false;
    p->Value = value;
    return true;
}

float Animator::GetFloat(std::string_view name) const {
    const AnimatorParameter* p = Find(name, AnimatorParameterType::Float);
    return p != nullptr ? p->Value : 0.0f;
}

bool Animator::SetTrigger(std::string_view name) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Trigger);
    if (p == nullptr) return false;
    p->Value = 1;
    return true;
}

bool Animator::ResetTrigger(std::string_view name) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Trigger);
    if (p == nullptr) return false;
    p->Value = 0;
    return true;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const AnimatorParameter* p = Find(name, AnimatorParameterType::Trigger);
    return p != nullptr && p->Value != 0;
}

void Animator::AddState(std::string name) {
    if (!HasState(name)) States_.push_back(std::move(name));
}

bool Animator::HasState(std::string_view name) const {
    return std::find(States_.begin(), States_.end(), name) != States_.end();
}

bool Animator::Play(std::string_view state) {
    if (!HasState(state)) return false;
    CurrentState_ = std::string(state);
    StateTime = 0;
    Restart_ = true;
    ++PlayCount_;
    return true;
}

int32_t Animator::StateIndex(std::string_view name) const {
    const auto it = std::find(States_.begin(), States_.end(), name);
    return it != States_.end() ? static_cast<int32_t>(it - States_.begin()) : -1;
}

void Animator::Step(float dt) {
    auto boolOn = [&](std::string_view name) {
        const AnimatorParameter* p = Find(name, AnimatorParameterType::Bool);
        return p != nullptr && p->Value != 0;
    };
    int32_t shown = boolOn("Attack") ? StateIndex("Attack") : -1;
    float speed = 1;
    if (shown < 0 && boolOn("InMove")) {
        shown = StateIndex("Run");
        const AnimatorParameter* factor = Find("MoveSpeedFactor", AnimatorParameterType::Float);
        if (shown >= 0 && factor != nullptr && factor->Value > 0) speed = factor->Value;
    }
    if (shown < 0 && !CurrentState_.empty()) shown = StateIndex(CurrentState_);
    if (shown < 0 && !States_.empty()) shown = 0;
    bool restart = Restart_ || shown != Shown_;
    if (AnimatorParameter* trigger = Find("AttackTrigger", AnimatorParameterType::Trigger); trigger && trigger->Value != 0) {
        trigger->Value = 0;  // a trigger is used up by the transition it fires
        restart = restart || (shown >= 0 && shown == StateIndex("Attack"));
    }
    Restart_ = false;
    Shown_ = shown;
    // A clip that begins this frame shows its first frame in this frame.
    StateTime = restart ? 0 : StateTime + dt * speed;
}

void Animator::LateUpdate() { Step(GetEngine().Clock().DeltaTime()); }

}  // namespace platform::engine
