#include "app/Sound/Sound.h"

#include <gtest/gtest.h>

using app::Sound;
using app::SoundCall;
using Kind = app::SoundCall::Kind;

TEST(SoundTest, CallsReachTheRecorderInOrderUntilABackendIsInstalled) {
    Sound::Recorder().Clear();
    Sound::PlayLoop(3);
    Sound::PlayAudio(4);
    Sound::StopLoop(3);
    EXPECT_EQ(Sound::Recorder().Calls(),
              (std::vector<SoundCall>{{Kind::PlayLoop, 3}, {Kind::PlayAudio, 4}, {Kind::StopLoop, 3}}));

    app::RecordingSoundBackend mine;
    app::SoundBackend* previous = Sound::SetBackend(&mine);
    EXPECT_EQ(previous, &Sound::Recorder());
    Sound::PlayAudio(9);
    EXPECT_EQ(mine.Calls(), (std::vector<SoundCall>{{Kind::PlayAudio, 9}}));
    EXPECT_EQ(Sound::Recorder().Calls().size(), 3u);

    EXPECT_EQ(Sound::SetBackend(nullptr), &mine);  // null puts the recorder back
    Sound::PlayAudio(1);
    EXPECT_EQ(Sound::Recorder().Calls().back(), (SoundCall{Kind::PlayAudio, 1}));
    Sound::Recorder().Clear();
}
