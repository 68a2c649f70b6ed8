/*
 * Checks the audio device that makes no sound: it still opens clip files, so missing ones are
 * noticed and lengths are known, and its sources keep track of their state and of the calls made
 * on them. Tests can thus ask what would have been heard.
 */
#include "platform/audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::audio::NullAudioDevice;
using platform::audio::NullAudioSource;

TEST(NullAudioDeviceTest, AClipIsAFileThatExistsWithItsWavLength) {
    NullAudioDevice device;
    std::string error;
    auto clip = device.LoadClip(std::string(GAME_CONTENT_DIR) + "/Audio/LevelUp.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->Length(), 0.6f, 1e-3f);
    EXPECT_FALSE(device.LoadClip(std::string(GAME_CONTENT_DIR) + "/Audio/None.wav", error));
    EXPECT_NE(error.find("None.wav"), std::string::npos);

    // Not a WAV file: a clip of unknown length.
    const std::filesystem::path text = std::filesystem::temp_directory_path() / "null_audio_not_a_wav.txt";
    // The text starts with the RIFF tag but has no valid header behind it, so looking at the first
    // four bytes is not enough. The temporary stream closes here, before the file is loaded.
    std::ofstream(text) << "RIFF but not really";
    auto other = device.LoadClip(text.string(), error);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Length(), 0.0f);
    std::filesystem::remove(text);
}

TEST(NullAudioDeviceTest, ASourceKeepsWhatItWasTold) {
    NullAudioDevice device;
    std::string error;
    auto clip = device.LoadClip(std::string(GAME_CONTENT_DIR) + "/Audio/Hit.wav", error);
    auto source = device.CreateSource();
    // The counters belong to the concrete class and are not reached through the interface.
    auto* null = dynamic_cast<NullAudioSource*>(source.get());
    ASSERT_NE(null, nullptr);
    source->Play();  // no clip: nothing
    EXPECT_FALSE(source->IsPlaying());
    source->SetClip(clip);
    source->Play();
    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    source->UnPause();
    EXPECT_FALSE(source->IsPaused());
    source->PlayOneShot(clip, 0.5f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // Of the two Play calls the first had no clip and does not count. UnPause and PlayOneShot do
    // not add to it either.
    EXPECT_EQ(null->PlayCount(), 1);
    ASSERT_EQ(null->OneShots().size(), 1u);
    EXPECT_FLOAT_EQ(null->OneShots()[0].VolumeScale, 0.5f);
}

}  // namespace
