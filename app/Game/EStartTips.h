// The "StartTips" rows that the loading screen shows at each stage of start-up.
#pragma once

#include <cstdint>

namespace app {

struct EStartTips {
    static constexpr int32_t GameStart = 1;
    static constexpr int32_t HotFix = 2;
    static constexpr int32_t CacheMission = 3;
    static constexpr int32_t CacheAnimation = 4;
    static constexpr int32_t EnterGame = 5;
    static constexpr int32_t HotFixDownloadFailed = 6;
};

}  // namespace app
