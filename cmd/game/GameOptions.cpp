/*
 * Turns the command line into GameOptions and rejects what it cannot use with a message.
 * ParseGameOptions walks the arguments once, left to right; small parsers check the values, and
 * content source arguments go to Content.Parse. Choices that depend on more than one argument wait
 * until the walk is over. Values are written into the options as they are met, so after a
 * BadArguments result the options may be half filled. Whether a mission or hero exists is not
 * checked here but later by the run.
 */
#include "GameOptions.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/engine/AppFolders.h"

namespace game {

namespace {

constexpr std::string_view kPortPrefix = "-port:";
constexpr double kMaxFrameStep = 1.0;
constexpr int32_t kMaxWorkers = 256;

// from_chars skips no spaces and takes no plus sign, and the end check refuses trailing text. An
// overflowing number fails as well. For "12x" the result is false although out already holds 12.
bool ParseInt(std::string_view text, int32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// from_chars also reads "inf" and "nan", which isfinite refuses; zero and negative times fail the
// last test.
bool ParseSeconds(std::string_view text, double& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(out) && out > 0;
}

// "WxH", each from 16 to 8192 pixels.
bool ParseSize(std::string_view text, int32_t& width, int32_t& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int32_t w = 0, h = 0;
    // "1280x720" splits into 1280 and 720; a second x, as in "64x64x2", stays in the height text
    // and fails there.
    if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h)) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    // Written only after both numbers pass, so a bad size leaves the caller's values alone.
    width = w;
    height = h;
    return true;
}

ParseResult Bad(std::string error) { return {ParseAction::BadArguments, std::move(error)}; }

// "LOAD_MS,FRAME_MS,MEMORY_MIB", each a whole number above 0.
bool ParseScriptLimits(std::string_view text, platform::js::ScriptLimits& out) {
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The first two values end at a comma and the last takes all that remains: "5000,1000,512"
        // gives three numbers, while in "1,2,3,4" the last text is "3,4" and ParseInt refuses it.
        const size_t comma = i < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), values[i]) || values[i] <= 0) return false;
        text = i < 2 ? text.substr(comma + 1) : std::string_view();
    }
    out.LoadBudgetMs = values[0];
    // FRAME_MS limits a callback and, as a separate budget of the same size, a frame's promise
    // jobs.
    out.CallBudgetMs = out.JobBudgetMs = values[1];
    // Widened before the multiplication: 2048 MiB is 2147483648 bytes, one more than int32_t
    // holds.
    out.MemoryBudgetBytes = static_cast<size_t>(values[2]) * 1024 * 1024;
    return true;
}

}  // namespace

// The defaults here are plain text; changing an initial value in GameOptions means changing its
// line here too.
const char* GameUsage() {
    return "usage: game [debug] [resource_view] [-port:N] [options]\n"
           "  debug             read the content as loose files below the content root\n"
           "  resource_view     the same, and the resource preview opens instead of the launcher\n"
           "  -port:N           connect the developer channel to a tool on this machine's port N\n"
           "  --headless        no window (the default)\n"
           "  --window          play in a desktop window in real time (with --dt: in fixed steps)\n"
           "  --autopilot       the demo scripts steer and choose (default headless; off in a window)\n"
           "  --no-autopilot    they do not\n"
           "  --screenshot FILE write the frame as PNG at the --screenshot-at times (default: the last\n"
           "                    frame); with several times FILE gets the second before its extension\n"
           "  --screenshot-at S battle second of a screenshot (repeatable)\n"
           "  --size WxH        the frame's size in pixels (default: 1280x720)\n"
           "  --not-batched     play as on a platform without the batching renderer (views only)\n"
           "  --mission ID      the mission to play (default: the demo content's)\n"
           "  --hero ID         the hero to play (default: the demo content's)\n"
           "  --dt S            battle seconds per frame, one physics step each (default: 0.02)\n"
           "  --max-seconds S   battle-time limit, then the run ends as a timeout\n"
           "                    (default: the mission's time + 60)\n"
           "  --json            the summary as one JSON object on the last line of standard output\n"
           "  --quiet           no progress lines and no info log lines on standard error\n"
           "  --profile         time per system group and the ten costliest systems\n"
           "  --workers N       the battle's threads, this one included (default: one per core;\n"
           "                    1: serial); every N plays the same battle\n"
           "  --archive FILE    read the text content from this archive (default: the build's textzip)\n"
           "  --content DIR     read the content as loose files below DIR, texts and templates (the\n"
           "                    Editor platform); without it the templates come from the asset\n"
           "                    packages of the build\n"
           "  --platform NAME   the platform to tell the scripts (default: Standalone; Editor with\n"
           "                    --content); Editor reads the templates as loose files\n"
           "  --script-limits LOAD_MS,FRAME_MS,MEMORY_MIB\n"
           "                    what a script may take: at load, per callback and per frame's\n"
           "                    promise jobs, and memory in all (default: 5000,1000,512)\n"
           "  --help, --version\n";
}

ParseResult ParseGameOptions(int argc, char** argv, GameOptions& options) {
    // Platform starts with a default, so its value cannot tell whether --platform was given; this
    // flag lets an explicit platform win over the Editor choice below.
    bool platformGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Ends the walk at once: arguments after it are not checked, but a bad one before it is
        // reported first.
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
            // Starting at 1 keeps 0 free to mean that no port was given.
            if (!ParseInt(arg.substr(kPortPrefix.size()), port) || port < 1 || port > 65535)
                return Bad("bad port in " + std::string(arg) + " (expected -port:N with N from 1 to 65535)");
            options.DeveloperPort = port;
            continue;
        }
        if (arg == "--window") {
            options.Window = true;
            options.Headless = false;
            options.Devices = true;  // a person at a window hears the game and may hold a pad
            continue;
        }
        if (arg == "--autopilot" || arg == "--no-autopilot") {
            // Either switch sets the optional, and the later one wins; left unset, the run decides
            // by whether there is a window.
            options.Autopilot = arg == "--autopilot";
            continue;
        }
        if (arg == "--not-batched") {
            options.NotBatched = true;
            continue;
        }
        if (arg == "--screenshot" || arg == "--screenshot-at" || arg == "--size") {
            if (i + 1 >= argc) return Bad(std::string(arg) + " needs a value");
            // The next argument is the value whatever it looks like, so "--screenshot --json"
            // names a file "--json".
            const std::string_view value = argv[++i];
            bool ok = false;
            if (arg == "--screenshot") {
                ok = !value.empty();
                options.ScreenshotFile = std::string(value);
            } else if (arg == "--screenshot-at") {
                double at = 0;
                ok = ParseSeconds(value, at);
                // Repeats add up instead of replacing; GameDisplay::Create sorts its own copy.
                if (ok) options.ScreenshotTimes.push_back(at);
            } else {
                ok = ParseSize(value, options.Width, options.Height);
            }
            if (!ok) return Bad("bad value for " + std::string(arg) + ": " + std::string(value));
            continue;
        }
        if (arg == "--headless" || arg == "--json" || arg == "--quiet" || arg == "--profile") {
            // Window and Headless are kept opposite, so of --window and --headless the later one
            // decides.
            if (arg == "--headless") options.Window = false;
            (arg == "--headless" ? options.Headless
             : arg == "--json"   ? options.Json
             : arg == "--quiet"  ? options.Quiet
                                 : options.Profile) = true;
            continue;
        }
        std::string error;
        // A true result means the argument belonged to the content source, and a filled error that
        // it could not be used; false passes it on to the checks below.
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
        if (arg == "--workers") {
            if (i + 1 >= argc) return Bad("--workers needs a value");
            const std::string_view value = argv[++i];
            // 0 is refused as a value; it remains the mark for one thread per core when the option
            // is absent.
            if (!ParseInt(value, options.Workers) || options.Workers < 1 || options.Workers > kMaxWorkers)
                return Bad("bad value for --workers: " + std::string(value) + " (expected 1 to " +
                           std::to_string(kMaxWorkers) + ")");
            continue;
        }
        if (arg == "--mission" || arg == "--hero" || arg == "--dt" || arg == "--max-seconds" || arg == "--platform") {
            if (i + 1 >= argc) return Bad(std::string(arg) + " needs a value");
            const std::string_view value = argv[++i];
            bool ok = false;
            // 0 and negative numbers pass; 0 selects the content's default, and the run looks up
            // other ids in its tables.
            if (arg == "--mission") ok = ParseInt(value, options.MissionId);
            else if (arg == "--hero") ok = ParseInt(value, options.HeroId);
            else if (arg == "--dt") {
                // "--dt 1" is accepted and "--dt 1.5" is not.
                ok = ParseSeconds(value, options.FrameStep) && options.FrameStep <= kMaxFrameStep;
                // Set even when the step equals the default 0.02, since a window without it runs
                // in real time.
                options.FixedStep = ok;
            }
            else if (arg == "--max-seconds") ok = ParseSeconds(value, options.MaxSeconds);
            else ok = (platformGiven = platform::reflect::ParseEnum(value, options.Platform)) &&
                      !EnumName(options.Platform).empty();
            if (!ok) return Bad("bad value for " + std::string(arg) + ": " + std::string(value));
            continue;
        }
        return Bad("unknown option " + std::string(arg));
    }
    // Checked after the walk so that the two options may come in either order.
    if (!options.ScreenshotTimes.empty() && options.ScreenshotFile.empty())
        return Bad("--screenshot-at needs --screenshot FILE");
    // A loose content tree holds loose assets: the platform that reads them is the Editor.
    if (options.Content.LooseAssets && !platformGiven) options.Platform = app::EPlatform::Editor;
    // Loose texts without a folder of their own are the content root's.
    if ((options.Debug || options.ResourceView) && options.Content.ContentDir.empty())
        options.Content.ContentDir = platform::engine::AppFolders::ContentRoot();
    return {};
}

}  // namespace game
