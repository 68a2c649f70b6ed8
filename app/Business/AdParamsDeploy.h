// The advertising configuration of the content ("JsonCfg/adcfg_android.json" or
// "JsonCfg/adcfg_ios.json"). It holds the app key: it is never written to the log.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct AdParamsDeploy {
    using SceneIds = std::vector<std::pair<std::string, std::string>>;  // ad type -> scene id

    std::string AppId;
    std::string AppKey;
    std::string Channel;
    std::string SubChannel;
    // In the file's order.
    std::vector<std::pair<std::string, SceneIds>> Placements;

    // None, with the reader's error, for text that is not such an object.
    static std::optional<AdParamsDeploy> LoadParams(const std::string& jsonStr, std::string& error);
    // The placement id at that position of Placements; none outside them.
    std::optional<std::string> GetAdPlacement(int id) const;
    // "" when the placement or the type is absent.
    std::string GetSceneId(const std::string& adPlacement, const std::string& adType) const;
    std::vector<std::string> PlacementIds() const;
};

}  // namespace app
