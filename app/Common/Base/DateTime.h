// A point in time as the stored data keeps it: 100-nanosecond ticks since 0001-01-01 00:00. No
// time zone travels with it.
#pragma once

#include <cstdint>

namespace app {

struct DateTime {
    int64_t Ticks = 0;
    friend constexpr bool operator==(DateTime, DateTime) = default;
};

}  // namespace app
