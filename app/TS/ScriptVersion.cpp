/*
 * Turns the text of a version file into a record, refusing the whole text when a field that is
 * present has the wrong kind.
 */
#include "app/TS/ScriptVersion.h"

#include <nlohmann/json.hpp>

#include "app/Debug/Dbg.h"

namespace app {

std::optional<ScriptVersion> ScriptVersion::Parse(std::string_view text) {
    // With exceptions off, a syntax error gives a discarded value, which is not an object and so
    // takes the common error path.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    ScriptVersion version;
    bool ok = json.is_object();
    if (ok && json.contains("time")) {
        const nlohmann::json& time = json["time"];
        // 5 passes, 5.0 does not.
        if (time.is_number_integer())
            version.time = time.get<int64_t>();
        else
            ok = false;
    }
    if (ok && json.contains("hash")) {
        const nlohmann::json& hash = json["hash"];
        if (hash.is_string())
            version.hash = hash.get<std::string>();
        else
            ok = false;
    }
    if (!ok) {
        Dbg::LogError("script version file is not a version record: {0}", std::string(text.substr(0, 200)));
        return std::nullopt;
    }
    return version;
}

}  // namespace app
