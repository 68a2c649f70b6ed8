// The application: for now it tells its version and how it is called.
#include <cstdio>
#include <string_view>

namespace {

void PrintUsage() {
    std::printf(
        "usage: game [options]\n"
        "  --help       this text\n"
        "  --version    the version\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("game %s\n", GAME_VERSION);
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version") return 0;
        if (arg == "--help") {
            PrintUsage();
            return 0;
        }
        std::fprintf(stderr, "game: unknown option %s\n", argv[i]);
        PrintUsage();
        return 2;
    }
    PrintUsage();
    return 0;
}
