/*
 * Finds one named section of the settings file in the persistent folder. Nothing is cached: each
 * call reads and parses the file again, so edits show on the next call.
 */
#include "app/Business/ServiceSettings.h"

#include <fstream>
#include <iterator>

#include "app/Debug/Dbg.h"
#include "platform/engine/AppFolders.h"

namespace app {

std::string ServiceSettings::PathOf(std::string_view relative) {
    return platform::engine::AppFolders::PersistentDataPath() + "/" + std::string(relative);
}

nlohmann::json ServiceSettings::Section(std::string_view name) {
    std::ifstream in(PathOf(FileName), std::ios::binary);
    if (!in) return nullptr;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The false turns exceptions off; malformed text gives a discarded value instead.
    nlohmann::json settings = nlohmann::json::parse(text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        Dbg::LogError("{0}: not a JSON object; the platform services stay unavailable", PathOf(FileName));
        return nullptr;
    }
    auto it = settings.find(std::string(name));
    // A section that is not an object, such as "ads": true, gives null like a missing one.
    return it != settings.end() && it->is_object() ? *it : nlohmann::json();
}

}  // namespace app
