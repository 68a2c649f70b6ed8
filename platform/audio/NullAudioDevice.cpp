/*
 * Stands in for a sound card by keeping state instead of playing. LoadClip accepts a file that
 * opens and takes its length from the WAV header, and the sources turn calls into flags, a play
 * count and a list of one-shots.
 */
#include "platform/audio/NullAudioDevice.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace platform::audio {

namespace {

class NullClip : public AudioClip {
public:
    NullClip(std::string name, float length) : AudioClip(std::move(name), length) {}
};

// Each byte goes through uint8_t first, so one above 127 is not sign-extended. Bytes 80 BB 00 00
// give 48000.
uint32_t ReadLE32(const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}

// Seconds of a RIFF WAV file from its "fmt " byte rate and its "data" size; 0 for anything else.
float WavLength(std::ifstream& in) {
    std::array<char, 12> riff{};
    if (!in.read(riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return 0;
    // Stays 0 until "fmt " is read, so a "data" chunk that comes earlier yields length 0.
    uint32_t byteRate = 0;
    std::array<char, 8> header{};
    // A bounded walk: a broken file ends the loop by failing a read.
    for (int chunk = 0; chunk < 64 && in.read(header.data(), header.size()); ++chunk) {
        const uint32_t size = ReadLE32(header.data() + 4);
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && size >= 16) {
            std::array<char, 16> fmt{};
            if (!in.read(fmt.data(), fmt.size())) return 0;
            byteRate = ReadLE32(fmt.data() + 8);
            // Skips the rest of the chunk plus the pad byte that follows an odd size: with size
            // 18, 2 bytes remain.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            // 192000 data bytes at 96000 bytes per second give 2 seconds.
            return byteRate > 0 ? static_cast<float>(static_cast<double>(size) / byteRate) : 0.0f;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return 0;
}

}  // namespace

void NullAudioSource::Play() {
    // Without a clip the state and the count stay as they were.
    if (!Clip()) return;
    Playing_ = true;
    Paused_ = false;
    ++PlayCount_;
}

void NullAudioSource::Stop() {
    Playing_ = false;
    Paused_ = false;
}

void NullAudioSource::Pause() {
    if (Playing_) Paused_ = true;
}

void NullAudioSource::UnPause() { Paused_ = false; }

void NullAudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    // Stores the scale as given, not multiplied by the source's volume. The name is copied, so the
    // record outlives the clip.
    if (clip) OneShots_.push_back({clip->Name(), volumeScale});
}

std::shared_ptr<AudioClip> NullAudioDevice::LoadClip(const std::string& filePath, std::string& error) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        error = "cannot open " + filePath;
        return nullptr;
    }
    // A file that is not a WAV still loads, with length 0.
    return std::make_shared<NullClip>(filePath, WavLength(in));
}

}  // namespace platform::audio
