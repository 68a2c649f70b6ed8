// The engine frame as one ordered list: every callback kind, the battle's three phases, the routine
// resumes and the destroys, in the order the loop runs them. The loop walks this list; printing it
// gives the order a reader (or a golden test) can check.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform::engine {

enum class FrameStepKind {
    SceneLoads,            // loads that became ready finish (boundary of the frame)
    Starts,                // Start of components that became active since the last frame
    InitializationPhase,   // the battle's initialization phase
    SimulationPhase,       // the battle's simulation phase; its first bucket runs the fixed steps
    FixedUpdates,          // inside the simulation phase, once per fixed step, before the fixed-step group
    Updates,               // Update in creation order
    RoutineResumes,        // routines in start order
    LateUpdates,           // LateUpdate in creation order
    PresentationPhase,     // the battle's presentation phase
    Destroys,              // OnDisable, OnDestroy of everything destroyed this frame, then it goes
};
inline constexpr size_t kFrameStepKinds = static_cast<size_t>(FrameStepKind::Destroys) + 1;

struct FrameStep {
    FrameStepKind Kind;
    const char* Name;
    const char* What;
    bool Nested;  // runs inside the step before it
};

// The frame, in order.
std::span<const FrameStep> EngineFrameList();

// The frame list as text, one step a line, followed by the callbacks that arrive between frames.
std::string PrintEngineFrameList();

}  // namespace platform::engine
