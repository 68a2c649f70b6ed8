// soundgen CONTENT_DIR: writes the demo's synthesised sounds below CONTENT_DIR (Audio/*.wav).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SoundSynth.h"

// Takes the clips one by one, joins each relative path to the argument, creates the parent folder
// and writes the encoded WAV. A wrong argument count exits with 2; the first file that fails exits
// with 1, leaving those written before it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen CONTENT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    for (const soundgen::GeneratedClip& clip : soundgen::DemoClips()) {
        const fs::path file = fs::path(argv[1]) / clip.Path;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        const std::vector<uint8_t> bytes = soundgen::EncodeWav(clip.Samples);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // create_directories drops its error, since a missing folder makes the open fail and this
        // check catches that too.
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s (%zu samples)\n", clip.Path.c_str(), clip.Samples.size());
    }
    return 0;
}
