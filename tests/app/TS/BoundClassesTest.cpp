// The script tables of the game's classes, driven from a fixture script over the demo content.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/FightData.h"
#include "app/Game/XGameSetting.h"
#include "app/Game/XPlatform.h"
#include "app/Common/Event/GameEventCenter.h"
#include "app/Resource/ContentSource.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::js::ScriptValue;

// Binary mode keeps the line endings as they are in the file. A file that cannot be opened gives
// an empty string and no error here, so a wrong path shows up only in the checks of a test.
std::string Fixture(const std::string& path) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/ts/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The classes under test hold their state in statics, so SetUp builds a fresh host and TearDown
// puts the statics back. A further static that the script changes needs a line there too, or it
// leaks into the next test.
class BoundClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        JSManager::_paused = true;
        JavaScriptLauncher::inst = nullptr;
        XPlatform::Platform = XPlatform::DesktopPlatform;
        // Read before content.Apply() switches the content, so that TearDown can put the root
        // back.
        ContentRootBefore = platform::engine::AppFolders::ContentRoot();
        ContentSource content;
        content.ContentDir = GAME_CONTENT_DIR;
        {
            LogCapture quiet;
            content.Apply();
        }
        // Rows cached from another content folder would otherwise answer for this one; TearDown
        // clears them again once the root is back.
        TableDatabase::ClearCache();
        BuiltinScripts::Clear();
        BuiltinScripts::Add("scripts/bootstrap.mjs", Fixture("bound/scripts/bootstrap.mjs"));
        BuiltinScripts::Add("scripts/lib/record.mjs", Fixture("host/scripts/lib/record.mjs"));
        E.SetResolution(1080, 2400, false);
        XResource::Init(E);
        E.Scenes().Register("Assets/Content/Fixture.scene", [](Engine& e) { e.CreateObject("FixtureRoot"); });
        // Added last, with the content and both scripts in place. The host counts no frames until
        // StartRun().
        E.CreateObject("main").AddComponent<JSManager>();
    }
    void TearDown() override {
        E.Quit();
        BuiltinScripts::Clear();
        JSManager::_paused = true;
        XPlatform::isWindowsDebug = false;
        XPlatform::Platform = static_cast<EPlatform>(0);
        platform::engine::AppFolders::SetContentRoot(ContentRootBefore);
        {
            LogCapture quiet;
            // The paths are reloaded after the root is set back, so that they follow the restored
            // root.
            XPath::ReloadRoots();
        }
        TableDatabase::ClearCache();
        GameEventCenter::ClearListener();
        FightData::Clear();
        battle::UIDataTransfer::UIEvents.clear();
        battle::UIDataTransfer::Clear();
        battle::UIDataTransfer::HpInfo = {};
        VirtualMoveJoystick::Mode = battle::EMoveJoyMode::None;
        VirtualMoveJoystick::Direction = {};
        VirtualMoveJoystick::Percent = 0;
        XGameSetting::ShowJoystick = false;
        XGameSetting::_musicVolume = 0;
        XGameSetting::_originResolution = {};
    }
    // Hands over the lines the script has put into its global array and sets an empty one in its
    // place, so a later call returns only newer lines. Without a host, an environment or the array
    // the result is empty.
    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        JavaScriptLauncher* host = JavaScriptLauncher::inst.Get();
        if (!host || !host->environment) return out;
        ScriptValue trace = host->environment->Global().Get("trace");
        if (!trace.IsObject()) return out;
        for (const ScriptValue& line : trace.AsObject()->Elements()) out.push_back(line.ToText());
        host->environment->Global().Set("trace", ScriptValue(platform::js::StringList{}));
        return out;
    }
    std::string ContentRootBefore;
    Engine E;
};

TEST_F(BoundClassesTest, AScriptReachesEachClassByName) {
    JSManager::StartRun();
    LogCapture log;
    // Twenty frames are waited out and the script runs in the 21st.
    for (int i = 0; i < 21; ++i) E.RunFrame();
    // Results and the errors the script caught stand in one list, in the order they happened. A
    // refused value is reported with the member, the argument and what was expected. In the stick
    // line, 0.6 was stored as a float and widened to a double, which prints as 0.6000000238418579.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "skills 2 [101,102]",
                           "FightData.PlayerSkills.Add: argument 1: expected a number",
                           "atk 12.5 keys true items [{\"DropItemId\":5,\"X\":3,\"Y\":4,\"Slot\":0}]",
                           "FightData.MapItems.Add: argument 1: DropItemId: expected a number",
                           "cleared 0 0 0 0 false",
                           "commands [{\"Command\":1,\"Param1\":1001,\"Param2\":300,\"Param3\":0,\"Param4\":0}]",
                           "UIDataTransfer.UIEvents.Add: argument 1: expected a record object",
                           "polled 0 0 5 0 {\"x\":0,\"y\":0,\"z\":0} false",
                           "stick 1 {\"x\":0.6000000238418579,\"y\":-0.800000011920929}",
                           "VirtualMoveJoystick.Mode: expected 0 (None) or 1 (Walk)",
                           "mission 1 Ashen Meadow 300",
                           "missions 5",
                           "tip Preparing the mission…",
                           "no row null",
                           "ping 3",
                           "music 1 width 1080",
                           "platform Standalone mobile false tablet false",
                           "read-only true",
                           "XResource.LoadScene: argument 2: expected 0 (single) or 1 (additive)",
                       }));
    EXPECT_EQ(FightData::MissionId, 2);
    EXPECT_EQ(FightData::PlayerSkills, (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(FightData::BossSkills, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_TRUE(FightData::MapItems.empty());
    EXPECT_TRUE(FightData::NormalItemDrop.empty());
    EXPECT_EQ(FightData::PlayerProps, FightProps{});
    // The refused Add in the trace queued nothing, so just the one valid command is left.
    ASSERT_EQ(battle::UIDataTransfer::UIEvents.size(), 1u);
    EXPECT_EQ(battle::UIDataTransfer::UIEvents[0].Command, battle::UIEventToCSharp::AddSkill);
    EXPECT_EQ(battle::UIDataTransfer::UIEvents[0].Param1, 1001);
    EXPECT_EQ(battle::UIDataTransfer::UIEvents[0].Param2, 300);
    EXPECT_EQ(VirtualMoveJoystick::Mode, battle::EMoveJoyMode::Walk);
    EXPECT_EQ(VirtualMoveJoystick::Direction.x, 0.6f);
    EXPECT_EQ(VirtualMoveJoystick::Direction.y, -0.8f);
    EXPECT_EQ(VirtualMoveJoystick::Percent, 0.5f);
    EXPECT_TRUE(XGameSetting::ShowJoystick);
    // The script asked for 1.5, as the logged error shows; the stored volume stops at 1.
    EXPECT_EQ(XGameSetting::MusicVolume(), 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "设置MusicVolume错误，大于1了，当前值:1.5"));
    // The height follows the width and keeps the screen's shape: 2400 * 720 / 1080 = 1600.
    EXPECT_EQ(E.Display().ScreenWidth, 720);
    EXPECT_EQ(E.Display().ScreenHeight, 1600);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "LoadScene:Fixture.scene"));

    // The scene finishes at the next frame boundary; onFinished follows in the routine's step.
    E.RunFrame();
    E.RunFrame();
    EXPECT_EQ(Trace(), std::vector<std::string>{"scene Assets/Content/Fixture.scene"});
    EXPECT_NE(E.Scenes().FindOpen("Assets/Content/Fixture.scene"), 0u);

    // The script handles the event inside the call, so the list is already empty on the next line.
    JSManager::DispatchJSEvent("clear");
    EXPECT_TRUE(FightData::PlayerSkills.empty());
    // The refusals in the trace were script errors that the script caught itself; none escaped to
    // the host.
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

TEST_F(BoundClassesTest, AnUnregisteredSceneIsLoggedAndNeverFinishes) {
    bool finished = false;
    LogCapture log;
    XResource::LoadScene("Missing.scene", platform::engine::SceneLoadMode::Single,
                         [&finished](std::string) { finished = true; });
    // Two frames were enough for the registered scene in the test above to report its end; here
    // the callback has still not been called after them.
    E.RunFrame();
    E.RunFrame();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "LoadScene:Missing.scene"));
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace app
