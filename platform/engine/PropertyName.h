// A material property or animator parameter name with a hash of it, so that finding it among a
// handful of others compares numbers; the name itself is compared only where the hashes match.
// Names used every frame are made once, at compile time: static constexpr PropertyName kAlpha{"_Alpha"}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::engine {

struct PropertyName {
    constexpr PropertyName(const char* name) : PropertyName(std::string_view(name)) {}
    constexpr PropertyName(std::string_view name) : Name(name), Hash(HashOf(name)) {}
    PropertyName(const std::string& name) : PropertyName(std::string_view(name)) {}

    // 64-bit FNV-1a.
    static constexpr uint64_t HashOf(std::string_view s) {
        uint64_t h = 14695981039346656037ull;
        for (const char c : s) {
            h ^= static_cast<uint8_t>(c);
            h *= 1099511628211ull;
        }
        return h;
    }

    std::string_view Name;
    uint64_t Hash;
};

}  // namespace platform::engine
