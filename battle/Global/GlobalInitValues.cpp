/*
 * Computes a battle's starting values and returns them without touching the world.
 * GetMapAllowRange feeds MakeGlobalData, whose result gives MakeDynamicDrop the starting
 * experience and gold; SumNeedExp supplies the experience that each timeline section has to cover.
 * RandomSort stands apart: it shuffles a drop list in place and advances the engine's shared
 * random source.
 */
#include "battle/Global/GlobalInitValues.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/Game/FightData.h"
#include "app/Game/LevelDeploy.h"
#include "app/Game/XGameSetting.h"
#include "app/Game/XPlatform.h"
#include "platform/engine/EngineRandom.h"
#include "platform/engine/NumericCast.h"

namespace battle {

// With chunks of 10, a limit of 3 gives -15 to 15 and a limit of 4 gives -15 to 25: the even case
// adds its extra chunk on the positive side. A negative limit is stored as 0.
MapAllowRange GetMapAllowRange(int32_t limit, float chunkSize) {
    if (limit < 1) {
        const float max = std::numeric_limits<float>::max();
        return {{-max, max}, 0};
    }
    const float h = static_cast<float>(limit) * 0.5f * chunkSize;
    const float c = chunkSize * 0.5f;
    if (limit % 2 == 1) return {{-h, h}, limit};
    return {{c - h, h + c}, limit};
}

// A step of 0.02 gives about 200000. Equal steps give equal indices.
uint32_t GetSeedIndex(float deltaTime) {
    const float product = deltaTime * 10000000.0f;
    return platform::engine::SaturatingCast<uint32_t>(product);
}

GlobalData MakeGlobalData(const app::MissionDeploy& mission, bool hasTimeline) {
    const app::MissionParams& params = app::FightData::Params;
    const MapAllowRange horiz = GetMapAllowRange(mission.MapWidthLimit, mission.MapChunkSize);
    const MapAllowRange vert = GetMapAllowRange(mission.MapHeightLimit, mission.MapChunkSize);

    GlobalData g;
    g.NotBatcher = app::XPlatform::NotSupportBatcher;
    g.MissionId = mission.id;
    g.DefaultCharacterId = app::FightData::CharacterId;
    g.InPause = false;
    g.Time = params.StartSec;
    g.TimeFactor = 0;
    g.MissionTime = params.StartSec;
    g.TotalMissionTime = static_cast<float>(mission.Time);
    g.MissionEnd = false;
    // A start of 120 gives 150, while a start at 0 or before gives the fixed 80.
    g.DynamicSpawnStartTime = params.StartSec <= 0 ? 80.0f : params.StartSec + 30.0f;
    g.IsTimeLineSpawn = hasTimeline;
    g.SpawnInited = false;
    g.MapAllowHoriz = horiz.Range;
    g.MapAllowVert = vert.Range;
    g.MapWidthLimit = horiz.Limit;
    g.MapHeightLimit = vert.Limit;
    g.PlayerProps = app::FightData::PlayerProps;
    g.MonsterProps = app::FightData::MonsterProps;
    g.ScreenBound = {0, 0, 0, 0};
    g.DynamicSpawnId = 10000000;
    // A value of 0 or less counts as not set.
    g.CameraFOV = params.CameraFOV > 0 ? params.CameraFOV : 10.0f;
    g.GlobalMissionParams = params;
    g.ShowDamageNumber = app::XGameSetting::ShowDamageNumber;
    g.VFXAlpha = app::XGameSetting::VFXAlpha;
    return g;
}

std::vector<PlayerFeatures> MakePlayerFeatures() {
    std::vector<PlayerFeatures> out;
    out.reserve(app::FightData::PlayerFeatures.size());
    for (int32_t v : app::FightData::PlayerFeatures) out.push_back(PlayerFeatures{v});
    return out;
}

namespace {

// The float sum of needExp over levels (from, to]; false when one of their rows is missing.
bool SumNeedExp(int32_t from, int32_t to, float& need, int32_t& missingLevel) {
    need = 0;
    // Going from level 3 to 5 adds rows 4 and 5; when the target is not higher, no row is read and
    // the sum is 0. The 64-bit counter can step past the largest int32_t and end the loop, where a
    // 32-bit one would overflow.
    for (int64_t level = static_cast<int64_t>(from) + 1; level <= to; ++level) {
        const auto row = app::LevelDeploy::GetDeploy(static_cast<int32_t>(level));
        if (!row) {
            missingLevel = static_cast<int32_t>(level);
            return false;
        }
        need += static_cast<float>(row->needExp);
    }
    return true;
}

}  // namespace

std::optional<DynamicDropValues> MakeDynamicDrop(const GlobalData& data, const app::MissionDeploy& mission,
                                                 const app::TableT<app::SpawnTimelineDeploy>& timeline,
                                                 int32_t goldDropCount, int32_t& missingLevel) {
    DynamicDropValues out;
    // A missing timeline is a normal case and gives default values; nullopt is kept for a missing
    // level row.
    if (!timeline) return out;

    const float g = static_cast<float>(goldDropCount);
    const int64_t total = mission.Time;
    // Twice the mission's seconds, in 64 bits so a huge Time cannot wrap.
    const int64_t length = std::max<int64_t>(0, 2 * total);
    // Seconds that no section reaches keep this 0, so a curve does not stay level after its last
    // written entry.
    std::vector<float> wantExp(static_cast<size_t>(length), 0.0f);
    std::vector<float> wantGold(static_cast<size_t>(length), 0.0f);

    // The write position advances by section lengths and starts at 0, whatever Sec the first row
    // has.
    int64_t p = 0;
    int32_t lastLevel = 0;
    float lastGold = 0;
    float e = 0;
    float au = 0;
    for (auto it = timeline.begin(); it != timeline.end(); ++it) {
        const auto row = *it;
        if (!row) continue;
        // A section ends where the row with the next id starts, or at the mission's end when there
        // is none. The test below keeps id + 1 from overflowing.
        int64_t endSec = total;
        if (row->id < std::numeric_limits<int32_t>::max())
            if (const auto next = timeline.GetSection(row->id + 1)) endSec = next->Sec;

        float need = 0;
        if (!SumNeedExp(lastLevel, row->Level, need, missingLevel)) return std::nullopt;
        lastLevel = row->Level;

        const int64_t d = endSec - row->Sec;
        const int64_t q = p + d;
        if (d > 0) {
            // Spreads the need evenly: 50 experience over 10 seconds adds 5 per entry. The sums
            // carry on from the previous section, so the curves are cumulative.
            const float stepE = need / static_cast<float>(d);
            // Gold rising from 2 to 5 with a drop count of 20 over 10 seconds adds 6 per entry.
            const float stepG = ((row->Gold - lastGold) * g) / static_cast<float>(d);
            // Only entries inside the arrays are written (and summed); a timeline that runs past
            // them, or that steps back before 0, leaves the rest alone.
            const int64_t first = std::max<int64_t>(p, 0);
            const int64_t last = std::min<int64_t>(q, length);
            for (int64_t k = first; k < last; ++k) {
                e += stepE;
                wantExp[static_cast<size_t>(k)] = e;
                au += stepG;
                wantGold[static_cast<size_t>(k)] = au;
            }
        }
        // The section that passes the mission's end is still written, as far as the doubled arrays
        // reach, before the walk stops.
        if (q > total) break;
        p = q;
        lastGold = row->Gold;
    }

    out.Exp = {true, 0, platform::engine::SaturatingCast<int32_t>(e), data.GlobalMissionParams.StartExp, 0,
               std::move(wantExp)};
    out.Gold = {true, 0, platform::engine::SaturatingCast<int32_t>(au), data.GlobalMissionParams.StartGold, 0,
                std::move(wantGold)};
    return out;
}

void RandomSort(std::vector<app::MissionItemDrop>& list) {
    const int32_t n = static_cast<int32_t>(list.size());
    if (n <= 1) return;
    // Each place swaps with itself or a later one, so places already drawn stay fixed and the last
    // needs no draw.
    for (int32_t p = 0; p < n - 1; ++p) {
        const int32_t j = platform::engine::EngineRandom::Range(p, n);
        std::swap(list[static_cast<size_t>(p)], list[static_cast<size_t>(j)]);
    }
}

}  // namespace battle
