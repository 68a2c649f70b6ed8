// The monsters-only freeze a skill can start; the pause system runs it down.
#pragma once

namespace battle {

struct GlobalMonsterPauseData {
    bool InMonsterPause = false;
    bool PauseMonsterTag = false;
    bool UnpauseMonsterTag = false;
    float Timer = 0;     // seconds
    float ContTime = 0;  // seconds

    friend bool operator==(const GlobalMonsterPauseData&, const GlobalMonsterPauseData&) = default;
};

}  // namespace battle
