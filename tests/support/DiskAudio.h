// What SDL's disk audio driver wrote (SDL_DISKAUDIOFILE): the raw mix as signed 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace testing_support {

struct DiskAudio {
    size_t Bytes = 0;
    size_t Loud = 0;  // samples beyond ±1000: something was really mixed, not silence or dither
};

inline DiskAudio ReadDiskAudio(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DiskAudio audio;
    audio.Bytes = bytes.size();
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        audio.Loud += (s > 1000 || s < -1000) ? 1 : 0;
    }
    return audio;
}

}  // namespace testing_support
