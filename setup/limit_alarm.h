// What the set-up does to each temperature: the lab's linear correction, and the alarm its
// limits give.
#pragma once

#include "record/pass_record.h"
#include "setup/thermocouple_setup.h"

namespace setup {

// gain * t + offset_c, worked out in double from the converted temperature and held as float.
inline float corrected_c(float temperature_c, const ThermocoupleSetup& tc) {
    return static_cast<float>(tc.gain * static_cast<double>(temperature_c) + tc.offset_c);
}

// The alarm of a reading, from the alarm the previous pass left: a temperature below low_c or
// above high_c starts one; it lasts until the temperature is back inside by deadband_c, so a
// noisy reading near a limit does not flip every pass. A reading without a temperature (failed,
// or a range marker) has none.
record::LimitAlarm next_alarm(record::LimitAlarm previous,
                              const record::ThermocoupleReading& reading,
                              const ThermocoupleSetup& tc);

}  // namespace setup
