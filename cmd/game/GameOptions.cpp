#include "GameOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/engine/AppFolders.h"

namespace game {

namespace {

constexpr std::string_view kPortPrefix = "-port:";
constexpr double kMaxFrameStep = 1.0;

bool ParseInt(std::string_view text, int32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseSeconds(std::string_view text, double& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(out) && out > 0;
}

ParseResult Bad(std::string error) { return {ParseAction::BadArguments, std::move(error)}; }

// "LOAD_MS,FRAME_MS,MEMORY_MIB", each a whole number above 0.
bool ParseScriptLimits(std::string_view text, platform::js::ScriptLimits& out) {
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), values[i]) || values[i] <= 0) return false;
        text = i < 2 ? text.substr(comma + 1) : std::string_view();
    }
    out.LoadBudgetMs = values[0];
    out.CallBudgetMs = out.JobBudgetMs = values[1];
    out.MemoryBudgetBytes = static_cast<size_t>(values[2]) * 1024 * 1024;
    return true;
}

}  // namespace

const char* GameUsage() {
    return "usage: game [debug] [resource_view] [-port:N] [options]\n"
           "  debug             read the content as loose files below the content root\n"
           "  resource_view     the same; the resource preview is not built yet, the mission is played\n"
           "  -port:N           connect the developer channel to a tool on this machine's port N\n"
           "  --headless        no window (the default; the only mode so far)\n"
           "  --mission ID      the mission to play (default: the demo content's)\n"
           "  --hero ID         the hero to play (default: the demo content's)\n"
           "  --dt S            battle seconds per frame, one physics step each (default: 0.02)\n"
           "  --max-seconds S   battle-time limit, then the run ends as a timeout\n"
           "                    (default: the mission's time + 60)\n"
           "  --json            the summary as one JSON object on the last line of standard output\n"
           "  --quiet           no progress lines and no info log lines on standard error\n"
           "  --profile         time per system group and the ten costliest systems\n"
           "  --archive FILE    read the text content from this archive (default: the build's textzip)\n"
           "  --content DIR     read the text content as loose files below DIR\n"
           "  --platform NAME   the platform to tell the scripts (default: Standalone)\n"
           "  --script-limits LOAD_MS,FRAME_MS,MEMORY_MIB\n"
           "                    what a script may take: at load, per callback and per frame's\n"
           "                    promise jobs, and memory in all (default: 5000,1000,512)\n"
           "  --help, --version\n";
}

ParseResult ParseGameOptions(int argc, char** argv, GameOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") return {ParseAction::Help, {}};
        if (arg == "--version") return {ParseAction::Version, {}};
        if (arg == "debug") {
            options.Debug = true;
            continue;
        }
        if (arg == "resource_view") {
            options.ResourceView = true;
            continue;
        }
        if (arg.starts_with(kPortPrefix)) {
            int32_t port = 0;
            if (!ParseInt(arg.substr(kPortPrefix.size()), port) || port < 1 || port > 65535)
                return Bad("bad port in " + std::string(arg) + " (expected -port:N with N from 1 to 65535)");
            options.DeveloperPort = port;
            continue;
        }
        if (arg == "--headless" || arg == "--json" || arg == "--quiet" || arg == "--profile") {
            (arg == "--headless" ? options.Headless
             : arg == "--json"   ? options.Json
             : arg == "--quiet"  ? options.Quiet
                                 : options.Profile) = true;
            continue;
        }
        std::string error;
        if (options.Content.Parse(argc, argv, i, error)) {
            if (!error.empty()) return Bad(error);
            continue;
        }
        if (arg == "--script-limits") {
            if (i + 1 >= argc) return Bad("--script-limits needs a value");
            const std::string_view value = argv[++i];
            if (!ParseScriptLimits(value, options.ScriptLimits))
                return Bad("bad value for --script-limits: " + std::string(value) + " (expected LOAD_MS,FRAME_MS,MEMORY_MIB)");
            continue;
        }
        if (arg == "--mission" || arg == "--hero" || arg == "--dt" || arg == "--max-seconds" || arg == "--platform") {
            if (i + 1 >= argc) return Bad(std::string(arg) + " needs a value");
            const std::string_view value = argv[++i];
            bool ok = false;
            if (arg == "--mission") ok = ParseInt(value, options.MissionId);
            else if (arg == "--hero") ok = ParseInt(value, options.HeroId);
            else if (arg == "--dt") ok = ParseSeconds(value, options.FrameStep) && options.FrameStep <= kMaxFrameStep;
            else if (arg == "--max-seconds") ok = ParseSeconds(value, options.MaxSeconds);
            else ok = platform::reflect::ParseEnum(value, options.Platform) && !EnumName(options.Platform).empty();
            if (!ok) return Bad("bad value for " + std::string(arg) + ": " + std::string(value));
            continue;
        }
        return Bad("unknown option " + std::string(arg));
    }
    // Loose content without a folder of its own is the content root's.
    if ((options.Debug || options.ResourceView) && options.Content.ContentDir.empty())
        options.Content.ContentDir = platform::engine::AppFolders::ContentRoot();
    return {};
}

}  // namespace game
