// The application: reads its options, then starts up and runs.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "GameStartUp.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpGet.h"

namespace {

void PrintUsage() {
    std::printf(
        "usage: game [options]\n"
        "  --help            this text\n"
        "  --version         the version\n"
        "  --archive FILE    read the text content from this archive (default: the build's textzip)\n"
        "  --content DIR     read the text content as loose files below DIR\n"
        "  --platform NAME   the platform to tell the scripts and the content server (default: Standalone)\n"
        "  --frames N        frames to run after the start-up (default: 30)\n");
}

bool ParseFrames(std::string_view text, int32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::http::HttpGlobalInit();  // before any thread is started
    std::printf("game %s\n", GAME_VERSION);
    game::StartUpOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version") return 0;
        if (arg == "--help") {
            PrintUsage();
            return 0;
        }
        std::string error;
        if (options.Content.Parse(argc, argv, i, error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "game: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (arg == "--platform" || arg == "--frames") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game: %s needs a value\n", argv[i]);
                return 2;
            }
            const std::string_view value = argv[++i];
            const bool ok = arg == "--platform"
                                ? platform::reflect::ParseEnum(value, options.Platform) && !EnumName(options.Platform).empty()
                                : ParseFrames(value, options.Frames);
            if (!ok) {
                std::fprintf(stderr, "game: bad value for %s: %s\n", argv[i - 1], argv[i]);
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "game: unknown option %s\n", argv[i]);
        PrintUsage();
        return 2;
    }
    platform::engine::Engine engine;
    engine.SetDevice(platform::engine::DeviceFacts::OfThisMachine());
    return game::RunStartUp(engine, options);
}
