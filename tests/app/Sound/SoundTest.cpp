/*
 * Runs the static Sound class on a null audio device and an engine stepped by hand, then checks
 * what the sources recorded. A play call takes a row id; the row supplies clip, volume and
 * cool-down, the volume is multiplied by a global factor, and the cool-down is measured on the
 * engine's clock. Sources, play times, cached clips and factors are kept in statics, so the
 * fixture installs its rows and device before Sound::Init and undoes them after each test. The
 * later tests cover the replaceable backend and the listener with its reverb zone.
 */
#include "app/Sound/Sound.h"

#include <gtest/gtest.h>

#include "app/Game/XGameSetting.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "app/Sound/SoundListenter.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"

namespace {

using app::Sound;
using platform::audio::NullAudioSource;
using platform::engine::LogLevel;

// Rows over the demo's generated clips; row 9 names a file that does not exist.
constexpr const char* kRows =
    "id\tresource\tvolume\tcd\n"
    "1\tAudio/Shoot\t0.5\t0.5\n"
    "2\tAudio/Hit\t0.8\t0\n"
    "3\tAudio/LevelUp\t1\t0.4\n"
    "6\tAudio/MeadowTheme\t0.8\t0\n"
    "7\tAudio/Burst\t0.5\t0\n"
    "8\t\t1\t0\n"
    "9\tAudio/Missing\t1\t0\n";

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::engine::AppFolders::SetContentRoot(GAME_CONTENT_DIR);
        app::SetTableContentRoot(GAME_CONTENT_DIR);
        // Loaded tables are static too. Unloading them first lets the next lookup read kRows and
        // not rows that an earlier test had loaded.
        app::TableDatabase::UnLoadAll();
        app::TableDatabase::SetHotTableText("Sound", kRows);
        // The former device is kept so that TearDown can put it back. Device is a member of the
        // fixture, and Sound must not hold a pointer to it once the fixture is gone.
        Previous = Sound::SetDevice(&Device);
        Engine.Clock().SetFrameStep(0.1);
        Sound::Init(Engine);
    }
    void TearDown() override {
        // Loops, music and ambience are ended while Device is still installed; the former device
        // comes back only after that.
        Sound::ClearAll();
        Sound::StopMusic();
        Sound::StopEnvironmentMusic();
        Sound::Music.reset();
        Sound::Environment.reset();
        Sound::SetGlobalAudioVolume(1);
        Sound::SetGlobalMusicVolume(1);
        // The fields are written directly because the setters also change Sound's factors, which
        // have just been set back to 1.
        app::XGameSetting::_audioVolume = 0;
        app::XGameSetting::_musicVolume = 0;
        Sound::SetDevice(Previous);
        app::TableDatabase::UnLoadAll();
    }
    // Runs frames until the scaled clock has reached `seconds`.
    void RunTo(double seconds) {
        while (Engine.Clock().ElapsedTime() + 1e-9 < seconds) Engine.RunFrame();
    }
    // Gives null for a missing source and also for one that is not a NullAudioSource, so callers
    // check the result before they use it where a source may be absent.
    static NullAudioSource* Null(app::SoundSource* s) {
        return s != nullptr ? dynamic_cast<NullAudioSource*>(s->Source()) : nullptr;
    }
    static NullAudioSource* MusicSource() { return Sound::Music ? Null(Sound::Music->AudioSource.Get()) : nullptr; }
    static NullAudioSource* AmbienceSource() {
        return Sound::Environment ? Null(Sound::Environment->AudioSource.Get()) : nullptr;
    }
    // Counts zero while the one-shot source does not exist, so a test can check that nothing
    // played before anything has.
    static size_t OneShotCount() {
        NullAudioSource* s = Null(Sound::OneShotSource());
        return s != nullptr ? s->OneShots().size() : 0;
    }

    // Declared before Engine, so it is destroyed after it and outlives the scene objects that play
    // on it.
    platform::audio::NullAudioDevice Device;
    platform::audio::AudioDevice* Previous = nullptr;
    platform::engine::Engine Engine;
};

// Row 1 has a cool-down of 0.5 s. The play at 0.3 is refused and the one at 0.6 accepted, which
// also shows that a refused play does not restart the wait: counted from 0.3, only 0.3 s would
// have passed.
TEST_F(SoundTest, TheCoolDownRefusesASecondPlayWithinItAndAcceptsOneAfter) {
    Sound::PlayAudio(1);
    RunTo(0.3);
    Sound::PlayAudio(1);
    EXPECT_EQ(OneShotCount(), 1u);
    RunTo(0.6);
    Sound::PlayAudio(1);
    ASSERT_EQ(OneShotCount(), 2u);
    const NullAudioSource::OneShot& shot = Null(Sound::OneShotSource())->OneShots().back();
    // The row names the clip without its extension, and the recorded path also carries a folder in
    // front, hence the search and not an equality check.
    EXPECT_NE(shot.Clip.find("Audio/Shoot.wav"), std::string::npos);
    EXPECT_FLOAT_EQ(shot.VolumeScale, 0.5f);  // the effect factor 1 times the row's 0.5
    EXPECT_EQ(Sound::OneShotSource()->Object().Name(), "SoundOneShot");
}

TEST_F(SoundTest, AnEffectVolumeOfZeroOrLessPlaysNothingAndRecordsNothing) {
    for (float volume : {0.0f, -0.5f}) {
        Sound::SetGlobalAudioVolume(volume);
        Sound::PlayAudio(1);
        Sound::PlayLoop(2);
        EXPECT_EQ(OneShotCount(), 0u);
        EXPECT_EQ(Sound::LoopSource(2), nullptr);
        // A muted play leaves no time behind, so turning the volume up again does not run into a
        // cool-down from a sound nobody heard.
        EXPECT_TRUE(Sound::PrevPlayTime.empty());
    }
    Sound::SetGlobalAudioVolume(0.5f);
    Sound::PlayAudio(2);
    // The factor 0.5 times the 0.8 of row 2 gives 0.4.
    EXPECT_FLOAT_EQ(Null(Sound::OneShotSource())->OneShots().back().VolumeScale, 0.4f);
}

TEST_F(SoundTest, RowsWithoutAClipAreSilentAndAMissingFileIsLoggedOnceForEachPlay) {
    platform::engine::LogCapture log;
    // An empty resource and an unknown id both end quietly before a play time is stored, unlike
    // row 9, whose file is missing.
    Sound::PlayAudio(8);   // no resource
    Sound::PlayAudio(42);  // no row
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(Sound::PrevPlayTime.empty());
    Sound::PlayAudio(9);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "加载声音失败:Audio/Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "The AudioClip[resource=Audio/Missing] is null."));
    EXPECT_EQ(Sound::PrevPlayTime.count(9), 1u);  // the play time is taken before the clip fails
    EXPECT_EQ(OneShotCount(), 0u);
}

TEST_F(SoundTest, ALoopPerIdRestartsItsOneSourceAndAStoppedLoopWaitsOutItsCoolDown) {
    Sound::PlayLoop(3);
    app::SoundSource* first = Sound::LoopSource(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "SoundLoop_3");
    EXPECT_TRUE(Null(first)->IsPlaying());
    EXPECT_TRUE(Null(first)->Loop());
    // Past the 0.4 s cool-down of row 3, so the next PlayLoop is accepted. It restarts the source
    // and takes the new factor: 1 times 0.5.
    RunTo(0.5);
    Sound::SetGlobalAudioVolume(0.5f);
    Sound::PlayLoop(3);
    EXPECT_EQ(Sound::LoopSource(3), first);  // restarted, not a second source
    EXPECT_EQ(Null(first)->PlayCount(), 2);
    EXPECT_FLOAT_EQ(Null(first)->Volume(), 0.5f);

    // The plain pointer must not be used once StopLoop has destroyed the object. The Ref can still
    // be tested, as it turns false.
    const platform::engine::Ref<app::SoundSource> ref = platform::engine::RefTo(first);
    Sound::StopLoop(3);
    EXPECT_EQ(Sound::LoopSource(3), nullptr);
    EXPECT_FALSE(ref);  // its object is gone
    // The clock still stands at the last accepted play, so no time has passed. StopLoop removes
    // the source but keeps the play time.
    Sound::PlayLoop(3);  // within the 0.4 s cool-down of the last play
    EXPECT_EQ(Sound::LoopSource(3), nullptr);
    RunTo(1.0);
    Sound::PlayLoop(3);
    EXPECT_NE(Sound::LoopSource(3), nullptr);
}

TEST_F(SoundTest, TheMusicFactorReachesThePlayingTracks) {
    Sound::PlayMusic(6, true, "");
    ASSERT_NE(MusicSource(), nullptr);
    EXPECT_EQ(Sound::Music->AudioSource->Object().Name(), "SoundBgm");
    EXPECT_TRUE(MusicSource()->Loop());
    EXPECT_FLOAT_EQ(MusicSource()->Volume(), 0.8f);
    Sound::PlayEnvironmentMusic(7, true, 1);
    ASSERT_NE(AmbienceSource(), nullptr);
    EXPECT_EQ(Sound::Environment->AudioSource->Object().Name(), "SoundEnvironment");
    app::XGameSetting::SetMusicVolume(0.5f);  // the user's setting sets the player's factor
    EXPECT_FLOAT_EQ(Sound::GlobalMusicVolume(), 0.5f);
    // The factor is applied to tracks that are already playing: 0.8 times 0.5 gives 0.4 for the
    // music, and 0.5 times 0.5 gives 0.25 for the ambience.
    EXPECT_FLOAT_EQ(MusicSource()->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(AmbienceSource()->Volume(), 0.25f);
    app::XGameSetting::SetAudioVolume(0.25f);
    EXPECT_FLOAT_EQ(Sound::GlobalAudioVolume(), 0.25f);
}

TEST_F(SoundTest, PauseMusicSurvivesAnAdvertAndANewTrackAfterIt) {
    Sound::PlayMusic(6, true, "");
    Sound::PlayEnvironmentMusic(7, true, 0);
    Sound::PauseMusic(true);
    platform::engine::LogCapture log;
    Sound::CloseSound();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "CloseSound ad"));
    EXPECT_FLOAT_EQ(Sound::GlobalAudioVolume(), 0.0f);
    EXPECT_TRUE(AmbienceSource()->IsPaused());
    // Changed without the setter, so Sound does not hear of it while it is closed. OpenSound has
    // to fetch the effect volume from the settings, which is why 0.75 appears afterwards.
    app::XGameSetting::_audioVolume = 0.75f;
    Sound::OpenSound();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OpenSound ad， GlobalAudioVolume：0.75 globalMusic:1"));
    EXPECT_FLOAT_EQ(Sound::GlobalAudioVolume(), 0.75f);
    EXPECT_TRUE(MusicSource()->IsPaused());     // paused by PauseMusic: stays so
    EXPECT_FALSE(AmbienceSource()->IsPaused());  // the ambience comes back

    Sound::PlayMusic(6, true, "");  // a new track plays although the pause flag is still set
    EXPECT_TRUE(MusicSource()->IsPlaying());
    // The flag and the source disagree here on purpose. The next close and open act on the flag,
    // so the track that was playing comes back paused.
    EXPECT_TRUE(Sound::Music->InPause);
    Sound::CloseSound();
    Sound::OpenSound();
    EXPECT_TRUE(MusicSource()->IsPaused());
    Sound::PauseMusic(false);
    EXPECT_TRUE(MusicSource()->IsPlaying());
}

TEST_F(SoundTest, ClearAllEndsLoopsAndForgetsButLeavesTheMusicPlaying) {
    Sound::PlayMusic(6, true, "");
    Sound::PlayLoop(2);
    Sound::PlayAudio(1);
    ASSERT_FALSE(Sound::CachePool.empty());
    Sound::ClearAll();
    EXPECT_EQ(Sound::LoopSource(2), nullptr);
    EXPECT_TRUE(Sound::PrevPlayTime.empty());
    EXPECT_TRUE(Sound::CachePool.empty());
    EXPECT_TRUE(MusicSource()->IsPlaying());
    EXPECT_NE(Sound::OneShotSource(), nullptr);
    Sound::PlayAudio(1);  // no cool-down left to wait
    // The one-shot source survives ClearAll together with its record, so the count is one shot
    // from before and one from after. The clock has not moved, and a kept play time would have
    // refused the second.
    EXPECT_EQ(OneShotCount(), 2u);
}

TEST_F(SoundTest, StopMusicForgetsTheSourceAndMusicIsNotCached) {
    Sound::PlayMusic("Audio/MeadowTheme", "ignored", false, 1);
    EXPECT_TRUE(Sound::CachePool.empty());
    // Taken before StopMusic to tell two things apart: the object is destroyed, and the holder,
    // which itself remains, lets go of its reference.
    const platform::engine::Ref<app::SoundSource> ref = Sound::Music->AudioSource;
    Sound::StopMusic();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(Sound::Music->AudioSource);
    Sound::PauseMusic(true);  // without a source: nothing
    EXPECT_FALSE(Sound::Music->InPause);
}

TEST_F(SoundTest, TheBattleSeamTakesTheThreeCallsWhileInstalled) {
    app::RecordingSoundBackend recorder;
    EXPECT_EQ(Sound::SetBackend(&recorder), nullptr);
    Sound::PlayLoop(3);
    Sound::PlayAudio(1);
    Sound::StopLoop(3);
    using Kind = app::SoundCall::Kind;
    EXPECT_EQ(recorder.Calls(), (std::vector<app::SoundCall>{{Kind::PlayLoop, 3}, {Kind::PlayAudio, 1}, {Kind::StopLoop, 3}}));
    EXPECT_EQ(OneShotCount(), 0u);
    // The recorder is a local, so it has to be taken out before the test ends. Both calls return
    // the backend installed until then.
    EXPECT_EQ(Sound::SetBackend(nullptr), &recorder);
    Sound::PlayAudio(1);
    // Row 1 plays at once although the recorder was given the same id at the same clock time: a
    // call that goes to the backend leaves no play time.
    EXPECT_EQ(OneShotCount(), 1u);
}

TEST_F(SoundTest, TheListenerFollowsTheMainCameraAndKeepsItsReverbZoneState) {
    ASSERT_TRUE(app::SoundListenter::Listener);
    EXPECT_EQ(app::SoundListenter::Listener->Name(), "SoundListener");
    ASSERT_TRUE(app::SoundListenter::ReverbZone);
    EXPECT_FALSE(app::SoundListenter::ReverbZone->Enabled());
    // Choosing a type also switches the zone on, which was off after Init.
    app::SoundListenter::ChangeReverbZoneType(3);
    EXPECT_TRUE(app::SoundListenter::ReverbZone->Enabled());
    EXPECT_EQ(app::SoundListenter::ReverbZone->ReverbPreset, 3);
    app::SoundListenter::EnabledReverbZone(false);
    EXPECT_FALSE(app::SoundListenter::ReverbZone->Enabled());

    platform::engine::SceneObject& cameraObject = Engine.CreateObject("Camera");
    cameraObject.AddComponent<platform::engine::Camera>().Main = true;
    cameraObject.GetTransform().SetPosition({3, 4, -10});
    // The listener takes over the camera's position during a frame and not when the camera is
    // moved.
    Engine.RunFrame();
    const platform::engine::float3 p = app::SoundListenter::Listener->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 4);
}

}  // namespace
