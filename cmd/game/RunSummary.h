// What a run prints at its end: the outcome and the runner's own readings of the battle, as text
// lines or as one JSON object. Everything but the wall-time fields depends only on the options
// and the content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct RunSummary {
    std::string Outcome = "timeout";  // win, dead or timeout
    double BattleSeconds = 0;
    int64_t Frames = 0;
    int64_t Kills = 0;
    int32_t BossesKilled = 0;
    int32_t BossesTotal = 0;
    int32_t Level = 0;
    int64_t Exp = 0;
    int64_t Gold = 0;
    int32_t MaxMonsters = 0;
    int32_t MaxBullets = 0;
    // Wall time of the battle frames.
    double WallSeconds = 0;
    double Speed = 0;  // battle seconds per wall second
    double FrameMsMedian = 0;
    double FrameMsMax = 0;

    // Fills the wall fields from the wall milliseconds of each battle frame (reordered).
    void SetFrameTimes(std::vector<double>& frameMs);

    std::string Text() const;
    // One line, keys in a fixed order.
    std::string Json() const;
};

}  // namespace game
