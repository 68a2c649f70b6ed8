/*
 * Turns import specifiers and host paths into one canonical form: segments joined by '/', with no
 * leading slash. ResolveModulePath prefixes a relative specifier with the importer's folder and
 * leaves the rest to NormaliseModulePath.
 */
#include "platform/js/ModulePath.h"

#include <vector>

namespace platform::js {

std::optional<std::string> NormaliseModulePath(std::string_view path) {
    // These views point into `unified`, which must stay alive and unchanged until they are joined.
    std::vector<std::string_view> parts;
    std::string unified(path);
    for (char& c : unified)
        if (c == '\\') c = '/';
    std::string_view rest = unified;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            // 'a/../../b.mjs' ends here: the first '..' removes 'a', the second finds nothing
            // left.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(seg);
    }
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> ResolveModulePath(std::string_view referrer, std::string_view specifier) {
    bool relative = specifier.starts_with("./") || specifier.starts_with("../") ||
                    specifier.starts_with(".\\") || specifier.starts_with("..\\");
    if (!relative) return NormaliseModulePath(specifier);
    std::string unifiedReferrer(referrer);
    for (char& c : unifiedReferrer)
        if (c == '\\') c = '/';
    size_t slash = unifiedReferrer.rfind('/');
    // 'ui/main.mjs' gives 'ui/', so '../lib/x.mjs' becomes 'ui/../lib/x.mjs' and then 'lib/x.mjs'.
    // A referrer without a slash gives the root.
    std::string base = slash == std::string::npos ? std::string() : unifiedReferrer.substr(0, slash + 1);
    return NormaliseModulePath(base + std::string(specifier));
}

}  // namespace platform::js
