/*
 * Looks up one value in a small hand-edited settings file. ReadIni loads the file within the size
 * limit and hands its text to ReadIniText, which finds the section's line and then the first line
 * from there on that begins with the key. An unreadable file or a key line without "=" fills
 * Error; a missing section leaves Value null and Error empty.
 */
#include "app/EditorPreview/PreviewIni.h"

#include <fstream>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace app {

IniResult PreviewIni::ReadIniText(std::string_view text, std::string_view section, std::string_view key) {
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    size_t at = 0;
    while (at < lines.size() && !(lines[at].starts_with('[') && lines[at].find(section) != std::string_view::npos))
        ++at;
    IniResult result;
    if (at == lines.size()) {
        platform::engine::EngineLog::Error("section not found");
        return result;
    }
    // From here on a missing key gives an empty string, which differs from the null of a missing
    // section.
    result.Value = std::string();
    for (; at < lines.size(); ++at) {
        if (!lines[at].starts_with(key)) continue;
        const size_t eq = lines[at].find('=');
        if (eq == std::string_view::npos) {
            result.Value.reset();
            result.Error = "no \"=\" in the line of " + std::string(key);
            return result;
        }
        // The value stops at a second "=": "a=b=c" gives "b".
        const size_t next = lines[at].find('=', eq + 1);
        std::string value(lines[at].substr(eq + 1, next == std::string_view::npos ? std::string_view::npos : next - eq - 1));
        std::erase(value, '\r');
        result.Value = std::move(value);
        return result;
    }
    return result;
}

IniResult PreviewIni::ReadIni(const std::string& path, std::string_view section, std::string_view key) {
    std::ifstream in(path, std::ios::binary);
    IniResult result;
    if (!in) {
        result.Error = "cannot open " + path;
        return result;
    }
    // One byte over the limit is enough to spot a larger file: 65536 bytes pass, 65537 are
    // refused.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        result.Error = path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return result;
    }
    return ReadIniText(text, section, key);
}

}  // namespace app
