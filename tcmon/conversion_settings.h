// How the monitor turns its thermocouple signals into temperatures: the type of each one, the
// conversion (the monitor's, for every type that has a segment table) and each module's
// amplifiers.
#pragma once

#include <string_view>

#include "physics/conversion_mode.h"
#include "setup/thermocouple_setup.h"
#include "tcmon/thermocouple_types.h"

namespace tcmon {

// table: the monitor's segment tables, as without options; its90: the reference functions.
using physics::conversion_name;
using physics::ConversionMode;

struct ConversionSettings {
    ThermocoupleTypes types;                      // every one K by default
    ConversionMode mode = ConversionMode::table;  // for K, T, E and J
    // Each module's amplifier gain and cold-junction scale; the installation's by default.
    setup::ModuleSetups amplifiers{};

    // A thermocouple's own conversion: the reference functions for B, N, R and S.
    ConversionMode of_thermocouple(int module, int tc_number) const {
        return physics::conversion_for(mode, types.of_thermocouple(module, tc_number));
    }
};

}  // namespace tcmon
