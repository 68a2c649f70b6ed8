// The content tool: prints tables as the game reads them, checks them against each other, packs
// the content tree into the text archive and scrambles single files.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/tools/contenttool/CheckCommand.h"
#include "cmd/tools/contenttool/FileCommands.h"
#include "cmd/tools/contenttool/TableCommand.h"
#include "platform/engine/EngineLog.h"

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  contenttool table NAME [--archive FILE | --content DIR] [--typed [--class C]]\n"
                 "  contenttool check [--archive FILE | --content DIR]\n"
                 "  contenttool pack CONTENT_DIR OUT [--scramble 3|4|5] [--bundles DIR] [--time N]\n"
                 "  contenttool scramble --version 3|4|5 IN OUT\n"
                 "  contenttool unscramble IN OUT\n");
}

// Accepts exactly one digit and leaves the range to the commands: "12" is a usage error with exit
// code 2, while "7" passes here and is refused later with exit code 1. For pack, "0" means
// unscrambled, the same as leaving the option out.
bool ParseVersion(std::string_view text, int& version) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return false;
    version = text[0] - '0';
    return true;
}

int Usage() {
    PrintUsage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string_view command = args[0];
    // The arguments are shifted by one, so the subcommand finds its own name in argv[0] and its
    // first argument in argv[1].
    if (command == "table") return contenttool::TableCommand(argc - 1, argv + 1);
    if (command == "check") return contenttool::CheckCommand(argc - 1, argv + 1);
    // Comes after table and check because those two set the echo of information lines themselves.
    platform::engine::EngineLog::SetEchoInfo(false);
    if (command == "pack") {
        std::vector<std::string_view> positional;
        int version = 0;
        std::string bundles;
        int64_t time = 1;
        // Options and paths may be mixed in any order. Each option steps over its value, so the
        // value is not taken for a path.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--scramble") {
                if (i + 1 >= args.size() || !ParseVersion(args[i + 1], version)) return Usage();
                ++i;
            } else if (args[i] == "--bundles") {
                if (i + 1 >= args.size()) return Usage();
                bundles = std::string(args[++i]);
            } else if (args[i] == "--time") {
                if (i + 1 >= args.size()) return Usage();
                const std::string_view text = args[++i];
                // The whole text must be a number: "12x" stops before its end and is refused, an
                // empty text or one too large for 64 bits sets ec, and "-1" parses but fails the
                // sign test. `time` keeps its default of 1 when the option is absent.
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), time);
                if (ec != std::errc() || end != text.data() + text.size() || time < 0) return Usage();
            } else {
                // An unknown option lands here too, so "pack A B --foo" gives three entries and
                // fails the count below.
                positional.push_back(args[i]);
            }
        }
        if (positional.size() != 2) return Usage();
        // An empty bundle folder tells PackFolder to build no packages.
        return contenttool::PackFolder(std::string(positional[0]), std::string(positional[1]), version, bundles, time);
    }
    if (command == "scramble") {
        int version = 0;
        // The order is fixed here, unlike for pack: the command, "--version", the digit, then
        // input and output, five words in all.
        if (args.size() != 5 || args[1] != "--version" || !ParseVersion(args[2], version)) return Usage();
        return contenttool::ScrambleFile(version, std::string(args[3]), std::string(args[4]));
    }
    if (command == "unscramble") {
        if (args.size() != 3) return Usage();
        return contenttool::UnscrambleFile(std::string(args[1]), std::string(args[2]));
    }
    return Usage();
}
