// The values the first battle frame derives from the fight input, the mission row and the user's
// settings. Pure: the set-up system records them into its command buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/Game/FightRecords.h"
#include "app/Game/MissionDeploy.h"
#include "battle/Global/DynamicDropData.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/MissionDropItems.h"
#include "battle/Global/PlayerFeatures.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct MapAllowRange {
    platform::engine::float2 Range;  // (min, max)
    int32_t Limit = 0;               // the stored limit: 0 for unlimited
};

// The allowed range along one axis for a limit of `limit` chunks of `chunkSize`. With an odd
// limit the map is centred on chunk 0; with an even one chunk 0 is the left of the two middle
// chunks, so the range is shifted half a chunk towards positive. Below 1: the whole float range.
MapAllowRange GetMapAllowRange(int32_t limit, float chunkSize);

// The seed index of the battle generator: the frame step times 10000000 in single precision,
// truncated (saturating) to 32 bits.
uint32_t GetSeedIndex(float deltaTime);

// GlobalData of a mission row, from the fight input and the user's settings.
GlobalData MakeGlobalData(const app::MissionDeploy& mission, bool hasTimeline);

std::vector<PlayerFeatures> MakePlayerFeatures();

struct DynamicDropValues {
    DynamicExpData Exp;
    DynamicGoldData Gold;
};

// The wanted-experience and wanted-gold curves. Without a timeline both are disabled and empty.
// Nothing, with the level in `missingLevel`, when a "Level" row the timeline needs is missing.
std::optional<DynamicDropValues> MakeDynamicDrop(const GlobalData& data, const app::MissionDeploy& mission,
                                                 const app::TableT<app::SpawnTimelineDeploy>& timeline,
                                                 int32_t goldDropCount, int32_t& missingLevel);

// Forward Fisher-Yates on the engine's process-wide random source.
void RandomSort(std::vector<app::MissionItemDrop>& list);

// Each entry's DropItemId repeated Count times, in list order (none for Count below 1).
template <class Element>
std::vector<Element> ExpandDrops(const std::vector<app::MissionItemDrop>& list) {
    std::vector<Element> out;
    for (const app::MissionItemDrop& drop : list)
        for (int32_t i = 0; i < drop.Count; ++i) out.push_back(Element{drop.DropItemId, 0});
    return out;
}

}  // namespace battle
