// The frame of an entity world: three phases run in this order every frame (initialization,
// simulation, presentation), each a group whose members are placed by the world's owner in a
// fixed order. The runner also makes the engine's own steps; the owner places them in the order
// too. The engine loop may run the phases one by one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/BattlePhases.h"

namespace platform::ecs {

// Copies the engine clock (the world's WorldClock resource) into the world's time.
class WorldClockStep : public SystemBase {
public:
    explicit WorldClockStep(std::string name = "world clock update")
        : SystemBase(std::move(name), SystemKind::System, true) {}

protected:
    void OnUpdate() override;
};

// Runs its members once per fixed step the engine clock has accumulated, with the world's
// DeltaTime set to the step inside; the hook runs right before each pass.
class FixedStepGroup : public SystemGroup {
public:
    using Hook = std::function<void(uint32_t step)>;
    explicit FixedStepGroup(std::string name = "fixed-step physics group") : SystemGroup(std::move(name), true) {}
    void SetBeforeStep(Hook hook) { BeforeStep_ = std::move(hook); }
    // The engine's hook, called before the function hook; null for none.
    void SetEngineHook(platform::engine::FixedStepHook* hook) { EngineHook_ = hook; }
    // Passes run in the last frame.
    uint32_t LastStepCount() const { return LastSteps_; }

protected:
    void OnUpdate() override;

private:
    Hook BeforeStep_;
    platform::engine::FixedStepHook* EngineHook_ = nullptr;
    uint32_t LastSteps_ = 0;
};

struct EngineSteps {
    EngineStep* BeginInitializationCommands;
    WorldClockStep* WorldClockUpdate;
    EngineGroup* SceneStreaming;
    EngineStep* BlobRetention;
    EngineStep* AllocatorReset;
    EngineStep* EndInitializationCommands;
    EngineStep* BeginSimulationCommands;
    FixedStepGroup* FixedStep;
    EngineGroup* VariableRate;
    EngineStep* SceneObjectSync;
    EngineGroup* Transform;
    EngineStep* PhysicsSmoothing;
    ParentLinkStep* ParentLink;
    WorldMatrixStep* WorldMatrix;
    EngineStep* SceneObjectTransformSync;
    EngineGroup* LateSimulation;
    EngineGroup* PhysicsDebugDisplay;
    EngineStep* EndSimulationCommands;
    EngineStep* EntityRendering;
};

class FrameRunner final : public platform::engine::BattlePhases {
public:
    explicit FrameRunner(World& world);

    World& GetWorld() const { return *World_; }
    SystemGroup& InitializationPhase() const { return *Initialization_; }
    SystemGroup& SimulationPhase() const { return *Simulation_; }
    SystemGroup& PresentationPhase() const { return *Presentation_; }
    const EngineSteps& Steps() const { return Steps_; }

    void RunInitialization() { Initialization_->Update(); }
    void RunSimulation() { Simulation_->Update(); }
    void RunPresentation() { Presentation_->Update(); }
    // The engine's fixed-step callbacks: run right before each pass of the fixed-step group.
    void SetBeforeFixedStep(FixedStepGroup::Hook hook) { Steps_.FixedStep->SetBeforeStep(std::move(hook)); }
    // Starts the engine clock's next frame (when the world has one), then runs the three phases.
    // An engine loop that owns the clock calls the phases through BattlePhases instead.
    void RunFrame();

    // BattlePhases: the engine loop's view. The world's WorldClock resource must be the engine's
    // clock, whose fixed steps the simulation phase takes.
    void Initialization() override { RunInitialization(); }
    void Simulation(platform::engine::FixedStepHook& beforeEachFixedStep) override;
    void Presentation() override { RunPresentation(); }

    // One line per member, indented by depth: position, name, and the needs of systems.
    std::string OrderListing() const;

private:
    World* World_;
    SystemGroup* Initialization_;
    SystemGroup* Simulation_;
    SystemGroup* Presentation_;
    EngineSteps Steps_{};
};

}  // namespace platform::ecs
