/*
 * Keeps one process-wide list, built on first use, of the patterns asked for, growing in call
 * order until cleared.
 */
#include "platform/services/Haptics.h"

namespace platform::services {

namespace {
std::vector<int32_t>& Log() {
    static std::vector<int32_t> played;
    return played;
}
}  // namespace

void Haptics::Play(int32_t pattern) { Log().push_back(pattern); }
// Refers to the live list, so later calls change what the caller sees.
const std::vector<int32_t>& Haptics::Played() { return Log(); }
void Haptics::ClearPlayed() { Log().clear(); }

}  // namespace platform::services
