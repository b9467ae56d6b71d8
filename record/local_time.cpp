// The end of a pass as the local date and time with its offset from UTC, in ISO 8601.
#include "record/local_time.h"

#include <ctime>

namespace record {

LocalTime local_time_of(std::int64_t unix_ms) {
    // Whole seconds rounded down, so that a moment before 1970 keeps a positive millisecond.
    std::int64_t seconds = unix_ms / 1000;
    std::int64_t millisecond = unix_ms % 1000;
    if (millisecond < 0) {
        millisecond += 1000;
        seconds -= 1;
    }
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&moment, &parts);
    const bool utc = parts.tm_gmtoff % 60 != 0;
    if (utc) {
        gmtime_r(&moment, &parts);
    }
    return {parts.tm_year + 1900,
            parts.tm_mon + 1,
            parts.tm_mday,
            parts.tm_hour,
            parts.tm_min,
            parts.tm_sec,
            static_cast<int>(millisecond),
            static_cast<int>(parts.tm_gmtoff),
            utc};
}

}  // namespace record
