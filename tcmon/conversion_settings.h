// How the monitor turns its thermocouple signals into temperatures: the type of each one, the
// conversion used for all of them and each module's amplifiers.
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
    ThermocoupleTypes types;  // every one K by default
    ConversionMode mode = ConversionMode::table;
    // Each module's amplifier gain and cold-junction scale; the installation's by default.
    setup::ModuleSetups amplifiers{};
};

}  // namespace tcmon
