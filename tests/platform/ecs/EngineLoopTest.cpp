// The frame runner attached to the engine's loop: the engine's clock drives the fixed steps and
// the engine's fixed-step callbacks run right before each pass of the fixed-step group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ecs/FrameRunner.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

using namespace platform::ecs;

namespace {

std::vector<std::string>* gTrace = nullptr;

class FixedCallback : public platform::engine::Component {
public:
    void FixedUpdate() override { gTrace->push_back("callback"); }
};

class FixedSystem : public SystemBase {
protected:
    void OnUpdate() override { gTrace->push_back("system " + std::to_string(DeltaTime())); }
};

}  // namespace

TEST(EngineLoopTest, EngineFixedCallbacksRunBeforeEachFixedPass) {
    std::vector<std::string> trace;
    gTrace = &trace;
    platform::engine::WorldClockSettings clock;
    clock.FrameStep = 0.04;
    platform::engine::Engine engine({}, clock);
    engine.CreateObject("driver").AddComponent<FixedCallback>();

    World w;
    w.SetResource(&engine.Clock());
    FrameRunner runner(w);
    runner.SimulationPhase().Add(*runner.Steps().FixedStep);
    runner.Steps().FixedStep->Add(w.CreateSystem<FixedSystem>());
    engine.AttachBattle(&runner);
    engine.RunFrame();
    engine.AttachBattle(nullptr);
    gTrace = nullptr;
    const std::string step = "system " + std::to_string(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"callback", step, "callback", step}));
}
