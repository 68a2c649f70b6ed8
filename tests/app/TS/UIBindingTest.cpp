// The UI layer's bindings driven from a fixture script, with clicks from the engine's mouse.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Game/UILayer.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSEventChannel.h"
#include "app/TS/JSManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::MouseButton;
using platform::js::ScriptValue;

// A fixture that can't be opened gives an empty string.
std::string Fixture(const std::string& path) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class UIBindingTest : public ::testing::Test {
protected:
    // Static state from earlier tests is cleared first. The package must be loaded before the
    // frames run, since the bootstrap script builds its panel from it, and a test body therefore
    // starts with the panel already on the stage.
    void SetUp() override {
        JSManager::_paused = true;
        JavaScriptLauncher::inst = nullptr;
        JSEventChannel::SetSink({});
        UILayer::Clear();
        // A fatal failure here makes googletest skip the test body, but TearDown still runs.
        ASSERT_NE(UILayer::Packages.AddPackage("Small", Fixture("ui/Small.json")), nullptr);
        BuiltinScripts::Clear();
        BuiltinScripts::Add("scripts/bootstrap.mjs", Fixture("ts/ui/scripts/bootstrap.mjs"));
        E.CreateObject("main").AddComponent<JSManager>();
        JSManager::StartRun();
        for (int i = 0; i < 21; ++i) E.RunFrame();
    }
    void TearDown() override {
        // The engine quits while the UI layer and the scripts are still in place; the static parts
        // are cleared after it.
        E.Quit();
        BuiltinScripts::Clear();
        JSManager::_paused = true;
        JSEventChannel::SetSink({});
        UILayer::Clear();
    }
    // Hands over the lines recorded since the last call and leaves an empty list in the script's
    // global. An empty result can also mean that there is no running host.
    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        JavaScriptLauncher* host = JavaScriptLauncher::inst.Get();
        if (!host || !host->environment) return out;
        platform::js::ScriptObject global = host->environment->Global();
        ScriptValue trace = global.Get("trace");
        if (!trace.IsObject()) return out;
        for (const ScriptValue& line : trace.AsObject()->Elements()) out.push_back(line.ToText());
        global.Set("trace", ScriptValue(platform::js::StringList{}));
        return out;
    }
    // A left click at stage pixels, through the engine's mouse (screen origin bottom left).
    void ClickAt(float x, float y) {
        // Stage y counts down from the top while the mouse counts up from the bottom, so stage y
        // 150 becomes ScreenHeight - 150.
        E.Input().SetMousePosition({x, static_cast<float>(E.Display().ScreenHeight) - y, 0});
        E.Input().SetMouseButton(MouseButton::Left, true);
        // Press and release each get a frame of their own. With both set before one frame, only
        // the released state would be left to see.
        E.RunFrame();
        E.Input().SetMouseButton(MouseButton::Left, false);
        E.RunFrame();
    }
    // Declared before the engine, so it is destroyed after it and also takes in messages from the
    // engine's destruction.
    LogCapture Quiet;
    Engine E;
};

TEST_F(UIBindingTest, ScriptsBuildAndChangeObjectsOfAPackage) {
    // The lines follow the order of the script's calls. An unknown ease or a wrong argument gives
    // the script a message, and the lines after it show that the script carries on.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "panel Panel component 400x300",
                           "render 0 Item 0",
                           "render 1 Item 1",
                           "missing null null",
                           "same true",
                           "tween true",
                           "UITween.Alpha: argument 4: unknown ease Bouncy",
                           "UIStage.AddChild: argument 1: expected a UI object",
                           "disposed true 0",
                           "page menu true false",
                       }));
    // Exactly one child: the objects the script disposed of or failed to add must not be left on
    // the stage.
    ASSERT_EQ(UILayer::Stage.Root().Children().size(), 1u);
    platform::ui::UIObject& panel = *UILayer::Stage.Root().Children()[0];
    EXPECT_EQ(panel.GetChild("title")->Text, "中文 and Latin");
    EXPECT_FLOAT_EQ(panel.GetChild("hp")->FillAmount(), 0.8f);
    EXPECT_EQ(panel.GetChild("badge"), nullptr);
    EXPECT_EQ(panel.GetChildByPath("items")->Children()[1]->GetChild("label")->Text, "skill 1");
    EXPECT_TRUE(panel.GetChild("ok")->IsShown()) << "back on page 0";
    // Compares only the direction of the change, so the test doesn't depend on how far the tween
    // gets in 60 frames.
    const float alpha = panel.GetChild("bg")->color.a;
    for (int i = 0; i < 60; ++i) E.RunFrame();
    EXPECT_LT(panel.GetChild("bg")->color.a, alpha) << "the stage runs its tweens every frame";
}

TEST_F(UIBindingTest, TheItemCallbackReachesTheScriptWithTheItem) {
    // Throws away the lines from startup, so that the next trace holds only the click.
    Trace();
    // The second item begins at y 100 + 30 + 4 = 134 and ends at 164, so y 150 falls inside it.
    // The script sees it as index 1, counting from 0.
    ClickAt(210, 150);  // the second item: the list at (200, 100), items 30 high, 4 apart
    EXPECT_EQ(Trace(), (std::vector<std::string>{"clicked 1 skill 1"}));
    ClickAt(320, 260);  // the button at (300, 240)
    EXPECT_EQ(Trace(), (std::vector<std::string>{"ok"}));
    // A click that hits no object must not reach a script callback.
    ClickAt(600, 600);  // nothing there
    EXPECT_TRUE(Trace().empty());
}

}  // namespace
}  // namespace app
