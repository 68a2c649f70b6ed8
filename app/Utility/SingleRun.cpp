/*
 * Check measures the time since _tm against the timeout and, on a pass, calls Set, which marks the
 * run as started and restamps _tm. Reset only clears the flag, so the next Check passes whatever
 * the time. These calls and the constructor log through Dbg, whose prefix reads the same clock.
 */
#include "app/Utility/SingleRun.h"

#include <ctime>
#include <fmt/format.h>

#include "app/Debug/Dbg.h"

namespace app {

namespace {

std::tm LocalTime(SingleRun::TimePoint t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string_view BoolText(bool v) { return v ? "True" : "False"; }

}  // namespace

SingleRun::SingleRun(Clock clock) : Clock_(std::move(clock)) {
    _tm = Now();
    Dbg("construct!");
}

SingleRun::TimePoint SingleRun::Now() const { return Clock_ ? Clock_() : std::chrono::system_clock::now(); }

std::string SingleRun::DateTimeText(TimePoint t) {
    const std::tm l = LocalTime(t);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour,
                       l.tm_min, l.tm_sec);
}

std::string SingleRun::PrefixTimeText(TimePoint t) {
    const std::tm l = LocalTime(t);
    // Hours 0 and 12 both print as 12, and 15 prints as 03; no AM or PM follows.
    const int hour12 = l.tm_hour % 12 == 0 ? 12 : l.tm_hour % 12;
    return fmt::format("{:04} / {:02} / {:02} {:02}: {:02}: {:02}", l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, hour12,
                       l.tm_min, l.tm_sec);
}

void SingleRun::Dbg(std::string_view message) const {
    app::Dbg::Log(std::string("<SingleRun:") + PrefixTimeText(Now()) + ">" + std::string(message));
}

void SingleRun::Set() {
    _inRunning = true;
    _tm = Now();
    Dbg("set!");
}

void SingleRun::Reset() {
    _inRunning = false;
    Dbg("reset!");
}

bool SingleRun::Check(int32_t timeout) {
    const TimePoint now = Now();
    const double elapsed = std::chrono::duration<double>(now - _tm).count();
    // The comparison is strict: with timeout 5, exactly 5.0 seconds still fails while running.
    const bool pass = elapsed > timeout || !_inRunning;
    if (pass) Set();
    // After a pass Set has already run, so this line shows the new _tm and inRunning True.
    Dbg(fmt::format("check {}! now:{} tm:{} timeout:{} inRunning:{}", pass ? "true" : "false", DateTimeText(now),
                    DateTimeText(_tm), timeout, BoolText(_inRunning)));
    return pass;
}

}  // namespace app
