/*
 * Drives a world through one frame as three phases run in order: initialization, simulation and
 * presentation. The constructor creates the phase groups and the engine's own steps in the world
 * and keeps pointers to them. World time is shared state: WorldClockStep copies it from the clock
 * resource, and FixedStepGroup replaces it for each fixed step, then puts the frame's time back.
 * The order listing walks the same system tree and returns it as indented text.
 */
#include "platform/ecs/FrameRunner.h"

#include <fmt/format.h>

#include "platform/engine/WorldClock.h"

namespace platform::ecs {

using platform::engine::WorldClock;

// Without a clock resource the world keeps the time it already has.
void WorldClockStep::OnUpdate() {
    World& w = GetWorld();
    if (const WorldClock* clock = w.GetResource<WorldClock>()) w.SetTime({clock->ElapsedTime(), clock->DeltaTime()});
}

void FixedStepGroup::OnUpdate() {
    World& w = GetWorld();
    WorldClock* clock = w.GetResource<WorldClock>();
    const WorldTime frameTime = w.Time();
    // Read before TakeFixedSteps; the loop then advances its own copy, in double. From 1.0 with a
    // step of 0.02, three steps show the children 1.02, 1.04 and 1.06. Zero steps skip the
    // children for this frame.
    double elapsed = clock ? clock->FixedElapsedTime() : frameTime.ElapsedTime;
    const uint32_t steps = clock ? clock->TakeFixedSteps() : 1;
    const float step = clock ? clock->FixedDeltaTime() : frameTime.DeltaTime;
    const double stepD = clock ? WorldClock::ToSecondsD(clock->FixedDeltaTicks()) : frameTime.DeltaTime;
    LastSteps_ = steps;
    for (uint32_t i = 0; i < steps; ++i) {
        elapsed += stepD;
        // Time is set first, so both hooks and the children see this step's time.
        w.SetTime({elapsed, step});
        if (EngineHook_) EngineHook_->BeforeFixedStep();
        if (BeforeStep_) BeforeStep_(i);
        SystemGroup::OnUpdate();
    }
    // Systems that run after this group must see the frame's time and delta, not the last fixed
    // step's.
    w.SetTime(frameTime);
}

// The world must keep these systems at fixed addresses while the runner uses them.
FrameRunner::FrameRunner(World& world) : World_(&world) {
    Initialization_ = &world.CreateSystem<EngineGroup>("initialization phase");
    Simulation_ = &world.CreateSystem<EngineGroup>("simulation phase");
    Presentation_ = &world.CreateSystem<EngineGroup>("presentation phase");
    auto step = [&](const char* name) { return &world.CreateSystem<EngineStep>(name); };
    auto group = [&](const char* name) { return &world.CreateSystem<EngineGroup>(name); };
    Steps_.BeginInitializationCommands = step("begin-of-initialization command-buffer point");
    Steps_.WorldClockUpdate = &world.CreateSystem<WorldClockStep>();
    Steps_.SceneStreaming = group("scene streaming group");
    Steps_.BlobRetention = step("shared-blob retention step");
    Steps_.AllocatorReset = step("per-frame allocator reset");
    Steps_.EndInitializationCommands = step("end-of-initialization command-buffer point");
    Steps_.BeginSimulationCommands = step("begin-of-simulation command-buffer point");
    Steps_.FixedStep = &world.CreateSystem<FixedStepGroup>();
    Steps_.VariableRate = group("variable-rate group");
    Steps_.SceneObjectSync = step("sync of scene objects attached to entities");
    Steps_.Transform = group("transform group");
    Steps_.PhysicsSmoothing = step("physics motion smoothing");
    Steps_.ParentLink = &world.CreateSystem<ParentLinkStep>();
    Steps_.WorldMatrix = &world.CreateSystem<WorldMatrixStep>();
    Steps_.SceneObjectTransformSync = step("transform sync of scene objects attached to entities");
    Steps_.LateSimulation = group("late-simulation group");
    Steps_.PhysicsDebugDisplay = group("physics debug display group");
    Steps_.EndSimulationCommands = step("end-of-simulation command-buffer point");
    Steps_.EntityRendering = step("entity rendering");
}

void FrameRunner::Simulation(platform::engine::FixedStepHook& beforeEachFixedStep) {
    Steps_.FixedStep->SetEngineHook(&beforeEachFixedStep);
    RunSimulation();
    // The group holds only a pointer to the caller's hook, so it is dropped before returning; a
    // later RunFrame does not call it.
    Steps_.FixedStep->SetEngineHook(nullptr);
}

void FrameRunner::RunFrame() {
    // Comes before the phases, so that WorldClockStep copies this frame's values.
    if (WorldClock* clock = World_->GetResource<WorldClock>()) clock->BeginFrame();
    RunInitialization();
    RunSimulation();
    RunPresentation();
}

namespace {
// Position 0 marks a root and prints no number; children count from 1. A phase's third child
// prints as two spaces, "3 ", then its name.
void List(const SystemBase& s, int depth, int position, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    if (position > 0) out += fmt::format("{} ", position);
    out += s.Name();
    if (s.IsEngine()) out += " [engine]";
    if (!s.Needs().empty()) {
        out += " needs ";
        for (size_t i = 0; i < s.Needs().size(); ++i) {
            if (i) out += ", ";
            out += TypeInfoOf(s.Needs()[i]).Name;
        }
    }
    out += '\n';
    if (s.Kind() == SystemKind::Group) {
        const auto& g = static_cast<const SystemGroup&>(s);
        int i = 0;
        for (const SystemBase* c : g.Children()) List(*c, depth + 1, ++i, out);
    }
}
}  // namespace

std::string FrameRunner::OrderListing() const {
    std::string out;
    List(*Initialization_, 0, 0, out);
    List(*Simulation_, 0, 0, out);
    List(*Presentation_, 0, 0, out);
    return out;
}

}  // namespace platform::ecs
