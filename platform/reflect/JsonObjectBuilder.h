// Builds a JSON object member by member in linear time. A repeated name replaces the earlier
// member's value where that member stood, as Json's operator[] does, but without its search
// through every member (the ordered object is a plain list), which made big objects quadratic.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/reflect/Reflect.h"

namespace platform::reflect {

class JsonObjectBuilder {
public:
    // The member's value, made null when the name is new. Valid until the next call.
    Json& operator[](const std::string& name) {
        auto& members = static_cast<Json::object_t::Container&>(Object_.get_ref<Json::object_t&>());
        auto [it, added] = Index_.try_emplace(name, members.size());
        if (added) members.emplace_back(name, nullptr);
        return members[it->second].second;
    }
    size_t Size() const { return Index_.size(); }
    Json Take() {
        Index_.clear();
        return std::exchange(Object_, Json::object());
    }

private:
    Json Object_ = Json::object();
    std::unordered_map<std::string, size_t> Index_;
};

}  // namespace platform::reflect
