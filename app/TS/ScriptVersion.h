// The version record of a script folder ("scripts/version.json"): larger time is newer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct ScriptVersion {
    static constexpr std::string_view VERSION_FILE_NAME = "version.json";

    int64_t time = 0;
    std::string hash;

    // The record in a version file's text; nullopt (with an error line) when the text is not a
    // JSON object with a numeric "time" and a string "hash" (either may be left out).
    static std::optional<ScriptVersion> Parse(std::string_view text);
};

}  // namespace app
