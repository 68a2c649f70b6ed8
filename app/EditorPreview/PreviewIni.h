// The preview's local settings file: "[section]" lines and "key=value" lines. The reading is
// deliberately loose (a key is searched from the section's line to the end of the file) because
// developers keep hand-edited files that rely on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct IniResult {
    std::optional<std::string> Value;  // null: the section is missing
    std::string Error;                 // not empty: the file could not be read or a key line had no "="
};

class PreviewIni {
public:
    // Larger files are refused rather than read whole.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    static IniResult ReadIni(const std::string& path, std::string_view section, std::string_view key);
    static IniResult ReadIniText(std::string_view text, std::string_view section, std::string_view key);
};

}  // namespace app
