// The resource preview in the game program: the developer start opens it, a tool on a loopback
// port drives test fights and previews, and a screenshot shows the findings and a shown row.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <algorithm>
#include <string>
#include <vector>

#include "GameRun.h"
#include "RunSupport.h"
#include "app/Debug/GUIHelper.h"
#include "app/EditorPreview/ResourcePreview.h"
#include "app/Game/FightData.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "app/Game/XPlatform.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/devgui/RecordingGui.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/World.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/net/TcpSocket.h"
#include "tests/support/ClosedPort.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

constexpr std::string_view kBrokenBuff = "Buff.tab 配置错误, id:9999 没配置BuffType?";

// The test plays the tool: the fixture listens, and the game under test connects to it as a
// client. A test picks its content, builds options from it, adds the texts to say, then runs the
// game in this process, which is why so much global state is reset afterwards.
class ResourceView : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Port 0 lets the system pick a free port, so runs side by side don't collide. Options()
        // reads the number really given from Tool.Port().
        ASSERT_TRUE(Tool.Listen(platform::net::Ipv4Address::Loopback(), 0, error)) << error;
        // The demo's mission; the preview's own default names none of the demo's.
        app::ResourcePreview::_missionId = "1001";
    }
    // Runs even when an ASSERT ends the test body early, so a failed run doesn't leak its tables,
    // events or content root into the next test.
    void TearDown() override {
        app::XPlatform::isWindowsDebug = false;
        app::JSManager::_paused = true;
        app::BuiltinScripts::Clear();
        app::FightData::Clear();
        battle::UIDataTransfer::UIEvents.clear();
        battle::UIDataTransfer::Dps.clear();
        app::TableDatabase::ClearCache();
        app::TableDatabase::ClearTextCache();
        platform::engine::AppFolders::SetContentRoot(ContentRoot_);
        app::XPath::ReloadRoots();
    }

    // The demo content with one table finding: a buff without a type.
    fs::path ContentWithAFinding() {
        const fs::path base = fs::path(::testing::TempDir()) /
                              ("resource_view_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        const fs::path dir = base / "content";
        // Leftovers of an earlier run have to go first: the copy below has no overwrite option and
        // throws on a file that already exists.
        fs::remove_all(base);
        fs::create_directories(dir);
        for (const char* part : {"Tables", "Templates", "AutoMaterial", "Art"})
            fs::copy(fs::path(GAME_CONTENT_DIR) / part, dir / part, fs::copy_options::recursive);
        // Append mode keeps the copied rows, and the change stays in the temporary copy. The
        // unnamed stream closes at the end of this statement, so the row is on disk before the
        // path is returned.
        std::ofstream(dir / "Tables/Buff.tab", std::ios::app) << "9999\tBroken\t0\t1\t1\t0\t0\tNone\t\tOnlySelf\t0\t1\t\t\t\t\t\t\t\n";
        return dir;
    }

    GameOptions Options(const fs::path& content) {
        GameOptions options;
        options.ResourceView = true;
        options.Json = true;
        options.Quiet = true;
        options.BuiltinScripts = false;
        options.DeveloperPort = Tool.Port();
        options.Content.ContentDir = content.string();
        return options;
    }

    // Takes the channel's connection as soon as it comes, then says each text once.
    void SayWhenConnected(GameOptions& options, std::vector<std::string> texts) {
        // The texts are captured by value because the hook outlives this call. Accept waits 1 ms
        // at most, so frames keep running until the game connects. Once Peer is set the hook does
        // nothing, so a second run in the same test would say nothing unless Peer were emptied
        // first.
        options.BeforeFrame = [this, texts](platform::engine::Engine&) {
            if (!Peer) {
                Peer = Tool.Accept(1ms);
                if (!Peer) return;
                std::string error;
                for (const std::string& text : texts) {
                    EXPECT_TRUE(Peer->SendAll(text, error)) << error;
                    // One read is one command: the next is sent once this one has been read.
                    std::this_thread::sleep_for(50ms);
                }
            }
        };
    }

    int Run(const GameOptions& options, std::string& out, std::string& err) {
        return test_support::RunInProcess(options, out, err);
    }

    platform::net::TcpListener Tool;
    std::optional<platform::net::TcpSocket> Peer;
    // Initialised when the fixture is constructed, before SetUp and the test body, so it holds the
    // root from before the run.
    std::string ContentRoot_ = platform::engine::AppFolders::ContentRoot();
};

// Draws the debug GUI into a recorder instead of a window and picks the label by its vertical
// position alone, exactly 840. A label that isn't there gives "(none)", which keeps it apart from
// a real reading of "0".
std::string DpsLabel() {
    platform::devgui::RecordingGui gui(1280, 900);
    app::GUIHelper::DrawPass(gui);
    for (const auto* label : gui.Find(platform::devgui::RecordingGui::Kind::Label))
        if (label->Rect.Y == 840) return label->Text;
    return "(none)";
}

TEST_F(ResourceView, ATestSkillLineFromTheToolRunsAFightWithThatSkill) {
    LogCapture log(false);
    GameOptions options = Options(ContentWithAFinding());
    options.MaxSeconds = 12;
    // Everything after the # is expected back unchanged in the log. The braced {1001} should
    // arrive as the player's skills and the 20 as the monster limit, both checked below.
    SayWhenConnected(options, {"testskill#{0,{1001},20,3,200,0,0,0,1001,0}"});
    int battleFrames = 0;
    bool heroHasTheSkill = false;
    std::vector<std::string> dps;
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        ++battleFrames;
        world.Query<const battle::SkillProperties>().ForEach([&](const battle::SkillProperties& skill) {
            if (skill.Id == 1001) heroHasTheSkill = true;
        });
        // Samples frame 1, then 50, 100 and so on. A run of 101 frames, the fewest accepted below,
        // gives three samples.
        if (battleFrames == 1 || battleFrames % 50 == 0) dps.push_back(DpsLabel());
    };
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    EXPECT_NE(out.find("\"kills\":"), std::string::npos) << out;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "LoadScene:ResourcePreview.scene")) << err;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "test skill exec:{0,{1001},20,3,200,0,0,0,1001,0}"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "LoadScene:Scenes/FightScene_Test.scene"));
    EXPECT_GT(battleFrames, 100);
    EXPECT_TRUE(heroHasTheSkill);
    EXPECT_EQ(app::FightData::PlayerSkills, std::vector<int32_t>{1001});
    EXPECT_EQ(app::FightData::CharacterId, 1001);
    EXPECT_EQ(app::FightData::Params.MonsterCountLimit, 20);
    // Has to stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(dps.empty());
    EXPECT_EQ(dps.front(), "0");
    EXPECT_TRUE(std::any_of(dps.begin(), dps.end(), [](const std::string& d) { return d != "0" && d != "(none)"; }))
        << testing::PrintToString(dps) << out;
}

struct Picture : test_support::Picture {
    using test_support::Picture::Picture;
    // Pixels whose every channel is above `at` (white text).
    int White(int x0, int y0, int x1, int y1, int at = 200) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) {
                const uint8_t* p = At(x, y);
                // Each comparison is strict and the sum adds 0 or 1 per pixel: (201, 255, 230)
                // counts, (200, 255, 255) doesn't.
                n += p[0] > at && p[1] > at && p[2] > at;
            }
        return n;
    }
    // Counts a pixel once if any of its first three channels differs. Unlike White, it doesn't
    // clamp, so the rectangle must lie inside both pictures.
    int Differs(const Picture& other, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += !std::equal(At(x, y), At(x, y) + 3, other.At(x, y));
        return n;
    }
};

TEST_F(ResourceView, AScreenshotShowsTheFindingsAndAShownSequenceRow) {
    LogCapture log(false);
    const fs::path content = ContentWithAFinding();
    const fs::path dir = content.parent_path();
    GameOptions options = Options(content);
    options.MaxSeconds = 1.5;
    options.Width = 1280;
    options.Height = 900;
    options.ScreenshotFile = (dir / "preview.png").string();
    // Nothing to say the first time: that channel knocks on a closed port.
    options.DeveloperPort = testing_support::ClosedLoopbackPort();
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const Picture plain(dir / "preview.png");

    options.DeveloperPort = Tool.Port();
    options.ScreenshotFile = (dir / "preview-row.png").string();
    // The first run had no hook, so Peer is still empty and the text goes out in this run.
    SayWhenConnected(options, {"loadobj#26"});
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "load obj exec:26"));
    const Picture shown(dir / "preview-row.png");
    // Fatal checks, because the fixed rectangles below only make sense at this size.
    ASSERT_EQ(shown.W, 1280);
    ASSERT_EQ(shown.H, 900);
    ASSERT_EQ(plain.W, 1280);
    // The findings list, white text right of the panel; the panel's labels and buttons left.
    EXPECT_GT(shown.White(200, 40, 1280, 60), 30);
    EXPECT_GT(shown.White(10, 100, 130, 400), 200);
    // The frame-rate and memory labels at the panel's foot.
    EXPECT_GT(shown.White(10, 770, 130, 830), 20);
    // The sequence-frame row in the middle of the viewer, absent without it.
    EXPECT_GT(shown.Differs(plain, 700, 200, 1180, 700), 2000);
}

}  // namespace
}  // namespace game
