// The battle frame as the engine loop sees it: three phases, called at their places in the frame
// list. The simulation phase runs the fixed-step group once per fixed step itself and calls the hook
// it is given before each of those runs; the engine puts its fixed-step callbacks there.
#pragma once

namespace platform::engine {

class FixedStepHook {
public:
    virtual void BeforeFixedStep() = 0;

protected:
    ~FixedStepHook() = default;
};

class BattlePhases {
public:
    virtual ~BattlePhases() = default;
    virtual void Initialization() = 0;
    virtual void Simulation(FixedStepHook& beforeEachFixedStep) = 0;
    virtual void Presentation() = 0;
};

}  // namespace platform::engine
