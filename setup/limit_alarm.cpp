// The alarm a thermocouple's limits give.
#include "setup/limit_alarm.h"

namespace setup {

record::LimitAlarm next_alarm(record::LimitAlarm previous,
                              const record::ThermocoupleReading& reading,
                              const ThermocoupleSetup& tc) {
    if (!record::has_temperature(reading)) {
        return record::LimitAlarm::none;
    }
    const double t = static_cast<double>(reading.temperature_c);
    if (tc.high_c && t > *tc.high_c) {
        return record::LimitAlarm::high;
    }
    if (tc.low_c && t < *tc.low_c) {
        return record::LimitAlarm::low;
    }
    if (previous == record::LimitAlarm::high && tc.high_c && t > *tc.high_c - tc.deadband_c) {
        return record::LimitAlarm::high;
    }
    if (previous == record::LimitAlarm::low && tc.low_c && t < *tc.low_c + tc.deadband_c) {
        return record::LimitAlarm::low;
    }
    return record::LimitAlarm::none;
}

}  // namespace setup
