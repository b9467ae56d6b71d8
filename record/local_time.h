// The end of a pass as the local date and time with its offset from UTC, in ISO 8601.
#pragma once

#include <cstdint>

#include "text/short_text.h"

namespace record {

// A moment broken down in the local time zone. Plain data; fields as people write them.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;  // 0 to 60 (a leap second)
    int millisecond = 0;
    int utc_offset_s = 0;  // east of Greenwich positive
    bool utc = false;      // the zone's offset is not whole minutes: the fields are UTC's
};

// The moment unix_ms (milliseconds since 1970 UTC) in the process's time zone (TZ), or in UTC
// where the zone's offset then is not a whole number of minutes (ISO 8601 has no seconds in
// an offset). Does not allocate once the zone has been loaded.
LocalTime local_time_of(std::int64_t unix_ms);

// "2026-12-23T15:04:05.123+01:00": always with milliseconds and the offset; "Z" in place of
// the offset for a time in UTC.
template <std::size_t Capacity>
void append_iso8601(text::FixedText<Capacity>& text, const LocalTime& time) {
    text.append_integer(time.year);
    text.append('-');
    text.append_two_digits(time.month);
    text.append('-');
    text.append_two_digits(time.day);
    text.append('T');
    text.append_two_digits(time.hour);
    text.append(':');
    text.append_two_digits(time.minute);
    text.append(':');
    text.append_two_digits(time.second);
    text.append('.');
    text.append(static_cast<char>('0' + time.millisecond / 100));
    text.append_two_digits(time.millisecond % 100);
    if (time.utc) {
        text.append('Z');
        return;
    }
    const int offset_min = (time.utc_offset_s < 0 ? -time.utc_offset_s : time.utc_offset_s) / 60;
    text.append(time.utc_offset_s < 0 ? '-' : '+');
    text.append_two_digits(offset_min / 60);
    text.append(':');
    text.append_two_digits(offset_min % 60);
}

}  // namespace record
