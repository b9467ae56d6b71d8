// The time-of-day clock the programs read (hours to hundredths) and the seconds since midnight.
#pragma once

#include <chrono>

namespace console {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// The local time of day, and ways to let time pass without spinning the processor.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimeOfDay time_of_day() = 0;
    virtual void pause(std::chrono::microseconds duration) = 0;
    // Sleeps until the time of day has just moved on to its next hundredth: the waits on the
    // clock wake once per step it takes, and no more often.
    virtual void pause_to_next_hundredth() = 0;
    // Sleeps until the time of day shows `steps` hundredths past from_hundredths (an earlier
    // reading of this clock, in hundredths since midnight), or later. A clock that can tell how
    // long that takes sleeps it at once; this one steps a hundredth at a time, at most `steps`
    // times, and stops early once the reading shows the time has come (or went back).
    virtual void pause_to_hundredths_after(long long from_hundredths, int steps);
};

// ((((h*60+m)*60+s)*100+c)/100 in extended precision, rounded to single precision:
// 12:34:56.78 gives 45296.78125. Read afresh at every call.
float seconds_since_midnight(Clock& clock);
// The same from one reading of the clock.
float seconds_since_midnight(const TimeOfDay& time);
// The same from a reading given as hundredths since midnight.
float seconds_from_hundredths(long long hundredths_since_midnight);

inline constexpr long long hundredths_per_day = 8'640'000;

// The reading as hundredths since midnight, 0 to hundredths_per_day - 1.
long long hundredths_since_midnight(const TimeOfDay& time);
// Hundredths from from_hundredths to now_hundredths, counting a clock that restarted at
// midnight in between.
long long hundredths_passed(long long from_hundredths, long long now_hundredths);

}  // namespace console
