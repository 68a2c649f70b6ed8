// The workbench on the demo tables, in an engine without a window: validation, shown resources,
// the test-fight input and the panel through a recording GUI.
#include "app/EditorPreview/ResourcePreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "app/Resource/XResource.h"
#include "app/Startup/FirstStart.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/devgui/RecordingGui.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/ClosedPort.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using platform::devgui::RecordingGui;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

// Runs the workbench in a real engine. Most of what it touches is static (the preview's flags, the
// fight data, the tables, the event queue), so every test starts from a reset and leaves one
// behind.
class ResourcePreviewTest : public testing::Test {
protected:
    void SetUp() override {
        ResourcePreview::ResetStatics();
        UseTables(GAME_CONTENT_DIR);
        // A fixed step turns frame counts into time: five frames are 0.1 s.
        Engine.Clock().SetFrameStep(0.02);
        XResource::Init(Engine);
        MaterialDetail::RegisterTemplateReader(Engine.Templates());
        Engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/AutoMaterial/AutoMaterial.json");
        Engine.Templates().Create("Effect/Plain.prefab", "Plain");
        // The one-time chain has run: the workbench only validates.
        FirstStart::Inited = true;
        // The channel is pointed at a closed port and allowed one try with a 1 ms pause, so the
        // tests do not wait on retries.
        ResourcePreview::ChannelArgs = {"-port:" + std::to_string(testing_support::ClosedLoopbackPort())};
        ResourcePreview::ChannelTiming.MaxTries = 1;
        ResourcePreview::ChannelTiming.RetryPause = 1ms;
        // Stands in for the real fight scene. It creates one object and counts its loads, which is
        // how tests tell a started fight from a refused one.
        Engine.Scenes().Register("Assets/Content/Scenes/FightScene_Test.scene",
                                 [this](platform::engine::Engine& e) {
                                     e.CreateObject("TestFight");
                                     ++TestLoads;
                                 });
        RegisterPreviewScene(Engine);
        FightData::Clear();
        battle::UIDataTransfer::UIEvents.clear();
        battle::UIDataTransfer::Dps.clear();
    }
    // The engine quits first, while the static state its objects may use is still in place.
    void TearDown() override {
        Engine.Quit();
        ResourcePreview::ResetStatics();
        ResourcePreview::ChannelArgs.clear();
        ResourcePreview::ChannelTiming = {};
        FirstStart::Reset();
        FightData::Clear();
        battle::UIDataTransfer::UIEvents.clear();
        TableDatabase::UnLoadAll();
    }
    // Changing the root is not enough: tables already loaded from the old one must be dropped so
    // that later lookups read the new one.
    void UseTables(const std::string& root) {
        SetTableContentRoot(root);
        TableDatabase::UnLoadAll();
    }
    // Loads the workbench scene and runs up to three frames until validation is done. Tests that
    // change tables or queue a fight do so before calling this.
    ResourcePreview& Open() {
        Engine.Scenes().LoadScene("Assets/Content/ResourcePreview.scene", platform::engine::SceneLoadMode::Single);
        for (int i = 0; i < 3 && !ResourcePreview::_bInit; ++i) Engine.RunFrame();
        EXPECT_TRUE(ResourcePreview::_bInit);
        return *ResourcePreview::Inst.Get();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Engine.RunFrame();
    }
    // Fills in the values the tests share: a monster limit of 200, speed 1.5, 800 hit points and
    // stop distance 2. A character, servant or monster of 0 means none was chosen.
    static void Fight(int32_t characterId, int32_t servantId, int32_t monsterId, std::vector<int32_t> skills = {1001}) {
        ResourcePreview::TestGunSkill(0, std::move(skills), 200, 1.5f, 800, 2, 0, characterId, servantId, monsterId);
    }

    // Declared before the engine, so it is built first and destroyed last and can catch messages
    // from the engine's whole life.
    LogCapture Log{false};
    platform::engine::Engine Engine;
    int TestLoads = 0;
};

// Starts on tables with known mistakes. A skill named in the findings is refused before any scene
// load begins, so neither the count nor the loading flag changes.
TEST_F(ResourcePreviewTest, ValidationFindingsAreListedAndTheirSkillsRefusedUntilReload) {
    UseTables(std::string(GAME_FIXTURES_DIR) + "/tablecheck");
    ResourcePreview& preview = Open();
    ASSERT_FALSE(ResourcePreview::_skillIdErrors.empty());
    EXPECT_FALSE(preview.ErrorList.empty());
    EXPECT_EQ(preview.ErrorList.back(), '\n');
    // Taken from the findings themselves, so the test does not depend on which skill the fixture
    // tables get wrong.
    const int32_t refused = ResourcePreview::_skillIdErrors.front();
    Fight(0, 0, 0, {refused});
    Frames(2);
    EXPECT_EQ(TestLoads, 0);
    EXPECT_FALSE(ResourcePreview::_inLoadingScene);
    // The tables corrected (the demo's): the skill is looked up again and the fight starts.
    UseTables(GAME_CONTENT_DIR);
    ResourcePreview::Reload();
    EXPECT_TRUE(ResourcePreview::_skillIdErrors.empty());
    Fight(0, 0, 0, {1001});
    Frames(2);
    EXPECT_EQ(TestLoads, 1);
}

// A request made before validation is held, and a second one replaces it. Only character 5 with
// skill 1002 arrives, in a single load.
TEST_F(ResourcePreviewTest, OnlyTheLastRequestBeforeValidationRunsRightAfterIt) {
    ResourcePreview::_bInit = false;
    Fight(2, 0, 0, {1001});
    Fight(5, 0, 3001, {1002});
    EXPECT_EQ(FightData::CharacterId, 0);  // nothing yet
    Open();
    Frames(2);
    EXPECT_EQ(TestLoads, 1);
    EXPECT_EQ(FightData::CharacterId, 5);
    EXPECT_EQ(FightData::PlayerSkills, std::vector<int32_t>{1002});
    EXPECT_EQ(FightData::Params.MonsterCountLimit, 1);
}

TEST_F(ResourcePreviewTest, TheFightInputHoldsTheTestValues) {
    Open();
    struct Case {
        int32_t Character, Monster;
        int32_t WantCharacter, WantLimit;
    };
    // Character 0 falls back to 1. Monster 3001 cuts the limit from 200 to 1, while 3000 and no
    // monster at all keep 200.
    for (const Case& c : {Case{0, 3000, 1, 200}, Case{1, 3001, 1, 1}, Case{2, 0, 2, 200}}) {
        Fight(c.Character, 0, c.Monster);
        // The load has to finish before the next round, because a fight asked for during loading
        // would be refused.
        Frames(2);
        EXPECT_EQ(FightData::CharacterId, c.WantCharacter) << c.Character;
        EXPECT_EQ(FightData::Params.MonsterCountLimit, c.WantLimit) << c.Monster;
        EXPECT_EQ(FightData::Params.TestMonsterId, c.Monster);
    }
    EXPECT_EQ(FightData::MissionId, 10001);
    EXPECT_EQ(FightData::PlayerProps.Atk, 10);
    EXPECT_EQ(FightData::PlayerProps.Hp, 500);
    EXPECT_EQ(FightData::PlayerProps.CritDamage, 2);
    EXPECT_EQ(FightData::MonsterProps.Hp, 800);
    EXPECT_EQ(FightData::Params.MonsterForceMoveSpeed, 1.5f);
    EXPECT_EQ(FightData::Params.MonsterStopDist, 2);
    EXPECT_EQ(FightData::Params.TestPlayerLevel, 1);
    EXPECT_TRUE(FightData::Params.KeyboardMode);
    EXPECT_TRUE(FightData::Params.AutoRevive);
    EXPECT_EQ(FightData::SmallSkills, std::vector<int32_t>{0});
    EXPECT_EQ(FightData::BossSkills, std::vector<int32_t>{0});
    // Position and id drift apart: index 22 holds id 23 but index 23 holds id 26, so ids 24 and 25
    // are left out. Look entries up by MonsterId, not by index.
    ASSERT_EQ(FightData::ServantProps.size(), 25u);
    EXPECT_EQ(FightData::ServantProps[22].MonsterId, 23);
    EXPECT_EQ(FightData::ServantProps[23].MonsterId, 26);
    EXPECT_EQ(FightData::ServantProps[24].MonsterId, 27);
    EXPECT_EQ(TestLoads, 3);
    // Each fight unloads the one before.
    EXPECT_TRUE(ResourcePreview::_sceneName.has_value());
}

// With a servant chosen, the skills are not given to the player but sent one by one as AddSkill
// events, with the skill in Param1 and the servant in Param2.
TEST_F(ResourcePreviewTest, ServantSkillsAreQueuedATenthOfASecondApart) {
    Open();
    Fight(0, 3, 0, {1001, 1002});
    EXPECT_TRUE(FightData::PlayerSkills.empty());
    std::vector<int> frameOf;
    // Two waits of 0.1 s take ten to twelve frames, so fifteen are enough, and the bound ends the
    // loop if an event never comes.
    for (int frame = 1; frame <= 15 && frameOf.size() < 2; ++frame) {
        Engine.RunFrame();
        while (frameOf.size() < battle::UIDataTransfer::UIEvents.size()) frameOf.push_back(frame);
    }
    const auto& events = battle::UIDataTransfer::UIEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Command, battle::UIEventToCSharp::AddSkill);
    EXPECT_EQ(events[0].Param1, 1001);
    EXPECT_EQ(events[0].Param2, 3);
    EXPECT_EQ(events[1].Param1, 1002);
    // 0.1 s of 0.02 s frames: the wait ends in the first frame at or after it.
    EXPECT_GE(frameOf[1] - frameOf[0], 5);
    EXPECT_LE(frameOf[1] - frameOf[0], 6);
    EXPECT_GE(frameOf[0], 5);
    EXPECT_LE(frameOf[0], 6);
}

// The level is a text field that is parsed when a fight is asked for. "1.5" is rejected before the
// loading flag is set, so the next request with "7" goes through at once.
TEST_F(ResourcePreviewTest, ALevelThatIsNotAWholeNumberRefusesTheFightWithoutLoading) {
    ResourcePreview& preview = Open();
    preview._playerLevel = "1.5";
    Fight(0, 0, 0);
    EXPECT_FALSE(ResourcePreview::_inLoadingScene);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "PlayerLevel:1.5 is not a whole number; no test fight"));
    preview._playerLevel = "7";
    Fight(0, 0, 0);
    Frames(2);
    EXPECT_EQ(TestLoads, 1);
    EXPECT_EQ(FightData::Params.TestPlayerLevel, 7);
}

// The flag is set as soon as the fight is requested and stays up until the scene has loaded in the
// following frames. A panel button pressed in between only logs the loading message.
TEST_F(ResourcePreviewTest, WhileTheTestSceneLoadsEveryChangeIsRefused) {
    ResourcePreview& preview = Open();
    Fight(0, 0, 0);
    ASSERT_TRUE(ResourcePreview::_inLoadingScene);
    RecordingGui gui(1280, 900);
    gui.Click("Test Unload Res");
    GUIHelper::DrawPass(gui);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, std::string(ResourcePreview::LoadingMessage)));
    Frames(2);
    EXPECT_FALSE(ResourcePreview::_inLoadingScene);
    EXPECT_EQ(ResourcePreview::_sceneName, "Assets/Content/Scenes/FightScene_Test.scene");
    // The viewer is hidden during a fight, and Clear brings it back as it drops the scene.
    EXPECT_FALSE(preview.ResourceViewer->ActiveSelf());
    ResourcePreview::Clear();
    EXPECT_FALSE(ResourcePreview::_sceneName.has_value());
    EXPECT_TRUE(preview.ResourceViewer->ActiveSelf());
}

// A number, with blanks around it ignored, is taken as a table row, and other text as a path
// judged by its extension. Row 26 is shown with the sequence shader.
TEST_F(ResourcePreviewTest, ARowIdShowsItsMaterialAsALoopingSequence) {
    ResourcePreview& preview = Open();
    ResourcePreview::ShowPreview(" 26 ");
    ASSERT_TRUE(preview.SpriteAni->ActiveSelf());
    const auto material = preview.ShownMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Shader, ResourcePreview::SeqImageShader);
    EXPECT_EQ(material->GetFloat("_Fps"), 30);
    EXPECT_EQ(material->Texture, "Art/Effect/Flipbook.png");
    // The carrier's own material is untouched.
    EXPECT_EQ(XResource::LoadObject("Entities/AutoMaterial/Flipbook.prefab")
                  ->GetComponent<platform::engine::Renderer>()->GetMaterial()->Shader,
              "Sprite");
    // Errors logged so far are cleared, because the unknown row is checked by there being none.
    Log.Clear();
    ResourcePreview::ShowPreview("999");  // no such row: nothing, silently
    EXPECT_FALSE(preview.SpriteAni->ActiveSelf());
    EXPECT_TRUE(Log.Texts(LogLevel::Error).empty());
    ResourcePreview::ShowPreview("1");  // a template, not a material
    EXPECT_TRUE(Log.Contains(LogLevel::Error, std::string(ResourcePreview::NotSeqMaterial)));
    ResourcePreview::ShowPreview("Effect/Readme.txt");
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "不支持的文件类型:.txt"));
}

// The \r and \n in these inputs are a backslash and a letter, not line ends. They have to go
// before backslashes become slashes, or they would leave "/r/n" in the path. Outer quotes, outer
// slashes and blanks are removed as well.
TEST_F(ResourcePreviewTest, APastedTemplatePathShowsTheSameTemplate) {
    ResourcePreview& preview = Open();
    EXPECT_EQ(ResourcePreview::NormaliseUrl("\"/Effect\\Plain .prefab\\r\\n/\""), "Effect/Plain.prefab");
    // Pasted line ends after the closing quote keep it: the quotes are trimmed first.
    EXPECT_EQ(ResourcePreview::NormaliseUrl("\"a.prefab\"\\n"), "a.prefab\"");
    for (const char* text : {"Effect/Plain.prefab", "\"//Effect/Plain.prefab/\"", " Effect / Plain.prefab\\n"}) {
        ResourcePreview::ShowPreview(text);
        Frames(1);
        // Exactly one child on every round means each preview replaces the last one instead of
        // piling up beside it.
        ASSERT_EQ(preview.PrefabContent->GetTransform().ChildCount(), 1u) << text;
        EXPECT_EQ(preview.PrefabContent->GetTransform().Child(0).Object().Name(), "Plain");
    }
    ResourcePreview::Clear();
    Frames(1);
    EXPECT_EQ(preview.PrefabContent->GetTransform().ChildCount(), 0u);
}

// Scripted typing and the click are handled in one pass, so GO already sees the new text. The
// entry "x" is skipped in the skill list, leaving 1001 and 1002.
TEST_F(ResourcePreviewTest, ThePanelStartsAFightAndABadFieldStopsIt) {
    ResourcePreview& preview = Open();
    RecordingGui gui(1280, 900);
    gui.Type(100, "1001, x,1002");
    gui.Type(305, "2");
    gui.Click("GO");
    GUIHelper::DrawPass(gui);
    EXPECT_EQ(preview._skillId, "1001, x,1002");
    Frames(2);
    EXPECT_EQ(TestLoads, 1);
    EXPECT_EQ(FightData::PlayerSkills, (std::vector<int32_t>{1001, 1002}));
    EXPECT_EQ(FightData::CharacterId, 2);
    ASSERT_NE(gui.FindText("SkillID:"), nullptr);
    EXPECT_EQ(gui.FindText("SkillID:")->FontSize, 14);
    // The statistics sit at the bottom of the panel; the rate is 0 on the frame the fight opens.
    EXPECT_EQ(ResourcePreview::DpsText(250, 0), "0");
    EXPECT_EQ(ResourcePreview::DpsText(250, 4), "62.5");
    EXPECT_EQ(ResourcePreview::DpsText(1, 3), "0.3");

    // The skills and character typed before are still in the panel, so "fast" in a numeric field
    // is what stops this fight, and the count stays at one.
    RecordingGui bad(1280, 900);
    bad.Type(150, "fast");
    bad.Click("GO");
    GUIHelper::DrawPass(bad);
    Frames(2);
    EXPECT_EQ(TestLoads, 1);
}

}  // namespace
}  // namespace app
