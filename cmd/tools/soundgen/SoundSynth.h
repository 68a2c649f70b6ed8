// The demo's sounds, synthesised: every clip is a pure function of its recipe, so the generated
// WAV files are the same bytes on every run and every machine with IEEE doubles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 22050;

struct GeneratedClip {
    // Relative to the content root, extension included ("Audio/Shoot.wav").
    std::string Path;
    std::vector<int16_t> Samples;  // mono
};

// Every clip of the demo content, in a fixed order.
std::vector<GeneratedClip> DemoClips();
// A 16-bit mono PCM RIFF WAV file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);

}  // namespace soundgen
