// The application: for now it tells its version, and reads its text content the way it ships.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/Resource/ContentSource.h"
#include "platform/http/HttpGet.h"

namespace {

void PrintUsage() {
    std::printf(
        "usage: game [options]\n"
        "  --help            this text\n"
        "  --version         the version\n"
        "  --archive FILE    read the text content from this archive (default: the build's textzip)\n"
        "  --content DIR     read the text content as loose files below DIR\n");
}

}  // namespace

int main(int argc, char** argv) {
    platform::http::HttpGlobalInit();  // before any thread is started
    std::printf("game %s\n", GAME_VERSION);
    app::ContentSource content;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version") return 0;
        if (arg == "--help") {
            PrintUsage();
            return 0;
        }
        std::string error;
        if (content.Parse(argc, argv, i, error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "game: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "game: unknown option %s\n", argv[i]);
        PrintUsage();
        return 2;
    }
    content.Apply();
    return 0;
}
