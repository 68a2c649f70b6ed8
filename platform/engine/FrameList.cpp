/*
 * Holds the frame order as one constant table and renders it as text. The accessor and the printer
 * read the same rows, so the printed order cannot drift from the one handed out.
 */
#include "platform/engine/FrameList.h"

#include <array>
#include <fmt/format.h>

namespace platform::engine {
namespace {

// Row order is the order handed out. A nested row must directly follow the step it runs inside, as
// fixed steps follow the simulation phase. A new row needs the array size raised too; a size
// beyond the rows given would leave null names.
constexpr std::array<FrameStep, 10> kFrame{{
    {FrameStepKind::SceneLoads, "scene loads", "ready single and additive loads finish, then their completion callbacks", false},
    {FrameStepKind::Starts, "starts", "Start of every component that became active since the last frame, in creation order", false},
    {FrameStepKind::InitializationPhase, "Initialization phase", "the battle's initialization phase", false},
    {FrameStepKind::SimulationPhase, "Simulation phase", "the battle's simulation phase", false},
    {FrameStepKind::FixedUpdates, "fixed steps", "per 0.02 s step: FixedUpdate in creation order, then the battle's fixed-step group (no battle: the engine takes the steps)", true},
    {FrameStepKind::Updates, "updates", "Update in creation order", false},
    {FrameStepKind::RoutineResumes, "routine resumes", "routines whose wait is over, in start order", false},
    {FrameStepKind::LateUpdates, "late updates", "LateUpdate in creation order", false},
    {FrameStepKind::PresentationPhase, "Presentation phase", "the battle's presentation phase", false},
    {FrameStepKind::Destroys, "end-of-frame destroys", "OnDisable then OnDestroy of everything destroyed this frame, in destroy order, parents before children; then it goes", false},
}};

}  // namespace

// The view stays valid because the table has static storage.
std::span<const FrameStep> EngineFrameList() { return kFrame; }

std::string PrintEngineFrameList() {
    std::string out = "engine frame\n";
    int number = 0;
    for (const FrameStep& s : kFrame) {
        // Nested rows take no number: the simulation phase prints as 4, fixed steps as a dash,
        // updates as 5.
        if (s.Nested)
            out += fmt::format("     - {}: {}\n", s.Name, s.What);
        else
            out += fmt::format("{:>3}. {}: {}\n", ++number, s.Name, s.What);
    }
    // These callbacks belong to no single row, so their text is kept by hand here.
    out += "at once: OnCreate and OnEnable when a component becomes active, OnDisable when it becomes inactive\n";
    out += "between frames: OnApplicationFocus, OnApplicationPause when the platform reports a change; "
           "OnApplicationQuit once at quit\n";
    return out;
}

}  // namespace platform::engine
