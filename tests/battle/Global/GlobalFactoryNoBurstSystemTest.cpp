/*
 * Checks that sound, controller shake and camera shake requests in the global buffers reach the
 * app's services and that the buffers are emptied. The fixture puts recording backends in place of
 * the sound and pad ones, and the tests read those, the played haptics and the camera helper's
 * static state. Requests are served newest first, so expected lists run opposite to the order of
 * adding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Controller/PcController.h"
#include "app/Game/XGameSetting.h"
#include "app/Sound/Sound.h"
#include "app/Utility/CameraHelper.h"
#include "battle/Common/BattleCamera.h"
#include "platform/engine/EngineLog.h"
#include "platform/services/Haptics.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using app::SoundCall;
using Kind = app::SoundCall::Kind;

namespace {

// Notes how many phone patterns had played at each pad rumble, so the order of the pairs shows.
struct PairedRumble : app::PadRumbleBackend {
    std::vector<size_t> PhoneCountAt;
    std::vector<app::RumbleCall> Calls;
    void Vibrate(float intensity, float time) override {
        PhoneCountAt.push_back(platform::services::Haptics::Played().size());
        Calls.push_back({intensity, time});
    }
};

// The backends, settings and shake state are static and outlive a test, so the constructor sets
// them and the destructor sets them again.
struct ServiceBattle : test::WriterBattle {
    app::RecordingSoundBackend Sounds;
    PairedRumble Pad;
    app::SoundBackend* PreviousSound;
    app::PadRumbleBackend* PreviousPad;

    ServiceBattle() {
        BattleCamera::EnsureMainCamera(W.Engine);
        app::CameraHelper::StopShake();
        app::XGameSetting::CameraShake = true;
        app::XGameSetting::ControllerShake = true;
        platform::services::Haptics::ClearPlayed();
        // SetBackend hands back the backend it replaces, which is kept for the destructor.
        PreviousSound = app::Sound::SetBackend(&Sounds);
        PreviousPad = app::PcController::SetRumbleBackend(&Pad);
        Frames(1);  // no hero: these need the global state only
    }
    // This body runs before the members are destroyed, so the services stop pointing at Sounds and
    // Pad while both still exist.
    ~ServiceBattle() {
        app::Sound::SetBackend(PreviousSound);
        app::PcController::SetRumbleBackend(PreviousPad);
        app::XGameSetting::CameraShake = false;
        app::XGameSetting::ControllerShake = false;
        app::CameraHelper::StopShake();
    }
};

TEST(GlobalFactoryNoBurstSystemTest, SoundsPlayNewestFirstALoopWinsOverAStopAndBadIdsAreIgnored) {
    platform::engine::LogCapture log;
    ServiceBattle b;
    b.Writer->Next([](platform::ecs::CommandBuffer& cmd, platform::ecs::Entity global) {
        for (const PlaySoundBuffer s : {PlaySoundBuffer{12, true, true}, PlaySoundBuffer{12, false, true},
                                        PlaySoundBuffer{12, false, false}, PlaySoundBuffer{0, true, false},
                                        PlaySoundBuffer{-3, false, false}})
            cmd.AppendToBuffer(global, s);
    });
    b.Frames(1);
    EXPECT_TRUE(b.Sounds.Calls().empty());  // asked for in the simulation phase: played next frame
    b.Global().SetInPause(true);            // a pause holds nothing back
    b.Frames(1);
    // Read from the back: -3 and 0 are dropped, then come the plain sound, the loop stop and the
    // loop start. The start was queued before the stop but runs after it, so the loop is left
    // playing.
    EXPECT_EQ(b.Sounds.Calls(),
              (std::vector<SoundCall>{{Kind::PlayAudio, 12}, {Kind::StopLoop, 12}, {Kind::PlayLoop, 12}}));
    EXPECT_EQ(b.Global().PlaySoundBuffer.Length(), 0);
}

TEST(GlobalFactoryNoBurstSystemTest, ControllerShakesPlayThePhonePatternThenThePadOnePairEach) {
    platform::engine::LogCapture log;
    ServiceBattle b;
    b.Global().ControllerShakeBuffer.Add({6});
    b.Global().ControllerShakeBuffer.Add({2});
    b.Frames(1);
    EXPECT_EQ(platform::services::Haptics::Played(), (std::vector<int32_t>{2, 6}));
    // Pad rumbles saw 1 and then 2 phone patterns. Pad first would give 0 and 1; both phone
    // patterns first would give 2 and 2.
    EXPECT_EQ(b.Pad.PhoneCountAt, (std::vector<size_t>{1, 2}));
    // The pad rumble is the same for patterns 2 and 6.
    EXPECT_EQ(b.Pad.Calls, (std::vector<app::RumbleCall>{{1, 0.5f}, {1, 0.5f}}));
    EXPECT_EQ(b.Global().ControllerShakeBuffer.Length(), 0);
    platform::services::Haptics::ClearPlayed();
}

TEST(GlobalFactoryNoBurstSystemTest, ACameraShakeNeedsARadiusAndATime) {
    platform::engine::LogCapture log;
    ServiceBattle b;
    auto shakes = b.Global().PlayCameraShakeBuffer;
    // A radius with no time here, then a time with no radius: both entries are consumed, yet no
    // shake starts.
    shakes.Add({0.5f, 0, {0, 0, 0}});
    shakes.Add({0, 0.3f, {0, 0, 0}});
    b.Frames(1);
    EXPECT_EQ(b.Global().PlayCameraShakeBuffer.Length(), 0);
    EXPECT_EQ(app::CameraHelper::_fShakeLostTime, 0);

    // Offered newest first: the longer one starts, the shorter one is then refused.
    b.Global().PlayCameraShakeBuffer.Add({0.25f, 0.2f, {1, 1, 0}});
    b.Global().PlayCameraShakeBuffer.Add({0.5f, 0.4f, {1, 1, 0}});
    b.Frames(1);
    EXPECT_EQ(app::CameraHelper::_fShakeTime, 0.4f);
    EXPECT_EQ(app::CameraHelper::_fShakeRadius, 0.5f);
}

}  // namespace
