// The application: reads its command line, then plays the demo content's mission headless.
#include <cstdio>

#include "GameOptions.h"
#include "GameRun.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpGet.h"

int main(int argc, char** argv) {
    game::GameOptions options;
    const game::ParseResult parsed = game::ParseGameOptions(argc, argv, options);
    switch (parsed.Action) {
        case game::ParseAction::Help: std::printf("%s", game::GameUsage()); return game::kExitOk;
        case game::ParseAction::Version: std::printf("game %s\n", GAME_VERSION); return game::kExitOk;
        case game::ParseAction::BadArguments:
            std::fprintf(stderr, "game: %s\n%s", parsed.Error.c_str(), game::GameUsage());
            return game::kExitBadArguments;
        case game::ParseAction::Run: break;
    }
    platform::http::HttpGlobalInit();  // before any thread is started
    platform::engine::Engine engine;
    engine.SetDevice(platform::engine::DeviceFacts::OfThisMachine());
    return game::RunGame(engine, options);
}
