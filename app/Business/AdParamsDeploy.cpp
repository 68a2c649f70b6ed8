/*
 * Reads the advertising configuration from JSON text and answers lookups in it. Missing or null
 * text members become empty strings and missing placements an empty list, but a member of the
 * wrong type fails the whole load. Placements are kept in vectors, so their order in the text
 * gives the index that GetAdPlacement takes.
 */
#include "app/Business/AdParamsDeploy.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

// The reader's messages never quote the text: they must not carry the key into a log line.
std::string TextField(const nlohmann::ordered_json& o, const char* key, std::string& error) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return "";
    if (!it->is_string()) {
        error = std::string("the member ") + key + " is not a string";
        return "";
    }
    return it->get<std::string>();
}

}  // namespace

std::optional<AdParamsDeploy> AdParamsDeploy::LoadParams(const std::string& jsonStr, std::string& error) {
    // The last argument turns parse exceptions off, so broken text comes back as a discarded
    // value. The ordered type keeps members in the text's order; the library's default type would
    // sort them by key and change the placement indexes.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(jsonStr, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the advertising configuration is not a JSON object";
        return std::nullopt;
    }
    AdParamsDeploy params;
    params.AppId = TextField(root, "AppId", error);
    params.AppKey = TextField(root, "AppKey", error);
    params.Channel = TextField(root, "Channel", error);
    params.SubChannel = TextField(root, "SubChannel", error);
    // TextField reports a wrong type only through error, so the caller must pass it in empty. When
    // several members are wrong, the last message stands.
    if (!error.empty()) return std::nullopt;
    if (auto p = root.find("Placements"); p != root.end() && !p->is_null()) {
        if (!p->is_object()) {
            error = "the member Placements is not an object";
            return std::nullopt;
        }
        for (const auto& [id, types] : p->items()) {
            SceneIds scenes;
            if (!types.is_object()) {
                error = "the placement " + id + " is not an object";
                return std::nullopt;
            }
            for (const auto& [type, scene] : types.items()) {
                // A null scene id is an error here, unlike a null text member above, which reads
                // as empty.
                if (!scene.is_string()) {
                    error = "the scene id of " + id + "/" + type + " is not a string";
                    return std::nullopt;
                }
                scenes.emplace_back(type, scene.get<std::string>());
            }
            params.Placements.emplace_back(id, std::move(scenes));
        }
    }
    return params;
}

std::optional<std::string> AdParamsDeploy::GetAdPlacement(int id) const {
    // With two placements, 0 and 1 give an id, while -1 and 2 give none.
    if (id < 0 || static_cast<size_t>(id) >= Placements.size()) return std::nullopt;
    return Placements[static_cast<size_t>(id)].first;
}

std::string AdParamsDeploy::GetSceneId(const std::string& adPlacement, const std::string& adType) const {
    for (const auto& [id, scenes] : Placements) {
        if (id != adPlacement) continue;
        for (const auto& [type, scene] : scenes)
            if (type == adType) return scene;
        // The first placement with a matching id decides; the search ends here even when it lacks
        // the type.
        return "";
    }
    return "";
}

std::vector<std::string> AdParamsDeploy::PlacementIds() const {
    std::vector<std::string> ids;
    for (const auto& p : Placements) ids.push_back(p.first);
    return ids;
}

}  // namespace app
