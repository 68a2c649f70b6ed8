// The demo's rewarded revive, played by a person through the engine's input: the menu starts the
// mission, the hero dies twice (the first death is revived for free), and the second brings the
// offer when the local ad network has an advert ready. A full view revives the hero; a skipped
// advert, a declined offer or no advert at all lets the second death end the battle.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "GameRun.h"
#include "PersonRun.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Business/AdSdk.h"
#include "app/Game/FightData.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/services/LocalAdNetwork.h"

namespace game {
namespace {

using platform::engine::LogCapture;
using platform::engine::MouseButton;
using platform::ui::UIObject;
using testing_support::Shown;

constexpr const char* OfferTitle = "Defeated! Revive?";

class ReviveOffer : public ::testing::Test {
protected:
    void TearDown() override {
        app::AdSdk::UseNetwork(nullptr);
        testing_support::ResetAfterPersonRun(ContentRoot_);
    }
    std::string ContentRoot_ = platform::engine::AppFolders::ContentRoot();
};

struct Case {
    const char* Name;
    bool Ready;           // the ad network has an advert for "revive"
    const char* Outcome;  // what the advert does when shown
    bool Accept;          // the person's choice on the offer
    bool Offered;
    bool Revived;
};

TEST_F(ReviveOffer, ASecondDeathIsUndoneOnlyByAFullAdvertView) {
    const Case cases[] = {
        {"watched", true, "reward", true, true, true},
        {"skipped", true, "skip", true, true, false},
        {"declined", true, "reward", false, true, false},
        {"no advert", false, "reward", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        app::AdSdk::UseNetwork(std::make_unique<platform::services::LocalAdNetwork>(nlohmann::json{
            {"DelayMs", 10}, {"Placements", {{"revive", {{"Ready", c.Ready}, {"Outcomes", {c.Outcome}}}}}}}));
        LogCapture log;
        GameOptions options;
        options.Autopilot = false;
        options.Quiet = true;
        options.Content.ContentDir = GAME_CONTENT_DIR;
        options.MaxSeconds = 60;

        enum class Stage { Menu, Battle, Offer, Answer, Done };
        Stage stage = Stage::Menu;
        int clickPhase = 0;
        int menuFrames = 0;
        float clickX = 0, clickY = 0;
        int64_t battleFrames = 0;
        bool offerSeen = false;
        auto click = [&](const UIObject& target) {
            const platform::ui::UIRectF r = target.StageRect();
            clickX = r.x + r.w / 2;
            clickY = r.y + r.h / 2;
            clickPhase = 1;
        };
        auto logged = [&](const char* text) {
            for (const auto& entry : log.Entries())
                if (entry.Text == text) return true;
            return false;
        };
        options.BeforeFrame = [&](platform::engine::Engine& engine) {
            if (clickPhase != 0) {
                engine.Input().SetMousePosition({clickX, static_cast<float>(engine.Display().ScreenHeight) - clickY, 0});
                engine.Input().SetMouseButton(MouseButton::Left, clickPhase == 1);
                clickPhase = clickPhase == 1 ? 2 : 0;
                return;
            }
            if (stage == Stage::Menu) {
                // The menu is laid out a few frames after it opens.
                if (UIObject* menu = Shown("Main"); menu && ++menuFrames > 5) {
                    click(*menu->GetChild("start"));
                    stage = Stage::Battle;
                }
                return;
            }
            if (UIObject* choice = Shown("LevelUp")) {
                const auto& cards = choice->GetChild("choices")->Children();
                if (cards.empty()) return;
                const bool offer = choice->GetChild("title")->Text == OfferTitle;
                offerSeen |= offer;
                // A level-up takes its first card; the offer takes the case's choice.
                click(*cards[offer && !c.Accept ? 1 : 0]);
                if (offer) stage = Stage::Answer;
                return;
            }
            if (app::FightData::MissionId != 0) ++battleFrames;
            // Past the ad network's first 5 s, the hero dies twice.
            if (stage == Stage::Battle && battleFrames == 400) {
                app::JSManager::DispatchJSEvent("onDead");
                app::JSManager::DispatchJSEvent("onDead");
                stage = Stage::Offer;
            }
            const bool settled = logged("[demo] revived by an advert") || logged("[demo] dead");
            if (stage != Stage::Done && stage != Stage::Menu && settled) {
                stage = Stage::Done;
                app::GameRunner::Finish("win");
            }
        };
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        int status = -1;
        {
            platform::engine::Engine engine;
            status = RunGame(engine, options, out, err);
        }
        std::fclose(out);
        std::fclose(err);

        EXPECT_EQ(status, kExitOk);
        EXPECT_EQ(stage, Stage::Done) << "the battle settled the death";
        EXPECT_EQ(offerSeen, c.Offered);
        EXPECT_EQ(logged("[demo] revive offered"), c.Offered);
        std::string adLog;  // what the ad network said, for a failure's message
        for (const auto& entry : log.Entries())
            if (entry.Text.find("AdSdk") != std::string::npos) adLog += entry.Text + "\n";
        EXPECT_EQ(logged("[demo] revived by an advert"), c.Revived) << adLog;
        EXPECT_EQ(logged("[demo] dead"), !c.Revived);
        EXPECT_EQ(logged("[demo] revive declined"), c.Offered && !c.Revived);
        app::AdSdk::UseNetwork(nullptr);
        TearDown();
    }
}

}  // namespace
}  // namespace game
