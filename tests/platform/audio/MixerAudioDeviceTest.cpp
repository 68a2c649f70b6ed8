#include "platform/audio/MixerAudioDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using platform::audio::MixerAudioDevice;

// Reads raw samples in the machine's own byte order. An odd last byte is dropped by the division,
// and a missing file gives an empty vector.
std::vector<int16_t> ReadSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// SDL's disk driver writes what the mixer mixed, in real time, as raw 16-bit stereo at the
// device's rate: the one-shot must be there, as long as its clip.
TEST(MixerAudioDeviceTest, AOneShotIsMixedIntoTheDiskDriversOutput) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "mixer_disk_output.raw";
    // An output left by an earlier run would satisfy the size check before this run had written
    // its share.
    std::filesystem::remove(out);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
    std::string error;
    std::unique_ptr<MixerAudioDevice> device = MixerAudioDevice::Open(error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->DriverName(), "disk");

    auto clip = device->LoadClip(std::string(GAME_CONTENT_DIR) + "/Audio/LevelUp.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->Length(), 0.6f, 1e-3f);
    auto source = device->CreateSource();
    source->SetVolume(1);
    source->PlayOneShot(clip, 1);
    // 48000 frames a second of 2 channels of 2 bytes: wait (bounded) until the clip and some
    // silence after it have been written.
    const std::uintmax_t wanted = static_cast<std::uintmax_t>((clip->Length() + 0.3) * 48000 * 4);
    // For the 0.6 second clip the goal is 0.9 * 48000 * 4 = 172800 bytes. The driver writes in
    // real time, so this takes about a second; 300 sleeps of 10 ms give up after roughly three.
    for (int i = 0; i < 300; ++i) {
        std::error_code ec;
        if (std::filesystem::file_size(out, ec) >= wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The source and the device are released before the file is read, so that nothing is still
    // being written to it.
    source.reset();
    device.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    const std::vector<int16_t> samples = ReadSamples(out);
    ASSERT_GE(samples.size() * 2, wanted);
    // Starting first at the sample count lets min work from the first hit on, and leaves it there
    // if the whole output is silent.
    size_t first = samples.size(), last = 0, loud = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0) {
            first = std::min(first, i);
            last = i;
            if (std::abs(samples[i]) > 4000) ++loud;
        }
    ASSERT_LT(first, samples.size()) << "nothing was mixed";
    // The span counts both ends and both channels: 57600 samples are 28800 frames, or 0.6 seconds
    // at 48000 a second.
    const double seconds = static_cast<double>(last - first + 1) / 2.0 / 48000.0;
    EXPECT_NEAR(seconds, clip->Length(), 0.03);
    // Length alone would accept a very faint signal; this asks for more than 1000 samples above
    // 4000 in size.
    EXPECT_GT(loud, 1000u);
    std::filesystem::remove(out);
}

TEST(MixerAudioDeviceTest, SourcesPauseResumeAndOutliveTheirDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<MixerAudioDevice> device = MixerAudioDevice::Open(error);
    ASSERT_TRUE(device) << error;
    auto clip = device->LoadClip(std::string(GAME_CONTENT_DIR) + "/Audio/MeadowTheme.wav", error);
    ASSERT_TRUE(clip) << error;
    // A missing file gives a null clip and leaves the device usable for the calls below.
    EXPECT_FALSE(device->LoadClip(std::string(GAME_CONTENT_DIR) + "/Audio/None.wav", error));
    auto source = device->CreateSource();
    source->SetClip(clip);
    source->SetLoop(true);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    // A paused source does not count as playing; the two states are told apart.
    EXPECT_FALSE(source->IsPlaying());
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    // The device goes while the source is playing. From here the source must report that it is not
    // playing, and a further Play must do no harm.
    device.reset();  // the source and the clip go after the device
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    source.reset();
    clip.reset();
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
