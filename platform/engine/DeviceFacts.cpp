/*
 * Works out the two facts a machine can give without a display: a hashed device identifier and a
 * language name. OfThisMachine reads the raw sources, first the id files and then the locale
 * variables, and passes their text to the two converters, which depend on their argument alone.
 * Nothing is cached, so each call reads the sources again.
 */
#include "platform/engine/DeviceFacts.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace platform::engine {

namespace {

struct LanguageCode {
    std::string_view Code;
    std::string_view Name;
};

constexpr LanguageCode kLanguages[] = {
    {"ar", "Arabic"},    {"cs", "Czech"},      {"da", "Danish"},    {"de", "German"},     {"el", "Greek"},
    {"en", "English"},   {"es", "Spanish"},    {"fi", "Finnish"},   {"fr", "French"},     {"he", "Hebrew"},
    {"hu", "Hungarian"}, {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},
    {"nl", "Dutch"},     {"no", "Norwegian"},  {"nb", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},  {"ru", "Russian"},    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
};

// FNV-1a over the text, from a given basis.
uint64_t Fnv1a(std::string_view text, uint64_t basis) {
    uint64_t h = basis;
    // Taken as unsigned char so that a byte above 127 is not sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string DeviceFacts::LanguageOfLocale(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "English";
    // Cuts at the first separator, so "pt_BR.UTF-8" gives "pt"; with no separator the whole text
    // is the code.
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    if (code == "zh") {
        // Traditional script regions, else the simplified one.
        const bool traditional = locale.find("_TW") != std::string_view::npos ||
                                 locale.find("_HK") != std::string_view::npos ||
                                 locale.find("_MO") != std::string_view::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const LanguageCode& l : kLanguages)
        if (l.Code == code) return std::string(l.Name);
    return "Unknown";
}

std::string DeviceFacts::IdentifierOf(std::string_view machineId) {
    // No id gives no identifier, rather than a hash of the bare prefix that machines without an id
    // would share.
    if (machineId.empty()) return "";
    const std::string salted = fmt::format("game-device:{}", machineId);
    return fmt::format("{:016x}{:016x}", Fnv1a(salted, 14695981039346656037ull), Fnv1a(salted, 0x84222325cbf29ce4ull));
}

DeviceFacts DeviceFacts::OfThisMachine() {
    DeviceFacts facts;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        // A file that cannot be opened reads as empty, and the loop goes on to the next path.
        std::string id((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (!id.empty()) {
            facts.DeviceUniqueIdentifier = IdentifierOf(id);
            break;
        }
    }
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = std::getenv(name);
        // A variable set to nothing counts as unset: with LC_ALL empty, LC_MESSAGES unset and LANG
        // "fr_FR" the result is "French".
        if (locale != nullptr && *locale != '\0') break;
    }
    facts.SystemLanguage = LanguageOfLocale(locale != nullptr ? locale : "");
    return facts;
}

}  // namespace platform::engine
