#include "platform/engine/Animator.h"

#include <algorithm>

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
    ++PlayCount_;
    return true;
}

}  // namespace platform::engine
