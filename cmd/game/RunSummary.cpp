#include "RunSummary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace game {

namespace {

// Figures of the summary carry a fixed number of decimals, so equal runs print equal text.
double Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

void RunSummary::SetFrameTimes(std::vector<double>& frameMs) {
    WallSeconds = 0;
    FrameMsMedian = 0;
    FrameMsMax = 0;
    for (double ms : frameMs) WallSeconds += ms / 1000.0;
    Speed = WallSeconds > 0 ? BattleSeconds / WallSeconds : 0;
    if (frameMs.empty()) return;
    const auto middle = frameMs.begin() + static_cast<std::ptrdiff_t>(frameMs.size() / 2);
    std::nth_element(frameMs.begin(), middle, frameMs.end());
    FrameMsMedian = *middle;
    FrameMsMax = *std::max_element(frameMs.begin(), frameMs.end());
}

std::string RunSummary::Text() const {
    return fmt::format(
        "outcome: {}\n"
        "battle time: {:.2f} s in {} frames\n"
        "kills: {}\n"
        "bosses killed: {} of {}\n"
        "hero level: {}\n"
        "exp: {}\n"
        "gold: {}\n"
        "most monsters alive at once: {}\n"
        "most bullets alive at once: {}\n"
        "wall time: {:.3f} s ({:.1f} battle seconds per wall second)\n"
        "wall ms per battle frame: median {:.3f}, worst {:.3f}\n",
        Outcome, BattleSeconds, Frames, Kills, BossesKilled, BossesTotal, Level, Exp, Gold, MaxMonsters, MaxBullets,
        WallSeconds, Speed, FrameMsMedian, FrameMsMax);
}

std::string RunSummary::Json() const {
    nlohmann::ordered_json j;
    j["outcome"] = Outcome;
    j["battle_seconds"] = Rounded(BattleSeconds, 3);
    j["frames"] = Frames;
    j["kills"] = Kills;
    j["bosses_killed"] = BossesKilled;
    j["bosses_total"] = BossesTotal;
    j["level"] = Level;
    j["exp"] = Exp;
    j["gold"] = Gold;
    j["max_monsters"] = MaxMonsters;
    j["max_bullets"] = MaxBullets;
    j["wall_seconds"] = Rounded(WallSeconds, 6);
    j["speed"] = Rounded(Speed, 3);
    j["frame_ms_median"] = Rounded(FrameMsMedian, 4);
    j["frame_ms_max"] = Rounded(FrameMsMax, 4);
    return j.dump();
}

}  // namespace game
