// Import specifiers come from content scripts: resolving any of them must never climb above the
// script root or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/js/ModulePath.h"

// Splits the input into a referrer and a specifier, resolves them, and aborts if an accepted path
// is empty, absolute, has a backslash or holds an empty, "." or ".." segment. A refusal passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // "a/b.js\n../c" gives referrer "a/b.js" and specifier "../c".
    size_t split = all.find('\n');
    std::string_view referrer = split == std::string_view::npos ? std::string_view() : all.substr(0, split);
    std::string_view specifier = split == std::string_view::npos ? all : all.substr(split + 1);
    auto path = platform::js::ResolveModulePath(referrer, specifier);
    if (path) {
        if (path->empty() || path->front() == '/' || path->find('\\') != std::string::npos) std::abort();
        std::string_view p = *path;
        // The <= lets a trailing slash be caught: for "a/" start reaches 2, the size, and the
        // segment there is empty.
        for (size_t start = 0; start <= p.size();) {
            size_t end = p.find('/', start);
            std::string_view seg = p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (seg.empty() || seg == "." || seg == "..") std::abort();
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    return 0;
}
