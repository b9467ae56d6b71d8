// The seconds-since-midnight clock.
#pragma once

#include "console/platform.h"

namespace console {

// ((((h*60+m)*60+s)*100+c)/100 in extended precision, rounded to single precision:
// 12:34:56.78 gives 45296.78125. Read afresh at every call.
float seconds_since_midnight(Clock& clock);
// The same from one reading of the clock.
float seconds_since_midnight(const TimeOfDay& time);

inline constexpr long long hundredths_per_day = 8'640'000;

// The reading as hundredths since midnight, 0 to hundredths_per_day - 1.
long long hundredths_since_midnight(const TimeOfDay& time);
// Hundredths from from_hundredths to now_hundredths, counting a clock that restarted at
// midnight in between.
long long hundredths_passed(long long from_hundredths, long long now_hundredths);

}  // namespace console
