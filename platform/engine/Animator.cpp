/*
 * Keeps parameters and states in vectors, each beside a vector of name hashes in the same order,
 * and works out every frame which state is shown and how far into its clip it is. Declaring a
 * parameter or state refreshes cached indices; the setters and getters look names up through Find,
 * while Step reads the cached indices and compares no names. Play records the requested state and
 * a restart flag, which the next Step uses up.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/Engine.h"

namespace platform::engine {
namespace {

constexpr PropertyName kAttack{"Attack"};
constexpr PropertyName kInMove{"InMove"};
constexpr PropertyName kRun{"Run"};
constexpr PropertyName kMoveSpeedFactor{"MoveSpeedFactor"};
constexpr PropertyName kAttackTrigger{"AttackTrigger"};

}  // namespace

void Animator::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    // Bools and triggers are stored as exactly 0 or 1, so a default of 0.5 becomes 1 for them; a
    // float keeps its value.
    if (type != AnimatorParameterType::Float) defaultValue = defaultValue != 0 ? 1.0f : 0.0f;
    const PropertyName key{name};
    for (size_t i = 0; i < Parameters_.size(); ++i)
        if (ParameterHashes_[i] == key.Hash && Parameters_[i].Name == name) {
            Parameters_[i].Type = type;
            Parameters_[i].Value = defaultValue;
            // The place is the same but the type may not be: redeclaring "Attack" from bool to
            // float must drop its slot to -1, or Step would read the float as a bool.
            FindStepSlots();
            return;
        }
    // Both vectors grow together, since every lookup takes index i to mean the same parameter in
    // each.
    ParameterHashes_.push_back(key.Hash);
    Parameters_.push_back({std::move(name), type, defaultValue});
    FindStepSlots();
}

// The hash rejects most entries cheaply and the name comparison settles collisions. The result
// points into Parameters_, so it must not be kept across AddParameter, which may move the
// elements.
AnimatorParameter* Animator::FindListed(PropertyName name, AnimatorParameterType type) {
    for (size_t i = 0; i < Parameters_.size(); ++i) {
        AnimatorParameter& p = Parameters_[i];
        if (ParameterHashes_[i] == name.Hash && p.Type == type && p.Name == name.Name) return &p;
    }
    return nullptr;
}

// Stores indices rather than pointers, so they survive a reallocation and stay right when
// ResetFrom copies them along with the lists.
void Animator::FindStepSlots() {
    auto at = [&](PropertyName name, AnimatorParameterType type) {
        const AnimatorParameter* p = FindListed(name, type);
        return p != nullptr ? static_cast<int32_t>(p - Parameters_.data()) : -1;
    };
    Slots_.Attack = at(kAttack, AnimatorParameterType::Bool);
    Slots_.InMove = at(kInMove, AnimatorParameterType::Bool);
    Slots_.MoveSpeedFactor = at(kMoveSpeedFactor, AnimatorParameterType::Float);
    Slots_.AttackTrigger = at(kAttackTrigger, AnimatorParameterType::Trigger);
    Slots_.AttackState = StateIndex(kAttack);
    Slots_.RunState = StateIndex(kRun);
}

AnimatorParameter* Animator::Find(PropertyName name, AnimatorParameterType type) {
    // The views set these every frame: a name whose hash is not one of them takes the walk.
    auto slot = [&](int32_t at, PropertyName known, AnimatorParameterType knownType) -> AnimatorParameter* {
        // A matching hash alone proves nothing: reading "Attack" as a float, or another name with
        // the same hash, still has to walk the list.
        if (type != knownType || name.Name != known.Name) return FindListed(name, type);
        // A slot of -1 already says the parameter is not declared with this type, so no walk is
        // needed.
        return at >= 0 ? &Parameters_[static_cast<size_t>(at)] : nullptr;
    };
    if (name.Hash == kInMove.Hash) return slot(Slots_.InMove, kInMove, AnimatorParameterType::Bool);
    if (name.Hash == kMoveSpeedFactor.Hash)
        return slot(Slots_.MoveSpeedFactor, kMoveSpeedFactor, AnimatorParameterType::Float);
    if (name.Hash == kAttack.Hash) return slot(Slots_.Attack, kAttack, AnimatorParameterType::Bool);
    if (name.Hash == kAttackTrigger.Hash)
        return slot(Slots_.AttackTrigger, kAttackTrigger, AnimatorParameterType::Trigger);
    return FindListed(name, type);
}

// Assigning member by member lets the vectors and strings reuse their capacity. Clock_ is left out
// because it belongs to this instance's own engine; a new member that holds state has to be added
// here by hand.
void Animator::ResetFrom(const Animator& source) {
    Parameters_ = source.Parameters_;
    ParameterHashes_ = source.ParameterHashes_;
    States_ = source.States_;
    StateHashes_ = source.StateHashes_;
    CurrentState_ = source.CurrentState_;
    CurrentIndex_ = source.CurrentIndex_;
    PlayCount_ = source.PlayCount_;
    Shown_ = source.Shown_;
    Restart_ = source.Restart_;
    StateTime = source.StateTime;
    Slots_ = source.Slots_;
}

const AnimatorParameter* Animator::Find(PropertyName name, AnimatorParameterType type) const {
    // The non-const Find writes nothing, and the result becomes pointer-to-const again on return.
    return const_cast<Animator*>(this)->Find(name, type);
}

bool Animator::HasParameter(PropertyName name, AnimatorParameterType type) const {
    return Find(name, type) != nullptr;
}

bool Animator::SetBool(PropertyName name, bool value) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Bool);
    if (p == nullptr) return false;
    p->Value = value ? 1.0f : 0.0f;
    return true;
}

// False also when the bool is not declared; HasParameter tells the two apart.
bool Animator::GetBool(PropertyName name) const {
    const AnimatorParameter* p = Find(name, AnimatorParameterType::Bool);
    return p != nullptr && p->Value != 0;
}

bool Animator::SetFloat(PropertyName name, float value) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Float);
    if (p == nullptr) return false;
    p->Value = value;
    return true;
}

float Animator::GetFloat(PropertyName name) const {
    const AnimatorParameter* p = Find(name, AnimatorParameterType::Float);
    return p != nullptr ? p->Value : 0.0f;
}

// Stays set until ResetTrigger or, for "AttackTrigger", the next Step; setting it twice before
// then counts once.
bool Animator::SetTrigger(PropertyName name) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Trigger);
    if (p == nullptr) return false;
    p->Value = 1;
    return true;
}

bool Animator::ResetTrigger(PropertyName name) {
    AnimatorParameter* p = Find(name, AnimatorParameterType::Trigger);
    if (p == nullptr) return false;
    p->Value = 0;
    return true;
}

bool Animator::IsTriggerSet(PropertyName name) const {
    const AnimatorParameter* p = Find(name, AnimatorParameterType::Trigger);
    return p != nullptr && p->Value != 0;
}

void Animator::AddState(std::string name) {
    // A duplicate name is ignored, so indices already handed out keep their meaning.
    if (HasState(name)) return;
    StateHashes_.push_back(PropertyName::HashOf(name));
    States_.push_back(std::move(name));
    FindStepSlots();
}

bool Animator::HasState(PropertyName name) const { return StateIndex(name) >= 0; }

bool Animator::Play(PropertyName state) {
    const int32_t at = StateIndex(state);
    if (at < 0) return false;
    CurrentState_ = std::string(state.Name);
    CurrentIndex_ = at;
    StateTime = 0;
    // Needed even when the same state is played again: Step would otherwise see no change of state
    // and let the clip run on.
    Restart_ = true;
    ++PlayCount_;
    return true;
}

int32_t Animator::StateIndex(PropertyName name) const {
    for (size_t i = 0; i < States_.size(); ++i)
        if (StateHashes_[i] == name.Hash && States_[i] == name.Name) return static_cast<int32_t>(i);
    return -1;
}

// Picks the shown state by priority, then moves its time. With "InMove" set, a "Run" state and a
// factor of 1.5, a dt of 0.02 advances StateTime by 0.03.
void Animator::Step(float dt) {
    auto on = [&](int32_t at) { return at >= 0 && Parameters_[static_cast<size_t>(at)].Value != 0; };
    // If the bool is set but no "Attack" state exists, this stays -1 and the choice falls through
    // to the cases below.
    int32_t shown = on(Slots_.Attack) ? Slots_.AttackState : -1;
    float speed = 1;
    if (shown < 0 && on(Slots_.InMove)) {
        shown = Slots_.RunState;
        const int32_t factor = Slots_.MoveSpeedFactor;
        // A factor of zero or less is ignored and the clip runs at normal speed.
        if (shown >= 0 && factor >= 0 && Parameters_[static_cast<size_t>(factor)].Value > 0)
            speed = Parameters_[static_cast<size_t>(factor)].Value;
    }
    // The state played last is always one of the states (Play takes no other, none is ever removed).
    if (shown < 0) shown = CurrentIndex_;
    // CurrentIndex_ is -1 until the first Play, so the first declared state stands in.
    if (shown < 0 && !States_.empty()) shown = 0;
    // Shown_ still holds the previous step's state here, so it may only be overwritten after this
    // comparison.
    bool restart = Restart_ || shown != Shown_;
    if (Slots_.AttackTrigger >= 0) {
        float& trigger = Parameters_[static_cast<size_t>(Slots_.AttackTrigger)].Value;
        if (trigger != 0) {
            trigger = 0;  // a trigger is used up by the transition it fires
            // The trigger is cleared whichever state is shown, but it restarts the clip only while
            // the attack state is.
            restart = restart || (shown >= 0 && shown == Slots_.AttackState);
        }
    }
    Restart_ = false;
    Shown_ = shown;
    // A clip that begins this frame shows its first frame in this frame.
    StateTime = restart ? 0 : StateTime + dt * speed;
}

void Animator::OnCreate() { Clock_ = &GetEngine().Clock(); }

// Before OnCreate has stored the clock, it is fetched through the engine.
void Animator::LateUpdate() { Step((Clock_ != nullptr ? *Clock_ : GetEngine().Clock()).DeltaTime()); }

}  // namespace platform::engine
