// Which stand-in back end each platform service uses, and how it behaves: the sections of
// "services.json" in the persistent folder ("ads", "gameService", "analytics"). The file belongs
// to the machine's user, not to the content; a service whose section is missing is not
// available. Any thread.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

class ServiceSettings {
public:
    static constexpr std::string_view FileName = "services.json";
    // The section, or null when the file, the section or its JSON is missing (a malformed file is
    // logged once per read).
    static nlohmann::json Section(std::string_view name);
    // PersistentDataPath + "/" + relative.
    static std::string PathOf(std::string_view relative);
};

}  // namespace app
