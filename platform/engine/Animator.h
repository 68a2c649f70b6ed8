// An animation controller as data: declared bool, float and trigger parameters, the state names of
// its first layer and the state playing. Setting a parameter that is not declared with that type
// fails (false) and changes nothing, so callers can log it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/PropertyName.h"

namespace platform::engine {

class WorldClock;

enum class AnimatorParameterType : uint8_t { Bool, Float, Trigger };

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Bool;
    float Value = 0;  // bools and triggers: 0 or 1
    friend bool operator==(const AnimatorParameter&, const AnimatorParameter&) = default;
};

class Animator : public Component {
public:
    // Declaring again changes the type and the default value.
    void AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0);
    bool HasParameter(PropertyName name, AnimatorParameterType type) const;
    const std::vector<AnimatorParameter>& Parameters() const { return Parameters_; }

    bool SetBool(PropertyName name, bool value);
    bool GetBool(PropertyName name) const;
    bool SetFloat(PropertyName name, float value);
    float GetFloat(PropertyName name) const;
    bool SetTrigger(PropertyName name);
    bool ResetTrigger(PropertyName name);
    bool IsTriggerSet(PropertyName name) const;

    void AddState(std::string name);
    bool HasState(PropertyName name) const;
    const std::vector<std::string>& States() const { return States_; }
    // Plays the state from its start; false (nothing changes) when the first layer has no such state.
    bool Play(PropertyName state);
    const std::string& CurrentState() const { return CurrentState_; }

    // The state on screen: "Attack" while the bool "Attack" is set, else "Run" while "InMove" is,
    // else the state played last, else the first; -1 without states. Its clip starts over whenever
    // it becomes the shown state, when it is played again, and when "AttackTrigger" fires.
    int32_t ShownState() const { return Shown_; }
    // Seconds into the shown state's clip; the run clip goes at "MoveSpeedFactor".
    float StateTime = 0;
    // One frame of dt seconds (the engine does it late in every frame, headless too).
    void Step(float dt);
    // How many times Play switched or restarted a state.
    uint32_t PlayCount() const { return PlayCount_; }
    // What copying source gives, keeping this one's memory (a reused instance).
    void ResetFrom(const Animator& source);

protected:
    void OnCreate() override;
    void LateUpdate() override;

private:
    // Where the step's parameters and states are (-1: not declared with the type the step reads),
    // found again whenever a parameter or a state is declared: every view's animator steps every
    // frame, and its lists never change once it is set up.
    struct StepSlots {
        int32_t Attack = -1;           // bool "Attack"
        int32_t InMove = -1;           // bool "InMove"
        int32_t MoveSpeedFactor = -1;  // float "MoveSpeedFactor"
        int32_t AttackTrigger = -1;    // trigger "AttackTrigger"
        int32_t AttackState = -1;      // state "Attack"
        int32_t RunState = -1;         // state "Run"
    };
    void FindStepSlots();
    // The walk over the list. Find takes the step's own parameters from their slots instead (the
    // views set two of them every frame) and walks for any other name.
    AnimatorParameter* FindListed(PropertyName name, AnimatorParameterType type);

    int32_t StateIndex(PropertyName name) const;
    AnimatorParameter* Find(PropertyName name, AnimatorParameterType type);
    const AnimatorParameter* Find(PropertyName name, AnimatorParameterType type) const;

    std::vector<AnimatorParameter> Parameters_;
    std::vector<uint64_t> ParameterHashes_;  // in the order of Parameters_
    std::vector<std::string> States_;
    std::vector<uint64_t> StateHashes_;
    std::string CurrentState_;
    int32_t CurrentIndex_ = -1;  // CurrentState_'s place in States_
    uint32_t PlayCount_ = 0;
    int32_t Shown_ = -1;
    bool Restart_ = false;  // played since the last step
    StepSlots Slots_;
    // The owner's clock, kept from OnCreate on so that the late update does not go through the
    // object (one more scattered line a view a frame); null before.
    const WorldClock* Clock_ = nullptr;
};

}  // namespace platform::engine
