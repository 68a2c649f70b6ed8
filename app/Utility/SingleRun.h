// A guard that lets an operation start only once until it is reset or its timeout has passed since
// the last start, logging each decision.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace app {

class SingleRun {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // The clock defaults to the system clock; times print in local time.
    explicit SingleRun(Clock clock = {});

    void Set();
    void Reset();
    // True (and Set) when not running or when more than timeout seconds have passed since the last
    // start; false otherwise.
    bool Check(int32_t timeout);
    // "<SingleRun:" + local time "yyyy / MM / dd hh: mm: ss" (12-hour hour) + ">" + message.
    void Dbg(std::string_view message) const;

    bool InRunning() const { return _inRunning; }

    // Local "yyyy-MM-dd HH:mm:ss", the date-time text of the check lines.
    static std::string DateTimeText(TimePoint t);
    // Local "yyyy / MM / dd hh: mm: ss".
    static std::string PrefixTimeText(TimePoint t);

private:
    TimePoint Now() const;

    Clock Clock_;
    bool _inRunning = false;
    TimePoint _tm;
};

}  // namespace app
